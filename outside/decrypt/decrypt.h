// The stand-in decryption rule of TolkDEnc.dll: hex pairs XOR the key.
#pragma once
#include <string>

namespace tolkdenc {

// Plain text of Payload under Key; "" when the payload is malformed (odd
// length, a non-hex digit), the key is empty or a result byte is 0.
std::string Decrypt(const std::string& key, const std::string& payload);
// The payload that Decrypt turns back into Plain (upper-case hex).
std::string Encrypt(const std::string& key, const std::string& plain);

}  // namespace tolkdenc
