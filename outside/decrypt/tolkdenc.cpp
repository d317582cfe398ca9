// The DLL entry of the stand-in decryption library.
#include <string>

#include "outside/decrypt/decrypt.h"

extern "C" const char* __cdecl TolkDecrypt(const char* key, const char* payload) {
  thread_local std::string result;
  result = tolkdenc::Decrypt(key ? key : "", payload ? payload : "");
  return result.c_str();
}
