/*
 * Decrypt reads the payload as hex pairs, XORs each byte with the key's bytes in turn, and returns
 * "" at the first malformed pair or zero byte. Encrypt runs the same XOR forward and writes two
 * upper-case hex digits per byte.
 */
#include "outside/decrypt/decrypt.h"

namespace tolkdenc {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string Decrypt(const std::string& key, const std::string& payload) {
  if (key.empty() || payload.size() % 2 != 0) return {};
  std::string plain;
  plain.reserve(payload.size() / 2);
  for (size_t i = 0; i < payload.size(); i += 2) {
    const int high = HexDigit(payload[i]), low = HexDigit(payload[i + 1]);
    if (high < 0 || low < 0) return {};
    // i walks hex characters two at a time, so i / 2 is the byte index. With a 3-byte key, bytes
    // 0, 1, 2, 3 use key bytes 0, 1, 2, 0.
    const auto k = static_cast<unsigned char>(key[(i / 2) % key.size()]);
    const auto b = static_cast<unsigned char>((high << 4 | low) ^ k);
    if (b == 0) return {};
    plain.push_back(static_cast<char>(b));
  }
  return plain;
}

std::string Encrypt(const std::string& key, const std::string& plain) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string payload;
  if (key.empty()) return payload;
  for (size_t i = 0; i < plain.size(); ++i) {
    // For key "ab" and plain "x", the byte is 'x' ^ 'a', written as two hex digits.
    const auto b = static_cast<unsigned char>(plain[i] ^ key[i % key.size()]);
    payload.push_back(kHex[b >> 4]);
    payload.push_back(kHex[b & 15]);
  }
  return payload;
}

}  // namespace tolkdenc
