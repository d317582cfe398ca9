#include "inet/url.h"

namespace inet {

namespace {

bool StartsWithHttp(const std::string& url) {
  static const char kPrefix[] = "HTTP://";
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

}  // namespace

int ParsePortText(const std::string& text) {
  if (text.empty()) return -1;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    if (value <= 65535) value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535 ? static_cast<int>(value) : 0;
}

void ApplyHostText(const std::string& text, bool proxySet, int defaultPort,
                   std::string& host, int& port) {
  size_t colon = text.find(':');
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
    if (c <= 0x20 || c == 0x7F) {
      r.error = "Invalid character in URL";
      return r;
    }
  }
  std::string rest = url;
  if (StartsWithHttp(rest)) {
    rest.erase(0, 7);
  } else {
    size_t sep = rest.find("://");
    if (sep != std::string::npos && sep < rest.find('/')) {
      bool scheme = sep > 0;
      for (size_t i = 0; i < sep; ++i) scheme = scheme && IsSchemeChar(rest[i]);
      if (scheme) {
        r.error = "Unsupported URL scheme \"" + rest.substr(0, sep) + "\"; only http is supported";
        return r;
      }
    }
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
  if (r.path.find('.') != std::string::npos) {
    r.hasFileName = true;
    r.fileName = r.path.substr(r.path.rfind('/') + 1);
    if (r.fileName.empty()) r.fileName = "index.htm";
  }
  return r;
}

std::string ProxyRequestTarget(const std::string& url) {
  std::string target = StartsWithHttp(url) ? url : "http://" + url;
  if (target.find('/', 7) == std::string::npos) target += '/';
  return target;
}

}  // namespace inet
