/*
 * Splits HTTP URLs and "name:port" texts. SchemeLength decides whether the text before the first
 * colon is a scheme or a host with a port. SplitURL uses it to let only http through, then cuts
 * the host text, the path and a file name. ApplyHostText and ApplyProxyText split "name:port"
 * through ParsePortText. ProxyRequestTarget rebuilds the absolute form for proxies.
 */
#include "inet/url.h"

namespace inet {

namespace {

bool StartsWithHttp(const std::string& url) {
  static const char kPrefix[] = "HTTP://";
  // Only lower-case letters are raised, so the comparison ignores case; ':' and '/' in kPrefix
  // compare unchanged.
  if (url.size() < 7) return false;
  for (size_t i = 0; i < 7; ++i) {
    char c = url[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != kPrefix[i]) return false;
  }
  return true;
}

bool IsSchemeChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '+' || c == '-' || c == '.';
}

bool EqualsNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return i == a.size() && !b[i];
}

bool AllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

size_t SchemeLength(const std::string& url) {
  size_t colon = url.find(':');
  // A colon after the first "/" belongs to the path, so "host/a:b" has no scheme. With no "/",
  // find gives npos and any colon passes.
  if (colon == std::string::npos || colon == 0 || colon > url.find('/')) return 0;
  for (size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(url[i])) return 0;
  }
  // "name:port" with nothing but digits up to the path names a host.
  std::string after = url.substr(colon + 1, url.find('/', colon) - colon - 1);
  if (!after.empty() && AllDigits(after)) return 0;
  return colon;
}

int ParsePortText(const std::string& text) {
  if (text.empty()) return -1;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    // Digits past 65535 stop growing the value, so long texts cannot overflow: "99999" and
    // "0000099999" both end out of range and give 0.
    if (value <= 65535) value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535 ? static_cast<int>(value) : 0;
}

void ApplyHostText(const std::string& text, bool proxySet, int defaultPort,
                   std::string& host, int& port) {
  size_t colon = text.find(':');
  // With a proxy set, the whole text, ":port" included, becomes the host.
  if (colon != std::string::npos && !proxySet) {
    host = text.substr(0, colon);
    int p = ParsePortText(text.substr(colon + 1));
    port = p < 0 ? defaultPort : p;
    return;
  }
  host = text;
  if (defaultPort > 0) port = defaultPort;
}

void ApplyProxyText(const std::string& text, std::string& proxy, int& proxyPort) {
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    proxy = text.substr(0, colon);
    int p = ParsePortText(text.substr(colon + 1));
    proxyPort = p < 0 ? 0 : p;
    return;
  }
  proxy = text;
  proxyPort = 0;
}

bool HasControlCharacters(const std::string& text) {
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

SplitURLResult SplitURL(const std::string& url) {
  SplitURLResult r;
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    // Unlike HasControlCharacters, this check also refuses the blank (0x20). Bytes of 0x80 and
    // above pass.
    if (c <= 0x20 || c == 0x7F) {
      r.error = "Invalid character in URL";
      return r;
    }
  }
  std::string rest = url;
  size_t schemeLength = SchemeLength(rest);
  if (schemeLength > 0) {
    std::string scheme = rest.substr(0, schemeLength);
    if (!EqualsNoCase(scheme, "http")) {
      r.error = "Unsupported URL scheme \"" + scheme + "\"; only http is supported";
      return r;
    }
    rest.erase(0, schemeLength + 1);
    if (rest.compare(0, 2, "//") == 0) rest.erase(0, 2);
  }
  size_t slash = rest.find('/');
  r.hostText = rest.substr(0, slash);
  if (r.hostText.find('@') != std::string::npos) {
    r.error = "A user name in the URL is not supported";
    return r;
  }
  if (r.hostText.empty() || r.hostText[0] == ':') {
    r.error = "The URL names no host";
    return r;
  }
  if (slash == std::string::npos) {
    r.path = "/";
    return r;
  }
  r.path = rest.substr(slash);
  // Any '.' in the path counts, even in a folder name: "/a.b/c" gives "c", and "/dir.x/" gives
  // "index.htm".
  if (r.path.find('.') != std::string::npos) {
    r.hasFileName = true;
    r.fileName = r.path.substr(r.path.rfind('/') + 1);
    if (r.fileName.empty()) r.fileName = "index.htm";
  }
  return r;
}

std::string ProxyRequestTarget(const std::string& url) {
  std::string target = url;
  if (!StartsWithHttp(url)) {
    // "host/x", or "http:host/x" (SplitURL lets no other scheme through).
    size_t scheme = SchemeLength(url);
    std::string rest = scheme > 0 ? url.substr(scheme + 1) : url;
    if (scheme > 0 && rest.compare(0, 2, "//") == 0) rest.erase(0, 2);
    target = "http://" + rest;
  }
  if (target.find('/', 7) == std::string::npos) target += '/';
  return target;
}

}  // namespace inet
