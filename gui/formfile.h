// Form files: the declarative text that describes a form, its components,
// their properties and their event bindings. Portable: no Windows header.
//
//   object TRForm: TTRForm          // name ':' class
//     Caption = 'Trevalex'          // string ('' is a quote, #13 a char code,
//                                   //   pieces joined by '+' or side by side)
//     ClientWidth = 455             // integer (decimal, -5, $FF00 hex)
//     Color = clWhite               // identifier
//     ShowHint = True               // boolean
//     Font.Style = [fsBold]         // set
//     Items.Strings = ('A4' 'A5')   // string list
//     OnShow = FormShow             // event binding: an identifier
//     object Panel1: TPanel ... end // nested component
//   end
//
// Comments: "//" to the end of the line and "{ ... }".
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gui/exception.h"

namespace gui::formfile {

enum class ValueKind { Integer, Float, String, Identifier, Boolean, Set, StringList };

// One name a form file gives a value of an enumeration, e.g. {"alClient",
// Align::Client}. A table of them is how every enumerated property reads
// its identifier; several names may stand for one value.
template <class T>
struct Named {
  std::string_view name;
  T value;
};

// Raises EFormError "unknown <what> '<name>'" at line.
[[noreturn]] void RaiseUnknownName(std::string_view what, std::string_view name, int line);

// The value `name` stands for in table (names match as written); a name
// the table does not hold raises EFormError naming `what` and the line.
template <class T, size_t N>
T Lookup(std::string_view name, const Named<T> (&table)[N], std::string_view what, int line) {
  for (const Named<T>& entry : table)
    if (entry.name == name) return entry.value;
  RaiseUnknownName(what, name, line);
}

struct Value {
  ValueKind kind = ValueKind::Integer;
  int64_t integer = 0;              // Integer, Boolean (0/1)
  double real = 0;                  // Float
  std::string text;                 // String, Identifier
  std::vector<std::string> items;   // Set (identifiers), StringList (strings)
  int line = 0;

  // Typed access; each raises EFormError (with the line) on another kind.
  int AsInt() const;                // Integer within 32 bits
  double AsFloat() const;           // Float or Integer
  bool AsBool() const;
  const std::string& AsString() const;
  const std::string& AsIdent() const;
  const std::vector<std::string>& AsSet() const;
  const std::vector<std::string>& AsStrings() const;
  int32_t AsColor() const;          // colour name (clWhite) or number
  // An identifier looked up in a table of names (see Lookup).
  template <class T, size_t N>
  T AsEnum(const Named<T> (&table)[N], std::string_view what) const {
    return Lookup(AsIdent(), table, what, line);
  }
};

struct Property {
  std::string name;  // may be dotted: "Font.Name", "Items.Strings"
  Value value;
};

struct Node {
  std::string name;
  std::string className;
  std::vector<Property> properties;
  std::vector<Node> children;
  int line = 0;

  const Property* Find(std::string_view propertyName) const;
};

constexpr int kMaxDepth = 32;  // nesting of objects and of value lists

// Parses a whole form file; raises EFormError naming the line on any error.
Node Parse(std::string_view text);

}  // namespace gui::formfile
