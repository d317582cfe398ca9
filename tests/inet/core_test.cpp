// Tables for the portable core: URL and host texts, header look-up, the
// codecs, chunk size lines, line buffering and time-zone texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "inet/chunked.h"
#include "inet/codecs.h"
#include "inet/errors.h"
#include "inet/headers.h"
#include "inet/linebuffer.h"
#include "inet/url.h"
#include "inet/zoneoffset.h"

using namespace inet;

// The cases show how SplitURL reads a URL: the scheme is matched in any case and may lack "//" or
// be absent, a port stays inside hostText, and an empty path becomes "/". A path with no dot gives
// no file name, as "server:8080/x" and "/a:b" show. A dot in the query counts, so "/x?q=a.b" names
// "x?q=a.b". A trailing slash after a dotted directory ("/dir.d/") yields "index.htm".
TEST(URL, Splitting) {
  struct Case {
    const char* url;
    const char* host;
    const char* path;
    const char* file;  // nullptr: no file name in the URL
  } cases[] = {
      {"http://server", "server", "/", nullptr},
      {"HTTP://server:8080/dir/file.txt", "server:8080", "/dir/file.txt", "file.txt"},
      {"http://server/dir/", "server", "/dir/", nullptr},
      {"http://server/dir.d/", "server", "/dir.d/", "index.htm"},
      {"server/a/b.ini", "server", "/a/b.ini", "b.ini"},
      {"hTtP://10.0.0.1/x?q=a.b", "10.0.0.1", "/x?q=a.b", "x?q=a.b"},
      {"http:server/a.ini", "server", "/a.ini", "a.ini"},
      {"HTTP:server:81", "server:81", "/", nullptr},
      {"server:8080/x", "server:8080", "/x", nullptr},
      {"server/a:b", "server", "/a:b", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    SplitURLResult r = SplitURL(c.url);
    // An empty error string is how SplitURL marks an accepted URL; every other field is checked
    // only against that.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.hostText, c.host);
    EXPECT_EQ(r.path, c.path);
    EXPECT_EQ(r.hasFileName, c.file != nullptr);
    if (c.file) {
      EXPECT_EQ(r.fileName, c.file);
    }
  }
}

TEST(URL, RefusedBeforeAnythingIsSent) {
  // These are refused for a non-http scheme, CR, LF, space, tab or DEL in the text, an empty host,
  // and user credentials before the host.
  const char* cases[] = {
      "ftp://server/file.txt", "https://server/", "file:///etc/passwd",
      "http://server/a\r\nX-Evil: 1", "http://server/a b", "http://ser\tver/",
      "http:///path", "http://:80/", "http://user:pw@server/", "http://a/\x7f",
  };
  for (const char* url : cases) {
    SCOPED_TRACE(url);
    EXPECT_NE(SplitURL(url).error, "");
  }
  // The refusal message quotes the scheme as written, so a caller can report which scheme was
  // rejected.
  EXPECT_NE(SplitURL("ftp://server/x").error.find("\"ftp\""), std::string::npos);
}

// A scheme other than http is refused with or without "//": such a URL
// never goes out in clear to a host named after the scheme.
TEST(URL, OtherSchemesWithoutSlashesAreRefused) {
  // Any text before the first colon counts as a scheme unless a numeric port follows. So
  // "C:/windows/win.ini" is refused as scheme "C", and "server:abc/x" as scheme "server".
  // Meanwhile "server:8080/x" in the splitting test passes as a host with a port.
  struct Case {
    const char* url;
    const char* scheme;
  } cases[] = {
      {"https:host/x", "https"},   {"HTTPS:host", "HTTPS"},         {"ftp:host/file.txt", "ftp"},
      {"mailto:someone", "mailto"}, {"javascript:alert(1)", "javascript"},
      {"file:C:/x", "file"},       {"C:/windows/win.ini", "C"},     {"server:abc/x", "server"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    // The exact wording is pinned, with the scheme kept in its own case ("HTTPS" stays upper
    // case).
    EXPECT_EQ(SplitURL(c.url).error,
              std::string("Unsupported URL scheme \"") + c.scheme + "\"; only http is supported");
  }
}

TEST(URL, ProxyTarget) {
  EXPECT_EQ(ProxyRequestTarget("http://server"), "http://server/");
  EXPECT_EQ(ProxyRequestTarget("HTTP://server:81/a/b"), "HTTP://server:81/a/b");
  EXPECT_EQ(ProxyRequestTarget("server/x"), "http://server/x");
  EXPECT_EQ(ProxyRequestTarget("http:server/x"), "http://server/x");
  EXPECT_EQ(ProxyRequestTarget("Http:server"), "http://server/");
}

// Without a proxy the port after the colon is parsed. An empty or non-numeric port falls back to
// defaultPort, and a defaultPort of 0 leaves the caller's port untouched ("server" with 0 keeps
// 8080). Ports outside 1..65535, including ones too long for an int, become 0. With a proxy the
// whole text stays the host and only the port rule applies: "server:8080", proxy, default 80 gives
// host "server:8080" and port 80.
TEST(HostText, HostAndProxyRules) {
  struct Case {
    const char* text;
    bool proxy;
    int defaultPort, portBefore;
    const char* host;
    int port;
  } cases[] = {
      {"server:8080", false, 80, 1, "server", 8080},
      {"server:8080", true, 80, 1, "server:8080", 80},
      {"server:8080", true, 0, 1234, "server:8080", 1234},
      {"server:abc", false, 80, 1, "server", 80},
      {"server:", false, 21, 1, "server", 21},
      {"server", false, 80, 8080, "server", 80},
      {"server", false, 0, 8080, "server", 8080},
      {"server:0", false, 80, 1, "server", 0},       // out of range: refused at connect
      {"server:65536", false, 80, 1, "server", 0},
      {"server:99999999999999999999", false, 80, 1, "server", 0},
      {"server:65535", false, 80, 1, "server", 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string host;
    // Starting from portBefore lets each case show whether ApplyHostText wrote the port or left it
    // alone.
    int port = c.portBefore;
    ApplyHostText(c.text, c.proxy, c.defaultPort, host, port);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
  }
  std::string proxy;
  int proxyPort = 5;
  // ApplyProxyText has no default port. A non-numeric port gives 0, and empty text clears both
  // host and port.
  ApplyProxyText("proxy:3128", proxy, proxyPort);
  EXPECT_EQ(proxy, "proxy");
  EXPECT_EQ(proxyPort, 3128);
  ApplyProxyText("proxy:x", proxy, proxyPort);
  EXPECT_EQ(proxyPort, 0);
  ApplyProxyText("", proxy, proxyPort);
  EXPECT_EQ(proxy, "");
  EXPECT_EQ(proxyPort, 0);
}

// Add takes the raw head, from the status line to the closing empty line. Lines starting with a
// tab or spaces are folded into the field before them with one space, trimmed. Look-up ignores
// case and an optional trailing colon. It matches whole names only, so "X-Long" never finds
// "X-Long-Name". Encoded words are decoded everywhere but Content-Type. Adjacent words join
// without the blank between them. Words that are unterminated or in an unknown encoding stay as
// text.
TEST(Headers, LookUp) {
  TmsHeaders h;
  for (const char* line : {"HTTP/1.1 200 OK", "content-length:1234", "X-Note: one", "\ttwo",
                           "  three  ", "Content-Type: text/plain;  name=\"=?x?B?QQ==?=\"",
                           "Subject: =?iso-8859-1?Q?Caf=E9_au_lait?=",
                           "X-Pair: =?a?B?SGVs?= =?a?Q?lo?= world", "X-Plain: my_file.txt",
                           "X-Open: =?a?B?QQ== tail", "X-Long-Name: long", "X-Long: short",
                           "X-Nested: =?a?B?PT9hP0I/UVE9PT89?=", "X-Under: =?a?Q?a=5Fb_c?=",
                           "X-Other: =?a?X?abc?=", ""}) {
    h.Add(line);
  }
  struct Case {
    const char* name;
    const char* value;
  } cases[] = {
      {"Content-Length", "1234"},
      {"CONTENT-LENGTH:", "1234"},
      {"X-Note", "one two three"},
      {"Content-Type", "text/plain;  name=\"=?x?B?QQ==?=\""},  // never decoded
      {"Subject", "Caf\xE9 au lait"},
      {"X-Pair", "Hello world"},
      {"X-Plain", "my_file.txt"},
      {"X-Open", "=?a?B?QQ== tail"},
      {"X-Long", "short"},
      {"X-Nested", "A"},
      {"X-Under", "a_b c"},
      {"X-Other", "=?a?X?abc?="},
      {"Missing", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(h.GetHeaderValue(c.name), c.value);
  }
  // An empty header set answers any name with an empty string rather than failing.
  EXPECT_EQ(TmsHeaders().GetHeaderValue("Host"), "");
}

// GetHeaderValues returns every field of the name in arrival order. Each value is folded and
// decoded as in GetHeaderValue, which returns only the first ("5", not "11").
TEST(Headers, EveryFieldOfAName) {
  TmsHeaders h;
  for (const char* line : {"HTTP/1.1 200 OK", "Content-Length: 5", "X-A: one", "\ttwo",
                           "content-length:11", "X-A: =?a?Q?three?=", "Content-Length-X: 7", ""}) {
    h.Add(line);
  }
  EXPECT_EQ(h.GetHeaderValues("Content-Length"), (std::vector<std::string>{"5", "11"}));
  EXPECT_EQ(h.GetHeaderValues("x-a:"), (std::vector<std::string>{"one two", "three"}));
  EXPECT_EQ(h.GetHeaderValues("Missing"), std::vector<std::string>{});
  EXPECT_EQ(h.GetHeaderValue("Content-Length"), "5");
}

TEST(Words, GetWord) {
  // Words are counted from 0, and runs of spaces separate like one. A word that is not all digits,
  // or too large for an int, gives -1.
  EXPECT_EQ(GetWordAsInteger("HTTP/1.1 200 OK", 1), 200);
  EXPECT_EQ(GetWordAsInteger("HTTP/1.1  404   Not Found", 1), 404);
  EXPECT_EQ(GetWordAsInteger("garbage", 1), -1);
  EXPECT_EQ(GetWordAsInteger("HTTP/1.1 2x0 OK", 1), -1);
  EXPECT_EQ(GetWordAsInteger("HTTP/1.1 99999999999 OK", 1), -1);
  // With the flag false, GetWord returns everything from that word to the end, trimmed. With true
  // it returns the single word. An index past the last word gives "".
  EXPECT_EQ(GetWord("  a b  c ", 0, false), "a b  c");
  EXPECT_EQ(GetWord("a b c", 0, true), "a");
  EXPECT_EQ(GetWord("a b c", 1, false), "b c");
  EXPECT_EQ(GetWord("a b c", 3, false), "");
}

TEST(Base64, VectorsAndRoundTrips) {
  const char* vectors[][2] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                              {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                              {"foobar", "Zm9vYmFy"}, {":", "Og=="}};
  for (const auto& v : vectors) {
    EXPECT_EQ(EncodeBase64(v[0]), v[1]);
    EXPECT_EQ(DecodeBase64(v[1]), v[0]);
  }
  // No fixed-size output: long credentials are encoded whole.
  std::string all;
  // Multiplying by 7 and truncating to char runs through all 256 byte values, so the round trip
  // covers every byte.
  for (int i = 0; i < 1000; ++i) all += static_cast<char>(i * 7);
  // The lengths straddle multiples of 3 so every padding case is hit. For example, 188 and 189
  // both encode to (n+2)/3*4 = 252 characters and 190 to 256.
  for (size_t n : {0u, 1u, 2u, 3u, 188u, 189u, 190u, 191u, 1000u}) {
    std::string s = all.substr(0, n);
    std::string e = EncodeBase64(s);
    EXPECT_EQ(e.size(), (n + 2) / 3 * 4);
    EXPECT_EQ(DecodeBase64(e), s);
  }
}

TEST(Base64, BadInput) {
  // DecodeBase64 throws on line breaks or blanks, on a length that is not a multiple of 4, on
  // misplaced or excess padding, on data after padding, and on characters outside the alphabet.
  const char* invalid[] = {"Zm9v\r\n", "Zm 9", "Zm9", "Z", "Zg=", "Z===", "====", "Zg==Zm9v", "Z=g=", "Zm9v!A=="};
  for (const char* s : invalid) {
    SCOPED_TRACE(s);
    EXPECT_THROW(DecodeBase64(s), EInOutError);
  }
  // Base64CharValue maps padding to 255 instead of throwing. Any character outside the alphabet
  // and "=" raises EInOutError with the message checked below.
  EXPECT_EQ(Base64CharValue('='), 255);
  EXPECT_EQ(Base64CharValue('/'), 63);
  try {
    Base64CharValue('\n');
    FAIL();
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), "Invalid Character");
  }
}

TEST(QuotedPrintable, Lines) {
  struct Case {
    std::string in, out;
  } lines[] = {
      {"Caf=E9", "Caf\xE9"},  {"a=3Db", "a=b"}, {"=3D3D", "=3D"},  {"=4", "=4"},
      {"x=", "x="},           {"x=Z1", "x=Z1"}, {"=e9=E9", "\xE9\xE9"}, {"=", "="},
      {"ab=4", "ab=4"},       {"=00z", std::string("\0z", 2)},
  };
  // DecodeLine rewrites the string in place. "=XX" with hex digits in either case becomes one
  // byte, and the result is not scanned again ("=3D3D" gives "=3D"). Short or non-hex escapes and
  // a trailing "=" are kept as typed. A decoded NUL stays in the string.
  for (auto& c : lines) {
    SCOPED_TRACE(c.in);
    std::string s = c.in;
    TQuotedPrintable::DecodeLine(s);
    EXPECT_EQ(s, c.out);
  }
  // A decoded CR LF ends the text here: what follows it ("b") is not returned.
  EXPECT_EQ(DecodeQuotedPrintable("a=0D=0Ab"), "a");
}

// An escaped equals sign at the end of a text is text; only a raw "=" as
// the last character is a soft line break.
TEST(QuotedPrintable, EscapedEqualsAtTheEndSurvives) {
  // Only a raw final "=" is dropped as a soft break. "a=3D=" loses its last "=" but keeps the
  // decoded one, giving "a=".
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a=3D", "a="},     {"=3D", "="},       {"a=3D=3D", "a=="}, {"a=", "a"},
      {"a=3D=", "a="},    {"x=3D=4", "x==4"}, {"=", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(DecodeQuotedPrintable(c.in), c.out);
  }
  struct Word {
    const char* in;
    const char* out;
  } words[] = {
      {"=?a?Q?a=3D?=", "a="},
      {"=?a?Q?x=3D?= =?a?Q?y?=", "x=y"},
      {"=?iso-8859-1?Q?1+1=3D2?= done", "1+1=2 done"},
  };
  for (const auto& w : words) {
    SCOPED_TRACE(w.in);
    EXPECT_EQ(DecodeEncodedWords(w.in), w.out);
  }
}

TEST(QuotedPrintable, Paragraphs) {
  MemoryStream out;
  // Seven input lines, one ending in a soft break, make six OnParagraph calls. Each finished line
  // is written with CR LF, except the one ending in the 0x1A byte, which runs straight into
  // "tail=".
  std::vector<std::string> lines{"soft=", "break", "", "ends =3D", "here", "eof\x1A", "tail=3D"};
  TQuotedPrintable qp(&out, &lines);
  int paragraphs = 0;
  qp.OnParagraph = [&] { ++paragraphs; };
  qp.Decode();
  EXPECT_EQ(out.ToString(), "softbreak\r\n\r\nends =\r\nhere\r\neof\x1Atail=\r\n");
  EXPECT_EQ(paragraphs, 6);

  // Cancel between paragraphs.
  MemoryStream partial;
  TQuotedPrintable stop(&partial, &lines);
  // Setting Canceled in the first OnParagraph stops Decode after that first line without throwing,
  // so only "softbreak" and its CR LF are written.
  stop.OnParagraph = [&] { stop.Canceled = true; };
  stop.Decode();
  EXPECT_EQ(partial.ToString(), "softbreak\r\n");

  // Each of the 200 lines ends in a soft break, so they join into one 40,000-byte line, which
  // Decode refuses with EmsError.
  std::vector<std::string> big(200, std::string(200, 'x') + "=");
  MemoryStream sink;
  TQuotedPrintable tooLarge(&sink, &big);
  EXPECT_THROW(tooLarge.Decode(), EmsError);
}

TEST(ChunkSize, Lines) {
  struct Case {
    const char* line;
    bool ok;
    uint64_t size;
  } cases[] = {
      {"1A", true, 26},           {"1a", true, 26},       {" 0 ", true, 0},
      {"10;name=value", true, 16}, {"10 ; ext", true, 16}, {"0000000000000000001", true, 1},
      {"fffffffffffffff", true, 0xfffffffffffffffULL},
      {"1000000000000000", false, 0}, {"", false, 0},   {"  ", false, 0},
      {"$1A", false, 0},          {"0x1A", false, 0},     {"1A x", false, 0},
      {"-1", false, 0},           {"g", false, 0},        {";ext", false, 0},
      {"1 A", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // The size is preset so the cases show what a successful parse writes; after a failure its
    // value is not checked.
    uint64_t size = 12345;
    EXPECT_EQ(ParseChunkSizeLine(c.line, size), c.ok);
    if (c.ok) {
      EXPECT_EQ(size, c.size);
    }
  }
}

TEST(LineBuffer, LinesAndRest) {
  // The limit of 8 counts the line's bytes plus its LF, so "1234567\n" fits and "12345678\n" is
  // TooLong.
  LineBuffer b(8);
  std::string line;
  EXPECT_EQ(b.TakeLine(line), LineBuffer::Status::NeedMore);
  b.Append("abc\r\nx\ry\r\n", 10);
  ASSERT_EQ(b.TakeLine(line), LineBuffer::Status::Line);
  EXPECT_EQ(line, "abc");
  ASSERT_EQ(b.TakeLine(line), LineBuffer::Status::Line);
  EXPECT_EQ(line, "xy\r");  // only the first CR goes
  b.Append(std::string("a\0b\n", 4).data(), 4);
  ASSERT_EQ(b.TakeLine(line), LineBuffer::Status::Line);
  EXPECT_EQ(line, std::string("a\0b", 3));  // a NUL does not cut the line
  b.Append("1234567\n", 8);                 // 7 bytes and LF fit in 8
  ASSERT_EQ(b.TakeLine(line), LineBuffer::Status::Line);
  EXPECT_EQ(line, "1234567");
  b.Append("12345678\n", 9);
  EXPECT_EQ(b.TakeLine(line), LineBuffer::Status::TooLong);
  // Clear drops the over-long line still held, so the buffer can be used again.
  b.Clear();
  b.Append("head\nbody", 9);
  ASSERT_EQ(b.TakeLine(line), LineBuffer::Status::Line);
  // After the head line, Take hands out raw bytes that remain. TakeRest returns whatever is left
  // and false once nothing is.
  char raw[16];
  ASSERT_EQ(b.Take(raw, 2), 2u);
  EXPECT_EQ(std::string(raw, 2), "bo");
  ASSERT_TRUE(b.TakeRest(line));
  EXPECT_EQ(line, "dy");
  EXPECT_FALSE(b.TakeRest(line));
}

TEST(ZoneOffset, Texts) {
  struct Case {
    int minutes;
    const char* text;
  } cases[] = {{0, "+0000"},    {60, "+0100"},   {-330, "-0530"}, {600, "+1000"},
               {-720, "-1200"}, {765, "+1245"},  {-59, "-0059"},  {6000, "+10000"}};
  for (const auto& c : cases) EXPECT_EQ(ZoneOffsetText(c.minutes), c.text);
}

TEST(MemoryStream, FilledInPlace) {
  MemoryStream s;
  s.Write("abcdef", 6);
  s.Seek(4);
  uint8_t* room = s.Prepare(10);  // past the end: the stream grows for it
  std::memcpy(room, "XYZ", 3);
  s.Commit(3);  // only what was filled stays
  EXPECT_EQ(s.ToString(), "abcdXYZ");
  EXPECT_EQ(s.Position(), 7u);
  s.Seek(1);
  std::memcpy(s.Prepare(2), "12", 2);  // inside: overwrites in place
  s.Commit(2);
  EXPECT_EQ(s.ToString(), "a12dXYZ");
  // Preparing room at the end and committing nothing must leave the size at 7, with none of the
  // 100 bytes kept.
  s.Seek(7);
  s.Prepare(100);
  s.Commit(0);
  EXPECT_EQ(s.Size(), 7u);
}

// Room doubles as a stream grows, but a bound keeps it from doubling past
// what may still arrive (a body limit in a 32-bit process).
TEST(MemoryStream, GrowthStopsAtItsBound) {
  // bytes is the total capacity asked for. Past the current room it doubles, capped at most: 10
  // becomes 20, or 15 when most is 15. A request above the doubled or capped figure is met exactly
  // (16, 40), and one within the current room changes nothing.
  struct Case {
    size_t before, bytes, most, after;
  } cases[] = {
      {0, 10, SIZE_MAX, 10},  {10, 11, SIZE_MAX, 20}, {10, 11, 15, 15}, {10, 11, 11, 11},
      {10, 16, 15, 16},       {10, 5, 15, 10},        {10, 40, 15, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.bytes) + " " + std::to_string(c.most));
    MemoryStream s;
    if (c.before) s.Reserve(c.before);
    // On an empty stream Reserve without a bound gives exactly what was asked, which the cases
    // rely on as their starting room.
    ASSERT_EQ(s.Capacity(), c.before);
    // The three bytes written check that contents survive each reallocation.
    s.Write("abc", 3);
    s.Reserve(c.bytes, c.most);
    EXPECT_EQ(s.Capacity(), c.after);
    EXPECT_EQ(s.ToString(), "abc");
  }
}

TEST(LineBuffer, FilledInPlaceAcrossCompaction) {
  LineBuffer b(4096);
  std::string line;
  for (int i = 0; i < 200; ++i) {
    std::string text = "line " + std::to_string(i) + "\r\n";
    // Asking for 1000 bytes of room each time while lines pile up forces the buffer to move or
    // compact waiting bytes inside its 4096. The lines taken afterwards show nothing is lost or
    // reordered.
    char* room = b.PrepareAppend(1000);
    std::memcpy(room, text.data(), text.size());
    b.CommitAppend(text.size());
    if (i % 3 == 2) {  // take lines only now and then, so bytes wait and move
      for (int k = i - 2; k <= i; ++k) {
        ASSERT_EQ(b.TakeLine(line), LineBuffer::Status::Line);
        EXPECT_EQ(line, "line " + std::to_string(k));
      }
    }
  }
  for (const char* last : {"line 198", "line 199"}) {
    ASSERT_EQ(b.TakeLine(line), LineBuffer::Status::Line);
    EXPECT_EQ(line, last);
  }
  // After the last line every committed byte has been consumed.
  EXPECT_EQ(b.Available(), 0u);
}
