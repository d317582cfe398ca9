// The HTTP client and its sockets against real servers on 127.0.0.1: our
// scriptable server (tests/inet/httpserver.py, port 18080) and tinyproxy
// with Basic authentication (port 18081), started by the test set-up.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "inet/codecs.h"
#include "inet/errors.h"
#include "inet/httpclient.h"
#include "inet/messagepump.h"
#include "inet/timer.h"
#include "inet/winsock.h"

using namespace inet;

namespace {

const std::string kServer = "127.0.0.1:18080";
const std::string kProxy = "127.0.0.1:18081";
const std::string kClosedPort = "127.0.0.1:18099";  // nothing listens there

std::string Url(const std::string& path) { return "http://" + kServer + path; }

std::string Body(const TmsHTTPClient& c) { return c.ResponseBody.ToString(); }

// The bytes httpserver.py's pattern() produces.
bool IsPattern(const MemoryStream& s, size_t size) {
  if (s.Size() != size) return false;
  for (size_t i = 0; i < size; ++i) {
    if (s.Data()[i] != static_cast<uint8_t>(i & 0xFF)) return false;
  }
  return true;
}

// Hands the application its messages for this long.
void PumpUntilTime(int milliseconds) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) WaitForMessage(50);
}

struct Outcome {
  std::string kind;  // "ok", or the class of the exception
  std::string message;
};

Outcome Attempt(const std::function<void()>& f) {
  try {
    f();
    return {"ok", ""};
  } catch (const EmsTimedOutError& e) {
    return {"timeout", e.what()};
  } catch (const EmsCanceledError& e) {
    return {"canceled", e.what()};
  } catch (const EWinsockError& e) {
    return {"winsock", e.what()};
  } catch (const EmsError& e) {
    return {"error", e.what()};
  } catch (const std::exception& e) {
    return {"other", e.what()};
  }
}

}  // namespace

TEST(Responses, BodiesAndStatuses) {
  struct Case {
    const char* path;
    int status;
    std::string body;
    int timeOut;
  } cases[] = {
      {"/fixed", 200, "hello world", 5},
      {"/chunked", 200, "helloabcdefghijklmnopqrstuvwxyz", 5},
      {"/close", 200, "until the server closes", 5},
      {"/missing", 404, "no such page", 5},
      {"/garbage", -1, "rest of it", 5},
      // The server keeps the connection open: Content-Length 0 must not
      // wait for the close (it would time out).
      {"/zero", 200, "", 2},
      // One byte every 0.4 s: slow progress never times out. (A counter of
      // 1 s runs out at the next whole-second tick, so 2 s is the least
      // that outlasts a 0.4 s gap.)
      {"/slow", 200, "slowly", 2},
  };
  for (bool blocking : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.path) + (blocking ? " blocking" : " non-blocking"));
      if (blocking && std::string(c.path) == "/zero") continue;  // blocking never times out
      TmsHTTPClient client;
      client.SetBlocking(blocking);
      client.SetTimeOut(c.timeOut);
      client.SetURL(Url(c.path));
      int status = -2;
      Outcome o = Attempt([&] { status = client.Get(); });
      ASSERT_EQ(o.kind, "ok") << o.message;
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(Body(client), c.body);
      EXPECT_EQ(client.ResponseBody.Position(), 0u);
      EXPECT_EQ(client.SocketHandle, kInvalidSocket);
      EXPECT_EQ(client.HasTimeCounter(), !blocking);
    }
  }
}

TEST(Responses, HeadLines) {
  TmsHTTPClient client;
  client.SetTimeOut(5);
  client.SetURL(Url("/folded"));
  ASSERT_EQ(client.Get(), 200);
  EXPECT_EQ(client.Headers[0], "HTTP/1.1 200 OK");
  EXPECT_EQ(client.Headers[client.Headers.Count() - 1], "");
  EXPECT_EQ(client.Headers.GetHeaderValue("x-note"), "one two");
  EXPECT_EQ(client.Headers.GetHeaderValue("Subject"), "Caf\xE9 au lait");

  // A NUL inside a line is kept, not taken for the line's end.
  client.SetURL(Url("/nul"));
  ASSERT_EQ(client.Get(), 200);
  EXPECT_EQ(client.Headers[1], std::string("X-Nul: a\0b", 10));
  EXPECT_EQ(Body(client), "ok");
}

TEST(Responses, FaultsAreErrors) {
  struct Case {
    std::string url;
    const char* kind;
    const char* message;
  } cases[] = {
      {Url("/short"), "error", "Connection closed after 10 of 100 bytes"},
      {Url("/silent"), "timeout", "Operation timed out"},
      {Url("/chunk-badsize"), "error", "Error receiving the stream"},
      {Url("/chunk-noend"), "error", "Error receiving the stream"},
      {Url("/chunk-huge"), "error", "Response body too large"},
      {Url("/chunk-cut"), "error", "Connection closed after 9 of 16 bytes"},
      {Url("/longline"), "error", "Line too long"},
      {Url("/badlength"), "error", "Invalid Content-Length"},
      {Url("/twolengths"), "error", "Conflicting Content-Length fields (5 and 11)"},
      {Url("/headcut"), "error", "closed the connection before the end of the response head"},
      {"http://" + kClosedPort + "/", "winsock", "[10061] Connection refused"},
  };
  for (bool blocking : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.url + (blocking ? " blocking" : " non-blocking"));
      // A blocking socket waits without a time-out: a silent server would
      // hold it for good.
      if (blocking && std::string(c.kind) == "timeout") continue;
      TmsHTTPClient client;
      client.SetBlocking(blocking);
      client.SetTimeOut(1);
      client.SetURL(c.url);
      Outcome o = Attempt([&] { client.Get(); });
      EXPECT_EQ(o.kind, c.kind);
      EXPECT_NE(o.message.find(c.message), std::string::npos) << o.message;
      // Closed after the failure: by Disconnect, or by the failed connect.
      EXPECT_EQ(client.SocketHandle, kInvalidSocket);
    }
  }
}

TEST(Responses, RepeatedLengthThatAgreesIsRead) {
  TmsHTTPClient client;
  client.SetTimeOut(5);
  client.SetURL(Url("/samelengths"));
  ASSERT_EQ(client.Get(), 200);
  EXPECT_EQ(Body(client), "hello");
}

TEST(Responses, UnknownHost) {
  TmsHTTPClient client;
  client.SetTimeOut(5);
  client.SetURL("http://no-such-host.invalid/");
  Outcome o = Attempt([&] { client.Get(); });
  EXPECT_EQ(o.kind, "winsock");
  EXPECT_EQ(o.message.rfind("[110", 0), 0u) << o.message;
}

TEST(Responses, BodyLimit) {
  for (const char* path : {"/big?5000", "/bigchunked?5000", "/close"}) {
    SCOPED_TRACE(path);
    TmsHTTPClient client;
    client.SetTimeOut(5);
    client.MaxReceiveSize = 20;
    client.SetURL(Url(path));
    Outcome o = Attempt([&] { client.Get(); });
    EXPECT_EQ(o.kind, "error");
    EXPECT_NE(o.message.find("Response body too large"), std::string::npos) << o.message;
  }
}

// A body without a length is kept up to the limit: the byte over it is
// looked for without growing the stream, so the room asked for never
// passes the limit (a 256 MiB limit must cost 256 MiB, not twice that, in
// a 32-bit process). The limit is scaled down here; a client's own is
// 256 MiB.
TEST(Responses, OpenBodyStopsAtTheLimitWithoutGrowingPastIt) {
  const size_t limit = (5u << 20) / 2;  // 2.5 MiB
  EXPECT_EQ(TmsHTTPClient().MaxReceiveSize, 256u << 20);
  struct Case {
    std::string path;
    bool kept;  // the body is read whole; else it is refused as too large
  } cases[] = {
      {"/open?" + std::to_string(limit), true},
      {"/open?" + std::to_string(limit - 1), true},
      {"/open?" + std::to_string(limit + 1), false},
      {"/endless", false},
  };
  for (bool blocking : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path + (blocking ? " blocking" : " non-blocking"));
      TmsHTTPClient client;
      client.SetBlocking(blocking);
      client.SetTimeOut(10);
      client.MaxReceiveSize = limit;
      client.SetURL(Url(c.path));
      Outcome o = Attempt([&] { client.Get(); });
      if (c.kept) {
        ASSERT_EQ(o.kind, "ok") << o.message;
        EXPECT_TRUE(IsPattern(client.ResponseBody, std::stoul(c.path.substr(6))));
      } else {
        EXPECT_EQ(o.kind, "error");
        EXPECT_NE(o.message.find("Response body too large"), std::string::npos) << o.message;
      }
      EXPECT_LE(client.ResponseBody.Capacity(), limit);
      EXPECT_EQ(client.SocketHandle, kInvalidSocket);
    }
  }
}

TEST(Responses, LargeBodiesWithProgress) {
  const size_t size = 3000017;
  for (const char* path : {"/big?3000017", "/bigchunked?3000017"}) {
    SCOPED_TRACE(path);
    TmsHTTPClient client;
    client.SetTimeOut(10);
    client.SetURL(Url(path));
    int lastBytes = 0, lastPerc = 0, events = 0;
    client.onTransferProgress = [&](gui::Object* sender, int perc, int bytes, int lines) {
      EXPECT_EQ(sender, &client);
      EXPECT_EQ(lines, -1);
      EXPECT_GE(bytes, lastBytes);
      lastBytes = bytes;
      lastPerc = perc;
      ++events;
    };
    ASSERT_EQ(client.Get(), 200);
    EXPECT_TRUE(IsPattern(client.ResponseBody, size));
    EXPECT_EQ(static_cast<size_t>(lastBytes), size);
    EXPECT_EQ(lastPerc, 100);
    EXPECT_GE(events, 3);
  }
}

// The request heads exactly as the server received them.
TEST(Requests, HeadsByteForByte) {
  struct Case {
    const char* what;
    std::function<void(TmsHTTPClient&)> set;
    bool post;
    std::string expected;
  } cases[] = {
      {"plain GET", [](TmsHTTPClient&) {}, false,
       "GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nConnection: close\r\n\r\n"},
      {"credentials and agent",
       [](TmsHTTPClient& c) {
         c.Authorization = true;
         c.UserName = "user";
         c.Password = "secret";
         c.ProxyAuthorization = true;
         c.ProxyUserName = "";
         c.ProxyPassword = "";
         c.UserAgent = "Trevalex/3.5";
       },
       false,
       "GET /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
       "Authorization: Basic dXNlcjpzZWNyZXQ=\r\nProxy-Authorization: Basic Og==\r\n"
       "User-Agent: Trevalex/3.5\r\nConnection: close\r\n\r\n"},
      {"POST form",
       [](TmsHTTPClient& c) {
         c.UserAgent = "Agent";
         c.PostData.Assign("a=1&b=2");
       },
       true,
       "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
       "Content-Type: application/x-www-form-urlencoded\r\nUser-Agent: Agent\r\n"
       "Content-Length: 7\r\nConnection: close\r\n\r\na=1&b=2"},
      {"POST multipart",
       [](TmsHTTPClient& c) {
         c.ContentType = "multipart/form-data";
         c.Boundary = "xyz";
         c.PostData.Assign("--xyz--");
       },
       true,
       "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
       "Content-Type: multipart/form-data; boundary=xyz\r\nContent-Length: 7\r\n"
       "Connection: close\r\n\r\n--xyz--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TmsHTTPClient client;
    client.SetTimeOut(5);
    client.SetURL(Url("/echo"));
    c.set(client);
    int status = c.post ? client.Post() : client.Get();
    EXPECT_EQ(status, 200);
    EXPECT_EQ(Body(client), c.expected);
  }
}

TEST(Requests, LongCredentialsAreEncodedWhole) {
  TmsHTTPClient client;
  client.SetTimeOut(5);
  client.SetURL(Url("/echo"));
  client.Authorization = true;
  client.UserName = std::string(150, 'u');
  client.Password = std::string(150, 'p');
  ASSERT_EQ(client.Get(), 200);
  std::string expected = "Authorization: Basic " + EncodeBase64(client.UserName + ":" + client.Password) + "\r\n";
  EXPECT_EQ(expected.size(), 21u + 404u + 2u);
  EXPECT_NE(Body(client).find(expected), std::string::npos);
}

TEST(Requests, PostAnsweredWithContinue) {
  TmsHTTPClient client;
  client.SetTimeOut(5);
  client.SetURL(Url("/continue"));
  client.PostData.Assign("x=y");
  ASSERT_EQ(client.Post(), 200);
  // The server saw the head, the data, and then the empty line.
  std::string body = Body(client);
  ASSERT_GE(body.size(), 5u);
  EXPECT_EQ(body.substr(body.size() - 5), "x=y\r\n");
  EXPECT_EQ(body.rfind("POST /continue HTTP/1.1\r\n", 0), 0u);
}

TEST(Requests, ServerAuthorization) {
  struct Case {
    bool on;
    const char* user;
    const char* password;
    int status;
    const char* body;
  } cases[] = {{false, "user", "secret", 401, "unauthorized"},
               {true, "user", "wrong", 401, "unauthorized"},
               {true, "user", "secret", 200, "welcome"}};
  for (const auto& c : cases) {
    TmsHTTPClient client;
    client.SetTimeOut(5);
    client.SetURL(Url("/auth"));
    client.Authorization = c.on;
    client.UserName = c.user;
    client.Password = c.password;
    EXPECT_EQ(client.Get(), c.status);
    EXPECT_EQ(Body(client), c.body);
  }
}

TEST(Proxy, RequestLineAndConnectionGoToTheProxy) {
  // Our own server plays the proxy: the host of the URL is never looked up
  // or connected to, and the request line carries the absolute URL.
  // The Host line names the URL's host, never the proxy.
  struct Case {
    const char* url;
    const char* head;
  } cases[] = {
      {"http://example.invalid/echo", "GET http://example.invalid/echo HTTP/1.1\r\nHost: example.invalid\r\n"},
      {"HTTP://example.invalid:8080/echo?q",
       "GET HTTP://example.invalid:8080/echo?q HTTP/1.1\r\nHost: example.invalid:8080\r\n"},
      {"http://example.invalid", "GET http://example.invalid/ HTTP/1.1\r\nHost: example.invalid\r\n"},
      {"http:example.invalid/echo", "GET http://example.invalid/echo HTTP/1.1\r\nHost: example.invalid\r\n"},
  };
  for (bool blocking : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.url) + (blocking ? " blocking" : " non-blocking"));
      TmsHTTPClient client;
      client.SetBlocking(blocking);
      client.SetTimeOut(5);
      client.SetProxy(kServer);
      client.SetURL(c.url);
      ASSERT_EQ(client.Get(), 200);
      EXPECT_EQ(Body(client).rfind(c.head, 0), 0u) << Body(client);
    }
  }
}

TEST(Requests, URLWithoutAPathAsksForTheRoot) {
  for (const std::string& url : {"http://" + kServer, "http:" + kServer, kServer}) {
    SCOPED_TRACE(url);
    TmsHTTPClient client;
    client.SetTimeOut(5);
    client.SetURL(url);
    ASSERT_EQ(client.Get(), 200);
    EXPECT_EQ(Body(client), "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\nConnection: close\r\n\r\n");
  }
}

TEST(Proxy, TinyproxyWithBasicAuthentication) {
  struct Case {
    bool auth;
    const char* password;
    int status;
  } cases[] = {{false, "", 407}, {true, "wrong", 401}, {true, "proxysecret", 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    TmsHTTPClient client;
    client.SetTimeOut(10);
    client.SetProxy(kProxy);
    client.SetURL(Url("/echo"));
    client.ProxyAuthorization = c.auth;
    client.ProxyUserName = "proxyuser";
    client.ProxyPassword = c.password;
    EXPECT_EQ(client.Get(), c.status);
    if (c.status == 200) {
      // The proxy forwarded the request to our server and kept the
      // credentials meant for it.
      EXPECT_EQ(Body(client).rfind("GET /echo HTTP/1.1\r\n", 0), 0u) << Body(client);
      EXPECT_EQ(Body(client).find("Proxy-Authorization"), std::string::npos);
    }
  }
}

TEST(Cancel, FromAHandlerWhileTransferringOrWaiting) {
  TmsHTTPClient client;
  client.SetTimeOut(30);
  client.SetURL(Url("/big?50000000"));
  client.onTransferProgress = [&](gui::Object*, int, int bytes, int) {
    if (bytes > 100000) client.Canceled = true;
  };
  Outcome o = Attempt([&] { client.Get(); });
  EXPECT_EQ(o.kind, "canceled");
  EXPECT_EQ(o.message, "Operation has been canceled");
  EXPECT_EQ(client.SocketHandle, kInvalidSocket);

  // A silent server: a timer's tick cancels the wait long before TimeOut.
  TmsHTTPClient waiting;
  waiting.SetTimeOut(30);
  waiting.SetURL(Url("/silent"));
  TmsTimer timer;
  timer.Interval = 200;
  timer.SetOnTimer([&](TmsTimer*) { waiting.Canceled = true; });
  DWORD start = GetTickCount();
  o = Attempt([&] { waiting.Get(); });
  EXPECT_EQ(o.kind, "canceled");
  EXPECT_LT(GetTickCount() - start, 5000u);
}

TEST(Events, OrderOfGetAndPost) {
  for (bool post : {false, true}) {
    SCOPED_TRACE(post ? "POST" : "GET");
    TmsHTTPClient client;
    client.SetTimeOut(5);
    client.SetURL(Url("/echo"));
    std::vector<std::string> events;
    size_t headLinesAtRequestSent = 99;
    client.onConnecting = [&](gui::Object*) { events.push_back("Connecting"); };
    client.onConnected = [&](gui::Object*) { events.push_back("Connected"); };
    client.onSendingRequest = [&](gui::Object*) { events.push_back("SendingRequest"); };
    client.onRequestSent = [&](gui::Object*) {
      events.push_back("RequestSent");
      headLinesAtRequestSent = client.Headers.Count();
    };
    client.onDisconnected = [&](gui::Object*) { events.push_back("Disconnected"); };
    ASSERT_EQ(post ? client.Post() : client.Get(), 200);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "Disconnected");
    // The server's close may also be announced while the answer is read.
    events.pop_back();
    events.erase(std::remove(events.begin(), events.end(), "Disconnected"), events.end());
    // In non-blocking mode the connection is announced by the notification
    // and again at the end of Connect.
    EXPECT_EQ(events, (std::vector<std::string>{"Connecting", "Connected", "Connected",
                                                "SendingRequest", "RequestSent"}));
    // GET announces the request before the answer, POST after its head.
    EXPECT_EQ(headLinesAtRequestSent == 0, !post);
  }
}

TEST(Sockets, LinesAndStreamsOnARawConnection) {
  TmsClientSocket s;
  s.SetTimeOut(5);
  s.SetHost(kServer);
  s.LogLines = true;
  std::vector<std::string> received;
  s.onLineReceived = [&](gui::Object*, const std::string& line) { received.push_back(line); };
  s.Connect();
  s.SendLine("GET /close HTTP/1.1");
  s.SendLine("");
  EXPECT_EQ(s.ReadLine(), "HTTP/1.0 200 OK");
  EXPECT_TRUE(s.LastLineComplete());
  EXPECT_EQ(s.ReadLine(), "Content-Type: text/plain");
  EXPECT_EQ(s.ReadLine(), "");
  // Length 0: until the peer closes; what ReadLine read ahead comes first.
  MemoryStream rest;
  s.ReceiveStream(rest, 0, 0);
  EXPECT_EQ(rest.ToString(), "until the server closes");
  EXPECT_TRUE(s.Closed);
  s.Disconnect();
  EXPECT_EQ(s.LineLog, (std::vector<std::string>{"GET /close HTTP/1.1", "", "HTTP/1.0 200 OK",
                                                  "Content-Type: text/plain", ""}));
  EXPECT_EQ(received.size(), 3u);

  // A peer that closes in the middle of a line gives the partial line.
  s.Connect();
  s.SendLine("GET /garbage HTTP/1.1");
  s.SendLine("");
  EXPECT_EQ(s.ReadLine(), "SPAM AND EGGS");
  EXPECT_EQ(s.ReadLine(), "");
  EXPECT_EQ(s.ReadLine(), "rest of it");
  EXPECT_FALSE(s.LastLineComplete());
  s.Disconnect();
}

// A time-out belongs to the operation it fell in. A counter that runs out
// in the last pump of an operation that still finished, or that is left
// running by an error raised inside a pass, must not fail the next
// operation before it even tries.
TEST(Sockets, ATimeOutNeverFallsOnTheNextOperation) {
  struct Case {
    const char* what;
    int socketType;
    // One operation on the fresh connection; what it raises is its own.
    std::function<void(TmsClientSocket&)> first;
  } cases[] = {
      {"a tick due as a send ends", SOCK_STREAM,
       [](TmsClientSocket& s) {
         // Busy for over a second without pumping: the counter's tick is
         // due and runs it out in the send's own last pump.
         Sleep(1200);
         s.SendLine("GET /zero HTTP/1.1");
       }},
      {"an error raised by a handler inside a receive", SOCK_STREAM,
       [](TmsClientSocket& s) {
         s.SendLine("GET /zero HTTP/1.1");
         s.SendLine("");
         s.onTransferProgress = [](gui::Object*, int, int, int) { throw EmsError("handler failed"); };
         MemoryStream answer;
         Outcome o = Attempt([&] { s.ReceiveStream(answer, 0, 0); });
         EXPECT_EQ(o.message, "handler failed");
         s.onTransferProgress = nullptr;
         // The program goes on for longer than the time-out.
         PumpUntilTime(2500);
       }},
      {"a connection set up without a transfer loop", SOCK_DGRAM,
       // Nothing to wait for: the program goes on for longer than the
       // time-out.
       [](TmsClientSocket&) { PumpUntilTime(2500); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TmsClientSocket s;
    s.SocketType = c.socketType;
    s.SetTimeOut(1);
    s.SetHost(kServer);
    s.Connect();
    c.first(s);
    Outcome o = Attempt([&] { s.SendLine(""); });
    EXPECT_EQ(o.kind, "ok") << o.message;
    s.Disconnect();
  }
}

// SleepTime pauses after every pass of a loop, also after the passes
// served from bytes already read ahead: each line of a head that came in
// one piece pauses for its pass and once more at its end, the body for
// its pass.
TEST(Sockets, SleepTimePausesPassesServedFromReadAhead) {
  for (bool blocking : {false, true}) {
    SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
    TmsClientSocket s;
    s.SetBlocking(blocking);
    s.SetTimeOut(5);
    s.SetHost(kServer);
    s.Connect();
    s.SendLine("GET /fixed HTTP/1.1");
    s.SendLine("");
    Sleep(300);  // the whole answer has arrived: the first read takes it all
    ASSERT_EQ(s.ReadLine(), "HTTP/1.1 200 OK");
    s.SleepTime = 100;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(s.ReadLine(), "Content-Type: text/plain");
    EXPECT_EQ(s.ReadLine(), "Content-Length: 11");
    EXPECT_EQ(s.ReadLine(), "");
    MemoryStream body;
    s.ReceiveStream(body, 11, 0);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_EQ(body.ToString(), "hello world");
    EXPECT_GE(ms.count(), 3 * 2 * 100 + 100);
    s.Disconnect();
  }
}
