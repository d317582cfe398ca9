/*
 * Reads and writes the annotation file: a header line, then "[page N]" sections with one line per
 * annotation. ParseLine reads one annotation through the Fields cursor, which walks a single line
 * word by word and rejects anything malformed or out of range. WriteLine prints the same layout,
 * so a parsed page writes back alike. ParsePages and SerializePages handle a whole file, and
 * ParsePage and SerializePage handle one headerless page. Saving reads and parses the whole file,
 * replaces one page and writes everything back through a temporary file.
 */
#include "outside/imagecodecs/annotation_file.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace imagelib {
namespace {

const char kHeader[] = "TREVALEX-ANNOTATIONS 1";

struct ShapeName {
  Shape shape;
  const char* name;
};
// Each Shape with its word in the file; ParseLine searches it by word and NameOf by shape.
const ShapeName kNames[] = {
    {Shape::Rectangle, "rectangle"}, {Shape::Ellipse, "ellipse"}, {Shape::Hilite, "hilite"},
    {Shape::Line, "line"},           {Shape::Pointer, "pointer"}, {Shape::Polyline, "polyline"},
    {Shape::Freehand, "freehand"},   {Shape::Polygon, "polygon"}, {Shape::Label, "label"},
    {Shape::Notes, "notes"},         {Shape::Stamp, "stamp"},
};

const char* NameOf(Shape s) {
  for (const ShapeName& n : kNames)
    if (n.shape == s) return n.name;
  // Reached only for a value missing from kNames; such an annotation is written as a rectangle.
  return "rectangle";
}

// Reads one line's fields, strictly.
class Fields {
 public:
  explicit Fields(const std::string& line) : s_(line) {}
  // Skips blanks, then takes characters up to the next space or tab; false when the line has no
  // words left.
  bool Word(std::string& out) {
    Skip();
    const size_t start = i_;
    while (i_ < s_.size() && s_[i_] != ' ' && s_[i_] != '\t') ++i_;
    out = s_.substr(start, i_ - start);
    return !out.empty();
  }
  // strtoll reads into a 64-bit value, so a number beyond int32 range is stopped by the lo..hi
  // test rather than wrapping; v is left unchanged on any failure.
  bool Int(int32_t& v, int32_t lo, int32_t hi) {
    std::string w;
    if (!Word(w)) return false;
    char* end = nullptr;
    errno = 0;
    const long long x = std::strtoll(w.c_str(), &end, 10);
    if (errno || *end || x < lo || x > hi) return false;
    v = int32_t(x);
    return true;
  }
  // Needs '#' plus exactly six characters read as hex, e.g. "#00FF80" gives 0x00FF80; the isxdigit
  // test on the first digit turns away a sign that strtoul would accept.
  bool Colour(uint32_t& v) {
    std::string w;
    if (!Word(w) || w.size() != 7 || w[0] != '#') return false;
    char* end = nullptr;
    v = uint32_t(std::strtoul(w.c_str() + 1, &end, 16));
    return *end == 0 && std::isxdigit(static_cast<unsigned char>(w[1]));
  }
  bool Quoted(std::string& out) {
    Skip();
    if (i_ >= s_.size() || s_[i_] != '"') return false;
    ++i_;
    out.clear();
    while (i_ < s_.size() && s_[i_] != '"') {
      char c = s_[i_++];
      if (c == '\\') {
        if (i_ >= s_.size()) return false;
        c = s_[i_++];
        if (c == 'n') c = '\n';
        else if (c != '"' && c != '\\') return false;
      } else if (c == '\r') {
        continue;  // left out, as the writer leaves it out: what we read we write back alike
      }
      if (out.size() >= kMaxAnnoText) return false;
      out += c;
    }
    if (i_ >= s_.size()) return false;
    ++i_;
    return true;
  }
  bool AtEnd() {
    Skip();
    return i_ >= s_.size();
  }

 private:
  void Skip() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  const std::string& s_;
  size_t i_ = 0;
};

Result ParseLine(const std::string& line, Annotation& a) {
  Fields f(line);
  std::string name;
  if (!f.Word(name)) return ErrCorrupt;
  bool known = false;
  for (const ShapeName& n : kNames)
    if (name == n.name) {
      a.shape = n.shape;
      known = true;
    }
  if (!known || !f.Colour(a.rgb) || !f.Int(a.size, 0, 1000)) return ErrCorrupt;
  a.points.clear();
  const bool text = ShapeHasText(a.shape);
  while (!f.AtEnd()) {
    // A text shape takes exactly one point; stopping here leaves the quoted text for Quoted
    // instead of failing it as a number.
    if (text && a.points.size() == 1) break;
    AnnoPoint p;
    if (!f.Int(p.x, -kMaxAnnoCoordinate, kMaxAnnoCoordinate) || !f.Int(p.y, -kMaxAnnoCoordinate, kMaxAnnoCoordinate))
      return ErrCorrupt;
    // Checked after the pair parses, so one point too many gives ErrTooLarge while a bad number
    // still gives ErrCorrupt.
    if (a.points.size() >= kMaxAnnoPoints) return ErrTooLarge;
    a.points.push_back(p);
  }
  const size_t need = ShapePoints(a.shape);
  // A fixed count must match exactly; 0 marks the open shapes, which need two or more points. E.g.
  // three points are accepted only for polyline, freehand or polygon.
  if (need ? a.points.size() != need : a.points.size() < 2) return ErrCorrupt;
  a.text.clear();
  if (text && (!f.Quoted(a.text) || !f.AtEnd())) return ErrCorrupt;
  return Ok;
}

void WriteLine(std::ostringstream& out, const Annotation& a) {
  char colour[8];
  // Masked to 24 bits so the result is always seven characters plus the terminator in the 8-byte
  // buffer; 0xFF0000 prints as "#FF0000".
  std::snprintf(colour, sizeof colour, "#%06X", unsigned(a.rgb & 0xFFFFFF));
  out << NameOf(a.shape) << ' ' << colour << ' ' << a.size;
  for (const AnnoPoint& p : a.points) out << ' ' << p.x << ' ' << p.y;
  if (ShapeHasText(a.shape)) {
    out << " \"";
    for (char c : a.text) {
      if (c == '"' || c == '\\') out << '\\' << c;
      else if (c == '\n') out << "\\n";
      else if (c != '\r') out << c;
    }
    out << '"';
  }
  out << '\n';
}

// A file that cannot be opened counts as missing: exists is false, text empty and the result Ok. A
// file over kMaxAnnoFileBytes (4 MiB) is refused before reading.
Result ReadFileText(const std::string& path, std::string& text, bool& exists) {
  std::ifstream in(path, std::ios::binary);
  exists = bool(in);
  text.clear();
  if (!exists) return Ok;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return ErrOpen;
  if (size_t(size) > kMaxAnnoFileBytes) return ErrTooLarge;
  in.seekg(0);
  text.assign(std::istreambuf_iterator<char>(in), {});
  return in.bad() ? ErrOpen : Ok;
}

}  // namespace

bool ShapeHasText(Shape s) { return s == Shape::Label || s == Shape::Notes || s == Shape::Stamp; }

size_t ShapePoints(Shape s) {
  switch (s) {
    case Shape::Polyline: case Shape::Freehand: case Shape::Polygon: return 0;
    case Shape::Label: case Shape::Notes: case Shape::Stamp: return 1;
    default: return 2;
  }
}

std::string SerializePage(const AnnotationPage& page) {
  std::ostringstream out;
  for (const Annotation& a : page) WriteLine(out, a);
  return out.str();
}

std::string SerializePages(const std::map<int32_t, AnnotationPage>& pages) {
  std::ostringstream out;
  out << kHeader << '\n';
  for (const auto& [number, page] : pages) {
    // Empty pages get no section, so saving an empty page drops it from the file.
    if (page.empty()) continue;
    out << "[page " << number << "]\n";
    for (const Annotation& a : page) WriteLine(out, a);
  }
  return out.str();
}

Result ParsePages(const std::string& text, std::map<int32_t, AnnotationPage>& pages) {
  pages.clear();
  if (text.size() > kMaxAnnoFileBytes) return ErrTooLarge;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || (line != kHeader && line != std::string(kHeader) + "\r")) return ErrCorrupt;
  AnnotationPage* current = nullptr;
  size_t count = 0;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      // Strips the brackets: "[page 3]" (size 8) gives substr(1, 6) = "page 3"; a lone "[" gives
      // an empty string and fails below.
      const std::string inside = line.substr(1, line.size() > 1 ? line.size() - 2 : 0);
      Fields f(inside);
      std::string word;
      int32_t number = 0;
      if (line.back() != ']' || !f.Word(word) || word != "page" || !f.Int(number, 0, 65535) || !f.AtEnd())
        return ErrCorrupt;
      // operator[] creates the page or reuses it, so a repeated "[page N]" section appends to the
      // same page.
      current = &pages[number];
      continue;
    }
    if (!current) return ErrCorrupt;
    if (++count > kMaxAnnoPoints) return ErrTooLarge;
    Annotation a;
    Result r = ParseLine(line, a);
    if (r != Ok) return r;
    current->push_back(std::move(a));
  }
  return Ok;
}

Result ParsePage(const std::string& text, AnnotationPage& page) {
  std::map<int32_t, AnnotationPage> pages;
  // Adds a header and a page-0 section so the file parser can read headerless text; on any error
  // the caller gets an empty page, never a partial one.
  Result r = ParsePages(std::string(kHeader) + "\n[page 0]\n" + text, pages);
  page = r == Ok ? pages[0] : AnnotationPage{};
  return r;
}

Result LoadAnnotationPage(const std::string& path, int32_t page, AnnotationPage& out) {
  out.clear();
  std::string text;
  bool exists = false;
  Result r = ReadFileText(path, text, exists);
  if (r != Ok || !exists) return r;
  std::map<int32_t, AnnotationPage> pages;
  r = ParsePages(text, pages);
  if (r != Ok) return r;
  auto it = pages.find(page);
  if (it != pages.end()) out = std::move(it->second);
  return Ok;
}

Result SaveAnnotationPage(const std::string& path, int32_t page, const AnnotationPage& annotations) {
  // The same range ParsePages accepts in a section header, so the written header parses again.
  if (page < 0 || page > 65535) return ErrArgument;
  std::string text;
  bool exists = false;
  Result r = ReadFileText(path, text, exists);
  if (r != Ok) return r;
  std::map<int32_t, AnnotationPage> pages;
  // A damaged file is not silently replaced: the other pages would be lost.
  if (exists && !text.empty() && (r = ParsePages(text, pages)) != Ok) return r;
  // Replaces only this page; pages read from the file keep their content, and an empty existing
  // file counts as having no pages.
  pages[page] = annotations;
  const std::string out = SerializePages(pages);
  // The whole file is written beside the target first, so a failed write leaves the original
  // untouched.
  const std::string temp = path + ".new";
  {
    std::ofstream f(temp, std::ios::binary | std::ios::trunc);
    if (!f) return ErrWrite;
    f.write(out.data(), std::streamsize(out.size()));
    f.flush();
    if (!f) {
      f.close();
      std::remove(temp.c_str());
      return ErrWrite;
    }
  }
  // Renaming over an existing file fails on Windows; the old file goes
  // first. Should the rename still fail, the annotations stay in `temp`.
  std::remove(path.c_str());
  return std::rename(temp.c_str(), path.c_str()) == 0 ? Ok : ErrWrite;
}

}  // namespace imagelib
