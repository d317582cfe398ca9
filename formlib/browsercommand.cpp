#include "formlib/browsercommand.h"

#include <cctype>

#include "inet/url.h"

namespace formlib {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool IsWebUrl(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, "http://")) {
    rest = url.substr(7);
  } else if (StartsWithNoCase(url, "https://")) {
    rest = url.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  // The whole URL is scanned, scheme included. BrowserCommand later places it between quotes on
  // one command line.
  for (unsigned char c : url) {
    if (c <= ' ' || c == '"' || c == 0x7F) return false;
  }
  return true;
}

std::optional<std::string> WebUrlFor(std::string_view url) {
  if (IsWebUrl(url)) return std::string(url);
  const std::string text(url);
  if (inet::SchemeLength(text) > 0) return std::nullopt;
  // A bare address begins with its host name: letters, digits, "-" and
  // ".", then perhaps ":" and a port.
  const std::string_view host = url.substr(0, url.find_first_of("/?#"));
  if (host.empty() || !std::isalnum(static_cast<unsigned char>(host.front()))) return std::nullopt;
  for (unsigned char c : host) {
    if (!std::isalnum(c) && c != '-' && c != '.' && c != ':') return std::nullopt;
  }
  const std::string web = "http://" + text;
  if (!IsWebUrl(web)) return std::nullopt;
  return web;
}

std::optional<ShellCommand> BrowserCommand(std::string_view commandText, std::string_view address) {
  const std::optional<std::string> web = WebUrlFor(address);
  if (!web) return std::nullopt;
  const std::string_view url = *web;
  std::string_view command = Trim(commandText);
  ShellCommand result;
  if (command.empty()) {
    result.file = std::string(url);
    return result;
  }
  std::string_view arguments;
  // A quoted program path ends at the next quote. "\"C:\\b.exe\" -nohome" gives file C:\b.exe and
  // arguments " -nohome". With no closing quote, the rest is the file.
  if (command.front() == '"') {
    size_t close = command.find('"', 1);
    if (close == std::string_view::npos) {
      result.file = std::string(command.substr(1));
    } else {
      result.file = std::string(command.substr(1, close - 1));
      arguments = command.substr(close + 1);
    }
  } else {
    size_t blank = command.find_first_of(" \t");
    result.file = std::string(command.substr(0, blank));
    if (blank != std::string_view::npos) arguments = command.substr(blank);
  }
  arguments = Trim(arguments);
  std::string quoted = "\"" + std::string(url) + "\"";
  std::string parameters(arguments);
  // The quoted "%1" is tried first so that its own quotes are replaced rather than doubled around
  // the quoted URL. Only the first placeholder is replaced.
  size_t placeholder = parameters.find("\"%1\"");
  size_t length = 4;
  if (placeholder == std::string::npos) {
    placeholder = parameters.find("%1");
    length = 2;
  }
  if (placeholder != std::string::npos) {
    parameters.replace(placeholder, length, quoted);
  } else {
    parameters += parameters.empty() ? quoted : " " + quoted;
  }
  result.parameters = parameters;
  return result;
}

}  // namespace formlib
