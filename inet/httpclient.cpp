/*
 * Builds and sends HTTP/1.1 request heads, then reads the response head line by line into Headers
 * and the body into ResponseBody. Get and Post check the request, connect, and run the exchange
 * through ThenDisconnect, which disconnects whether the exchange returns or raises. Every text
 * written into the head is first refused if it holds control characters, since a line break would
 * end a head line early. The body's end comes from chunked coding, from agreeing Content-Length
 * fields, or otherwise from the connection closing.
 */
#include "inet/httpclient.h"

#include "inet/codecs.h"
#include "inet/errors.h"
#include "inet/messagepump.h"
#include "inet/url.h"

namespace inet {

namespace {

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

void CheckText(const std::string& text, const char* what) {
  if (HasControlCharacters(text)) {
    throw EmsError(std::string("Invalid character in ") + what + ": line breaks and control "
                   "characters cannot be sent");
  }
}

// Runs f, then Disconnect, also when f raises.
template <class F>
void ThenDisconnect(TmsSocket& socket, F f) {
  try {
    f();
  } catch (...) {
    socket.Disconnect();
    // Rethrowing after Disconnect passes the original exception on unchanged.
    throw;
  }
  socket.Disconnect();
}

}  // namespace

TmsHTTPClient::TmsHTTPClient() {
  Port = 80;
  DefaultPort = 80;
}

void TmsHTTPClient::SetURL(const std::string& url) {
  url_ = url;
  SplitURLResult split = SplitURL(url);
  urlError_ = split.error;
  // On an error the previous host, path and file name stay, and urlError_ makes CheckRequest
  // refuse until a valid URL is set.
  if (!urlError_.empty()) return;
  SetHost(split.hostText);
  path_ = split.path;
  // When the URL has no file name, fileName_ keeps its previous value.
  if (split.hasFileName) fileName_ = split.fileName;
}

void TmsHTTPClient::CheckRequest() const {
  // The URL is cut to 200 characters in the message.
  if (!urlError_.empty()) throw EmsError(urlError_ + ": " + url_.substr(0, 200));
  CheckText(Host(), "the host name");
  CheckText(path_, "the URL");
  CheckText(UserAgent, "the user agent");
  if (Authorization) {
    CheckText(UserName, "the user name");
    CheckText(Password, "the password");
  }
  if (ProxyAuthorization) {
    CheckText(ProxyUserName, "the proxy user name");
    CheckText(ProxyPassword, "the proxy password");
  }
}

std::string TmsHTTPClient::RequestTarget() const {
  // Through a proxy the target is built from the full URL; a direct request sends only the path.
  if (Proxy().empty()) return path_;
  return ProxyRequestTarget(url_);
}

void TmsHTTPClient::WriteHeadLine(MemoryStream& stream, const std::string& text) {
  std::string line = text + "\r\n";
  stream.Write(line.data(), line.size());
}

void TmsHTTPClient::WriteCommonLines(MemoryStream& head, const std::string& requestLine) const {
  WriteHeadLine(head, requestLine);
  WriteHeadLine(head, "Host: " + Host());
  WriteHeadLine(head, "Accept: */*");
  if (Authorization) {
    // User "a" and password "b" give "a:b", which encodes to "YTpi".
    WriteHeadLine(head, "Authorization: Basic " + EncodeBase64(UserName + ":" + Password));
  }
  if (ProxyAuthorization) {
    WriteHeadLine(head, "Proxy-Authorization: Basic " +
                            EncodeBase64(ProxyUserName + ":" + ProxyPassword));
  }
}

void TmsHTTPClient::Send(MemoryStream& head) { SendStream(head, 0); }

void TmsHTTPClient::SendRequestHead(const std::string& method) {
  CheckRequest();
  CheckText(method, "the method");
  MemoryStream head;
  WriteCommonLines(head, method + " " + RequestTarget() + " HTTP/1.1");
  if (!UserAgent.empty()) WriteHeadLine(head, "User-Agent: " + UserAgent);
  WriteHeadLine(head, "Connection: close");
  // The empty line ends the head.
  WriteHeadLine(head, "");
  Send(head);
}

void TmsHTTPClient::SendPostHead() {
  CheckRequest();
  CheckText(ContentType, "the content type");
  CheckText(Boundary, "the boundary");
  MemoryStream head;
  WriteCommonLines(head, "POST " + RequestTarget() + " HTTP/1.1");
  // Only the form-urlencoded type, compared case-insensitively, goes without a boundary parameter.
  if (Lower(ContentType) == "application/x-www-form-urlencoded") {
    WriteHeadLine(head, "Content-Type: " + ContentType);
  } else {
    WriteHeadLine(head, "Content-Type: " + ContentType + "; boundary=" + Boundary);
  }
  if (!UserAgent.empty()) WriteHeadLine(head, "User-Agent: " + UserAgent);
  // The length is the whole of PostData, so it must hold the complete body before the head is
  // sent.
  WriteHeadLine(head, "Content-Length: " + std::to_string(PostData.Size()));
  WriteHeadLine(head, "Connection: close");
  WriteHeadLine(head, "");
  Send(head);
  // Rewinds PostData so that SendPostData starts from its first byte.
  PostData.Seek(0);
}

void TmsHTTPClient::SendPostData() { SendStream(PostData, 0); }

int TmsHTTPClient::ReadResponseHead() {
  Headers.Clear();
  for (;;) {
    PumpMessages();
    std::string line = ReadLine();
    // A line without its ending means the connection closed in the middle of the head.
    if (!LastLineComplete()) {
      throw EmsError("The server closed the connection before the end of the response head");
    }
    // Checked before Add, so at most MaxHeadLines lines are stored.
    if (Headers.Count() >= MaxHeadLines) throw EmsError("Response head too large");
    Headers.Add(line);
    if (line.empty()) break;
  }
  // Word 1 of the status line: "HTTP/1.1 200 OK" gives 200, and a status line with no number gives
  // -1.
  return Headers.Count() ? GetWordAsInteger(Headers[0], 1) : -1;
}

void TmsHTTPClient::ReadResponseBody() {
  ResponseBody.Clear();
  // Only the first Transfer-Encoding field decides, lower-cased, so "Chunked" counts as well.
  if (Lower(Headers.GetHeaderValue("Transfer-Encoding")) == "chunked") {
    ReceiveChunked(ResponseBody);
  } else {
    // Fields that disagree on the length leave the body's end unknown.
    long long length = -1;
    for (const std::string& text : Headers.GetHeaderValues("Content-Length")) {
      if (text.empty()) continue;  // as good as absent
      long long value = -1;
      if (!ParseInteger(text, value) || value < 0) {
        throw EmsError("Invalid Content-Length \"" + text.substr(0, 40) + "\" in the response");
      }
      // Two fields of 5 pass, while 5 and 6 throw; empty fields were skipped above.
      if (length >= 0 && value != length) {
        throw EmsError("Conflicting Content-Length fields (" + std::to_string(length) + " and " +
                       std::to_string(value) + ") in the response");
      }
      length = value;
    }
    // A length of 0 is an empty body; only a missing one reads until close.
    if (length != 0) ReceiveStream(ResponseBody, length, 0);
  }
  ResponseBody.Seek(0);
}

int TmsHTTPClient::Get() {
  CheckRequest();
  ResetState();
  Connect();
  int status = -1;
  // The lambda captures status by reference, so the value set inside is the one returned.
  ThenDisconnect(*this, [&] {
    if (OnSendingRequest) OnSendingRequest(this);
    SendRequestHead("GET");
    if (OnRequestSent) OnRequestSent(this);
    status = ReadResponseHead();
    ReadResponseBody();
  });
  return status;
}

int TmsHTTPClient::Post() {
  CheckRequest();
  Connect();
  int status = -1;
  ThenDisconnect(*this, [&] {
    if (OnSendingRequest) OnSendingRequest(this);
    SendPostHead();
    SendPostData();
    status = ReadResponseHead();
    // After an interim 100 status, an empty line is sent and the next head is read as the final
    // one.
    if (status == 100) {
      SendLine("");
      status = ReadResponseHead();
    }
    // Here OnRequestSent runs only after the final status is read, whereas Get runs it before
    // reading the response.
    if (OnRequestSent) OnRequestSent(this);
    ReadResponseBody();
  });
  return status;
}

bool TmsHTTPClient::SetProperty(const std::string& name, const gui::formfile::Value& value) {
  if (name == "URL") {
    // URL goes through SetURL, so a URL from the form file also sets the host, path and file name.
    SetURL(value.AsString());
  } else if (name == "UserAgent") {
    UserAgent = value.AsString();
  } else if (name == "Authorization") {
    Authorization = value.AsBool();
  } else if (name == "ProxyAuthorization") {
    ProxyAuthorization = value.AsBool();
  } else if (name == "UserName") {
    UserName = value.AsString();
  } else if (name == "Password") {
    Password = value.AsString();
  } else if (name == "ProxyUserName") {
    ProxyUserName = value.AsString();
  } else if (name == "ProxyPassword") {
    ProxyPassword = value.AsString();
  } else {
    return TmsClientSocket::SetProperty(name, value);
  }
  return true;
}

bool TmsHTTPClient::BindEvent(const std::string& event, const std::string& handler,
                              const gui::HandlerTable& table, int line) {
  if (event == "OnSendingRequest") {
    OnSendingRequest = table.Get<void(gui::Object*)>(handler, event, line);
  } else if (event == "OnRequestSent") {
    OnRequestSent = table.Get<void(gui::Object*)>(handler, event, line);
  } else {
    return TmsClientSocket::BindEvent(event, handler, table, line);
  }
  return true;
}

}  // namespace inet
