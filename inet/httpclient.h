// TmsHTTPClient: one HTTP/1.1 request per connection (GET or POST), direct
// or through a proxy, with Basic authorisation for server and proxy; the
// response head goes into Headers, the body into ResponseBody.
#pragma once

#include <string>

#include "inet/headers.h"
#include "inet/memorystream.h"
#include "inet/socket.h"

namespace inet {

class TmsHTTPClient : public TmsClientSocket {
 public:
  TmsHTTPClient();
  const char* ClassName() const override { return "TmsHTTPClient"; }

  // Stores the URL as written and splits it into Host, Port, Path and
  // FileName. A URL that cannot be sent (another scheme, control characters
  // or blanks, no host) leaves them alone; Get and Post then refuse it.
  void SetURL(const std::string& url);
  const std::string& URL() const { return url_; }
  const std::string& Path() const { return path_; }
  const std::string& FileName() const { return fileName_; }
  void SetHeaders(const TmsHeaders& headers) { Headers.Assign(headers); }

  // The whole exchange on a fresh connection; the status code, -1 when the
  // status line holds none. HTTP error statuses are returned, not raised.
  int Get();
  int Post();

  void SendRequestHead(const std::string& method);
  void SendPostHead();
  void SendPostData();
  int ReadResponseHead();
  void ReadResponseBody();
  static void WriteHeadLine(MemoryStream& stream, const std::string& text);

  MemoryStream ResponseBody;
  MemoryStream PostData;
  TmsHeaders Headers;
  std::string UserAgent;
  bool Authorization = false;
  bool ProxyAuthorization = false;
  std::string UserName, Password;
  std::string ProxyUserName, ProxyPassword;
  std::string ContentType = "application/x-www-form-urlencoded";
  std::string Boundary;
  gui::NotifyEvent onSendingRequest;
  gui::NotifyEvent onRequestSent;
  // Most lines a response head may have.
  size_t MaxHeadLines = 500;

  bool SetProperty(const std::string& name, const gui::formfile::Value& value) override;
  bool BindEvent(const std::string& event, const std::string& handler,
                 const gui::HandlerTable& table, int line) override;

 private:
  // Refuses (EmsError) what must not be written into a request head.
  void CheckRequest() const;
  std::string RequestTarget() const;
  void WriteCommonLines(MemoryStream& head, const std::string& requestLine) const;
  void Send(MemoryStream& head);

  std::string url_;
  std::string urlError_;
  std::string path_;
  std::string fileName_;
};

}  // namespace inet
