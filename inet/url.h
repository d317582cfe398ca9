// Splitting of URLs and host texts for the HTTP client. Portable.
#pragma once

#include <string>

namespace inet {

// A port number text: the port (1..65535); 0 for digits out of that range;
// -1 when the text is no decimal number at all.
int ParsePortText(const std::string& text);

// The host text rule: "name:port" gives the name and the port (defaultPort
// when the port is no number) unless a proxy is set, in which case the whole
// text is the host and the port is defaultPort. A port of 0 marks a port out
// of range, which a connection refuses.
void ApplyHostText(const std::string& text, bool proxySet, int defaultPort,
                   std::string& host, int& port);

// The proxy text rule: "name:port" gives name and port, 0 when the port is
// no number; a text without ":" gives the name and port 0.
void ApplyProxyText(const std::string& text, std::string& proxy, int& proxyPort);

// True when the text holds a control character (below 0x20, or 0x7F): such
// texts are never written into a request head.
bool HasControlCharacters(const std::string& text);

struct SplitURLResult {
  std::string error;     // non-empty: the URL is refused, nothing else is set
  std::string hostText;  // host, optionally ":port"
  std::string path;      // from the first "/" on; "/" when the URL has none
  bool hasFileName = false;
  std::string fileName;  // last path segment, "index.htm" for a folder
};

// Length of the scheme in front of the URL's first ":" ("https" in
// "https:host/x" and in "https://host/"), 0 when it has none. A colon
// before the first "/" that is followed by digits only is a port, not a
// scheme: "server:8080/x" has none.
size_t SchemeLength(const std::string& url);

// Splits "http://host[:port]/path" (the scheme, or only its "//", may be
// left out). Any other scheme, with or without "//", control characters or
// blanks, an empty host, or a user name in the host part are refused.
SplitURLResult SplitURL(const std::string& url);

// The request target when talking to a proxy: the absolute URL, with "/"
// appended when it has no path.
std::string ProxyRequestTarget(const std::string& url);

}  // namespace inet
