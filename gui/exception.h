// Exception types of the GUI class library. Portable: no Windows header.
#pragma once
#include <exception>
#include <string>
#include <utility>

namespace gui {

// Base of every exception the library raises; the application object shows
// the message of one that escapes an event handler in an error box.
class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& Message() const { return message_; }

 private:
  std::string message_;
};

// A form file that cannot be read, or one that names an unknown class,
// property, event or handler. Line is 1-based, 0 when not known.
class EFormError : public Exception {
 public:
  EFormError(std::string message, int line = 0)
      : Exception(line > 0 ? "line " + std::to_string(line) + ": " + message : message), line_(line) {}
  int Line() const { return line_; }

 private:
  int line_;
};

class ERegistryException : public Exception { using Exception::Exception; };
class EIniFileException : public Exception { using Exception::Exception; };
class EPrinter : public Exception { using Exception::Exception; };
class EInvalidGraphic : public Exception { using Exception::Exception; };

}  // namespace gui
