/*
 * Turns form file text into a tree of Node values and gives typed, checked access to the property
 * values it holds. A Lexer walks the text once, skipping blanks and both comment styles while
 * counting lines, and hands out identifiers, integers, floats, decoded strings and one-character
 * symbols. A Parser keeps one lookahead token, refilled by Advance, and descends recursively:
 * ParseObject reads "object name: class", then properties, nested objects and "end", while
 * ParseValue picks a Value kind from the current token. Every error raises EFormError with a line,
 * and the As* accessors check kinds and ranges only when a value is read.
 */
#include "gui/formfile.h"

#include <cctype>
#include <cstdlib>
#include <limits>

#include "gui/colors.h"
#include "win/text.h"

namespace gui::formfile {
namespace {

enum class Tok { End, Ident, Integer, Float, String, Symbol };

// line is the line where the token starts, taken after leading blanks and comments are skipped;
// integer already carries the sign.
struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier, symbol, decoded string
  int64_t integer = 0;
  double real = 0;
  int line = 1;
};

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// A '.' counts as a name character so dotted property names such as Font.Style lex as one
// identifier.
bool IsIdentChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}
using win::EqualsNoCase;

// Encodes a code point as one to four UTF-8 bytes, e.g. 0xE9 takes the second branch and gives
// 0xC3 0xA9. It trusts the caller to keep cp at most 0x10FFFF and outside the surrogate range, as
// String checks.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  // Once the text is used up it returns a Tok::End token on this and every later call.
  Token Next() {
    SkipSpace();
    Token t;
    t.line = line_;
    if (pos_ >= s_.size()) return t;
    char c = s_[pos_];
    if (IsIdentStart(c)) {
      size_t start = pos_;
      while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
      t.kind = Tok::Ident;
      t.text = std::string(s_.substr(start, pos_ - start));
      // A name starts with a letter or '_', so a trailing dot or ".." are the only ways to get an
      // empty segment, e.g. "Font." or "Font..Name".
      if (t.text.back() == '.' || t.text.find("..") != std::string::npos)
        throw EFormError("bad name '" + t.text + "'", line_);
      return t;
    }
    // A sign belongs to a number only when a digit or '$' follows at once; otherwise '+' becomes a
    // symbol for joining strings and a lone '-' is an unexpected character.
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '$' ||
        ((c == '-' || c == '+') && pos_ + 1 < s_.size() &&
         (std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])) || s_[pos_ + 1] == '$')))
      return Number(t);
    if (c == '\'' || c == '#') return String(t);
    if (std::string_view("=:[](),+").find(c) != std::string_view::npos) {
      ++pos_;
      t.kind = Tok::Symbol;
      t.text = std::string(1, c);
      return t;
    }
    // Characters that cannot be printed are shown as '?' in the message.
    throw EFormError(std::string("unexpected character '") +
                         (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c) : "?") + "'",
                     line_);
  }

  int Line() const { return line_; }

 private:
  // "{" comments end at the first "}" and do not nest; lines inside them are still counted, and a
  // "//" comment leaves its newline for the next pass to count.
  void SkipSpace() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else if (c == '{') {
        int startLine = line_;
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] != '}') {
          if (s_[pos_] == '\n') ++line_;
          ++pos_;
        }
        // The error names the line where the comment opened, not where the text ended.
        if (pos_ >= s_.size()) throw EFormError("unterminated comment", startLine);
        ++pos_;
      } else {
        break;
      }
    }
  }

  // The sign is consumed first and applied after conversion, so the digits themselves are always
  // unsigned.
  Token Number(Token& t) {
    bool negative = false;
    if (s_[pos_] == '-' || s_[pos_] == '+') negative = s_[pos_++] == '-';
    size_t start = pos_;
    if (s_[pos_] == '$') {
      ++pos_;
      size_t digits = pos_;
      uint64_t v = 0;
      while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
        v = v * 16 + uint64_t(std::isdigit(static_cast<unsigned char>(s_[pos_]))
                                   ? s_[pos_] - '0'
                                   : std::tolower(static_cast<unsigned char>(s_[pos_])) - 'a' + 10);
        // Checking after every digit stops the value from wrapping: $FFFFFFFF is accepted,
        // $100000000 raises. A negative hex number keeps its sign, so -$1 is -1.
        if (v > 0xFFFFFFFFull) throw EFormError("bad number: too large", line_);
        ++pos_;
      }
      if (pos_ == digits) throw EFormError("bad number: '$' without digits", line_);
      CheckEndOfNumber();
      t.kind = Tok::Integer;
      t.integer = negative ? -int64_t(v) : int64_t(v);
      return t;
    }
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    bool isFloat = false;
    // A '.' is a decimal point only when a digit follows; "1." leaves the dot, which
    // CheckEndOfNumber then rejects.
    if (pos_ + 1 < s_.size() && s_[pos_] == '.' && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))) {
      isFloat = true;
      ++pos_;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      size_t save = pos_;
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '-' || s_[pos_] == '+')) ++pos_;
      if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
        isFloat = true;
        while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      } else {
        // An 'e' without exponent digits is given back, so "5e" ends in a name character and fails
        // as a bad number.
        pos_ = save;
      }
    }
    CheckEndOfNumber();
    // start is past the sign, so strtod and strtoll only see unsigned text.
    std::string digits(s_.substr(start, pos_ - start));
    if (isFloat) {
      t.kind = Tok::Float;
      t.real = std::strtod(digits.c_str(), nullptr);
      // The negated comparison also rejects NaN and the infinity strtod returns on overflow.
      if (!(t.real <= std::numeric_limits<double>::max())) throw EFormError("bad number: too large", line_);
      if (negative) t.real = -t.real;
      return t;
    }
    // Capping the length first keeps strtoll within 64 bits; leading zeros count toward the
    // twelve. Integers end up within plus or minus 4294967295.
    if (digits.size() > 12) throw EFormError("bad number: too large", line_);
    int64_t v = std::strtoll(digits.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFll) throw EFormError("bad number: too large", line_);
    t.kind = Tok::Integer;
    t.integer = negative ? -v : v;
    return t;
  }

  // Rejects a number running straight into a name, a '$' or a quote, e.g. "12px" or "5'a'".
  void CheckEndOfNumber() {
    if (pos_ < s_.size() && (IsIdentChar(s_[pos_]) || s_[pos_] == '$' || s_[pos_] == '\''))
      throw EFormError("bad number", line_);
  }

  // 'abc' 'it''s' #13 #$0A, pieces side by side; '+' between strings is
  // handled by the parser.
  Token String(Token& t) {
    t.kind = Tok::String;
    // Pieces join only when directly adjacent with nothing between them; a space ends the token.
    while (pos_ < s_.size() && (s_[pos_] == '\'' || s_[pos_] == '#')) {
      if (s_[pos_] == '\'') {
        ++pos_;
        for (;;) {
          // A string cannot span lines: a raw newline or carriage return inside the quotes raises.
          if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r')
            throw EFormError("unterminated string", line_);
          if (s_[pos_] == '\'') {
            // A doubled quote inside a string stands for one quote and does not end it.
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {
              t.text += '\'';
              pos_ += 2;
              continue;
            }
            ++pos_;
            break;
          }
          t.text += s_[pos_++];
        }
      } else {
        // A '#' code is decimal, or hex after '$'; e.g. #13 gives code point 13 and one byte.
        ++pos_;
        uint32_t cp = 0;
        size_t digits = 0;
        bool hex = pos_ < s_.size() && s_[pos_] == '$';
        if (hex) ++pos_;
        while (pos_ < s_.size() && (hex ? std::isxdigit(static_cast<unsigned char>(s_[pos_]))
                                        : std::isdigit(static_cast<unsigned char>(s_[pos_])))) {
          char d = s_[pos_++];
          cp = cp * (hex ? 16 : 10) +
               uint32_t(std::isdigit(static_cast<unsigned char>(d)) ? d - '0'
                                                                     : std::tolower(static_cast<unsigned char>(d)) - 'a' + 10);
          // At most seven digits and the 0x10FFFF limit are checked per digit, so cp cannot
          // overflow.
          if (++digits > 7 || cp > 0x10FFFF) throw EFormError("bad character code", line_);
        }
        // digits == 0 covers a bare "#" or "#$"; code 0 and surrogate halves are refused, so a
        // code never puts a NUL into the text.
        if (digits == 0 || cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF))
          throw EFormError("bad character code", line_);
        AppendUtf8(t.text, cp);
      }
    }
    return t;
  }

  // Only a view is kept: the text must outlive the Lexer, which Parse guarantees by using the
  // Parser as a temporary.
  std::string_view s_;
  size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  // Reading the first token here means tok_ always holds the current, not yet consumed token.
  explicit Parser(std::string_view text) : lex_(text) { Advance(); }

  Node ParseForm() {
    Node root = ParseObject(1);
    // A file holds exactly one top-level object; anything after its 'end' is an error.
    if (tok_.kind != Tok::End) throw EFormError("text after the last 'end'", tok_.line);
    return root;
  }

 private:
  void Advance() { tok_ = lex_.Next(); }
  bool IsSymbol(char c) const { return tok_.kind == Tok::Symbol && tok_.text[0] == c; }
  // Keywords match in any case, so 'Object' and 'END' work, and no property can be named end or
  // object.
  bool IsKeyword(std::string_view k) const { return tok_.kind == Tok::Ident && EqualsNoCase(tok_.text, k); }
  void Expect(char c) {
    if (!IsSymbol(c)) throw EFormError(std::string("expected '") + c + "'" + Found(), tok_.line);
    Advance();
  }
  // Strings and numbers add nothing to the message, only the text end, names and symbols do.
  std::string Found() const {
    switch (tok_.kind) {
      case Tok::End: return " but the text ended";
      case Tok::Ident: return " before '" + tok_.text + "'";
      case Tok::Symbol: return " before '" + tok_.text + "'";
      default: return "";
    }
  }
  std::string ExpectIdent(const char* what) {
    if (tok_.kind != Tok::Ident) throw EFormError(std::string("expected ") + what + Found(), tok_.line);
    std::string s = tok_.text;
    Advance();
    return s;
  }

  // The root is depth 1, so up to kMaxDepth (32) levels nest and the next one raises, bounding the
  // recursion.
  Node ParseObject(int depth) {
    if (depth > kMaxDepth) throw EFormError("objects nested too deep", tok_.line);
    if (!IsKeyword("object")) throw EFormError("expected 'object'" + Found(), tok_.line);
    Node node;
    node.line = tok_.line;
    Advance();
    node.name = ExpectIdent("a component name");
    // The lexer allows dots in names, but component names must not contain any.
    if (node.name.find('.') != std::string::npos) throw EFormError("bad component name", node.line);
    Expect(':');
    node.className = ExpectIdent("a class name");
    for (;;) {
      // Checking for the text end first gives a message that names the unclosed object.
      if (tok_.kind == Tok::End) throw EFormError("missing 'end' of object " + node.name, tok_.line);
      if (IsKeyword("end")) {
        Advance();
        return node;
      }
      if (IsKeyword("object")) {
        node.children.push_back(ParseObject(depth + 1));
        continue;
      }
      // Properties keep file order and duplicates are not merged; Node::Find returns the first
      // one.
      Property p;
      p.name = ExpectIdent("a property name, 'object' or 'end'");
      Expect('=');
      p.value = ParseValue();
      node.properties.push_back(std::move(p));
    }
  }

  Value ParseValue() {
    Value v;
    v.line = tok_.line;
    switch (tok_.kind) {
      case Tok::Integer:
        v.kind = ValueKind::Integer;
        v.integer = tok_.integer;
        Advance();
        return v;
      case Tok::Float:
        v.kind = ValueKind::Float;
        v.real = tok_.real;
        Advance();
        return v;
      case Tok::String:
        v.kind = ValueKind::String;
        v.text = ParseStringExpr();
        return v;
      case Tok::Ident:
        // 'end' or 'object' right after '=' means the value is missing, reported by the generic
        // error below.
        if (IsKeyword("end") || IsKeyword("object")) break;  // a value is missing
        // Booleans match in any case and store 1 or 0 in integer.
        if (IsKeyword("true") || IsKeyword("false")) {
          v.kind = ValueKind::Boolean;
          v.integer = IsKeyword("true") ? 1 : 0;
        } else {
          v.kind = ValueKind::Identifier;
          v.text = tok_.text;
        }
        Advance();
        return v;
      case Tok::Symbol:
        // An empty set [] is allowed, a trailing comma is not, and every element must be an
        // identifier.
        if (IsSymbol('[')) {
          Advance();
          v.kind = ValueKind::Set;
          while (!IsSymbol(']')) {
            v.items.push_back(ExpectIdent("a set element"));
            if (IsSymbol(',')) {
              Advance();
              if (IsSymbol(']')) throw EFormError("expected a set element before ']'", tok_.line);
            } else if (!IsSymbol(']')) {
              throw EFormError("expected ',' or ']'" + Found(), tok_.line);
            }
          }
          Advance();
          return v;
        }
        if (IsSymbol('(')) {
          Advance();
          v.kind = ValueKind::StringList;
          // Commas between items are optional and a trailing one is accepted, so ('A4' 'A5') and
          // ('A4', 'A5',) both parse; the text ending fails the string check.
          while (!IsSymbol(')')) {
            if (tok_.kind != Tok::String) throw EFormError("expected a string or ')'" + Found(), tok_.line);
            v.items.push_back(ParseStringExpr());
            if (IsSymbol(',')) Advance();
          }
          Advance();
          return v;
        }
        // Any other symbol, such as '=', falls through to the generic error.
        break;
      case Tok::End:
        throw EFormError("expected a value but the text ended", tok_.line);
    }
    throw EFormError("expected a value" + Found(), tok_.line);
  }

  // Callers call this only when tok_ is a string; each '+' must be followed by another string.
  std::string ParseStringExpr() {
    std::string s = tok_.text;
    Advance();
    while (IsSymbol('+')) {
      Advance();
      if (tok_.kind != Tok::String) throw EFormError("expected a string after '+'" + Found(), tok_.line);
      s += tok_.text;
      Advance();
    }
    return s;
  }

  Lexer lex_;
  Token tok_;
};

const char* KindName(ValueKind k) {
  switch (k) {
    case ValueKind::Integer: return "an integer";
    case ValueKind::Float: return "a number";
    case ValueKind::String: return "a string";
    case ValueKind::Identifier: return "a name";
    case ValueKind::Boolean: return "True or False";
    case ValueKind::Set: return "a set";
    case ValueKind::StringList: return "a list of strings";
  }
  return "a value";
}

// Gives messages such as "expected an integer, found a string", with the value's line.
[[noreturn]] void WrongKind(const Value& v, ValueKind wanted) {
  throw EFormError(std::string("expected ") + KindName(wanted) + ", found " + KindName(v.kind), v.line);
}

}  // namespace

// The lexer lets integers reach 4294967295, so this narrows: 3000000000 raises "number out of
// range".
int Value::AsInt() const {
  if (kind != ValueKind::Integer) WrongKind(*this, ValueKind::Integer);
  if (integer < std::numeric_limits<int32_t>::min() || integer > std::numeric_limits<int32_t>::max())
    throw EFormError("number out of range", line);
  return int(integer);
}
double Value::AsFloat() const {
  // Integers widen to double, so Width = 5 reads as well as 5.0.
  if (kind == ValueKind::Integer) return double(integer);
  if (kind != ValueKind::Float) WrongKind(*this, ValueKind::Float);
  return real;
}
bool Value::AsBool() const {
  if (kind != ValueKind::Boolean) WrongKind(*this, ValueKind::Boolean);
  return integer != 0;
}
const std::string& Value::AsString() const {
  if (kind != ValueKind::String) WrongKind(*this, ValueKind::String);
  return text;
}
const std::string& Value::AsIdent() const {
  if (kind != ValueKind::Identifier) WrongKind(*this, ValueKind::Identifier);
  return text;
}
const std::vector<std::string>& Value::AsSet() const {
  if (kind != ValueKind::Set) WrongKind(*this, ValueKind::Set);
  return items;
}
const std::vector<std::string>& Value::AsStrings() const {
  if (kind != ValueKind::StringList) WrongKind(*this, ValueKind::StringList);
  return items;
}
// Numbers from -2147483648 up to 4294967295 are accepted and kept bit for bit, so $FFFFFFFF reads
// as -1.
int32_t Value::AsColor() const {
  if (kind == ValueKind::Integer) {
    if (integer < std::numeric_limits<int32_t>::min() || integer > 0xFFFFFFFFll)
      throw EFormError("colour out of range", line);
    return static_cast<int32_t>(static_cast<uint32_t>(integer));
  }
  if (kind == ValueKind::Identifier) {
    if (auto c = ColorFromName(text)) return *c;
    throw EFormError("unknown colour '" + text + "'", line);
  }
  throw EFormError(std::string("expected a colour, found ") + KindName(kind), line);
}

void RaiseUnknownName(std::string_view what, std::string_view name, int line) {
  throw EFormError("unknown " + std::string(what) + " '" + std::string(name) + "'", line);
}

// A linear search, matching in any case; the first property of that name wins.
const Property* Node::Find(std::string_view propertyName) const {
  for (const auto& p : properties)
    if (EqualsNoCase(p.name, propertyName)) return &p;
  return nullptr;
}

// Removes the mark noted below when present, then parses exactly one object.
Node Parse(std::string_view text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a UTF-8 mark some editors add
  return Parser(text).ParseForm();
}

}  // namespace gui::formfile
