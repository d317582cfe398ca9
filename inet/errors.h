// Exceptions of the Internet client suite. Each derives directly from the
// common base gui::Exception, none from another, so callers can tell them
// apart and catch them all at once. Portable (gui/exception.h is too).
#pragma once

#include <string>

#include "gui/exception.h"

namespace inet {

// General error of the suite: bad input refused before anything is sent
// (a URL, a header text, a port) and broken responses.
class EmsError : public gui::Exception {
 public:
  explicit EmsError(const std::string& text) : gui::Exception(text) {}
};

class EmsTimedOutError : public gui::Exception {
 public:
  EmsTimedOutError() : gui::Exception("Operation timed out") {}
};

class EmsCanceledError : public gui::Exception {
 public:
  EmsCanceledError() : gui::Exception("Operation has been canceled") {}
};

// Windows Sockets failures; the text of a socket error code begins with
// "[code]" so callers can read the number back.
class EWinsockError : public gui::Exception {
 public:
  explicit EWinsockError(const std::string& text) : gui::Exception(text) {}
};

// An invalid character in a Base64 text ("Invalid Character").
class EInOutError : public gui::Exception {
 public:
  explicit EInOutError(const std::string& text) : gui::Exception(text) {}
};

}  // namespace inet
