// Annotations of a picture and our ".ant" file of them. The file is text:
//
//   TREVALEX-ANNOTATIONS 1
//   [page 0]
//   rectangle #FF0000 2 10 10 50 40
//   line #0000FF 1 0 0 100 100
//   polyline #00FF00 1 0 0 10 10 20 0
//   label #000000 16 12 30 "Checked \"twice\""
//   [page 3]
//   ...
//
// Colours are #RRGGBB; the number after the colour is the pen width (the
// font height for the text shapes); then the points as x y pairs in image
// pixels; text shapes end with one quoted text (\" \\ and \n escaped).
// Saving one page rewrites that page's section and keeps the others.
#pragma once
#include "outside/imagecodecs/errors.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace imagelib {

enum class Shape {
  Rectangle, Ellipse, Hilite, Line, Pointer, Polyline, Freehand, Polygon, Label, Notes, Stamp
};

struct AnnoPoint {
  int32_t x, y;
  bool operator==(const AnnoPoint& o) const { return x == o.x && y == o.y; }
};

struct Annotation {
  Shape shape = Shape::Rectangle;
  uint32_t rgb = 0xFF0000;  // 0xRRGGBB
  int32_t size = 1;         // pen width, or font height for text shapes
  std::vector<AnnoPoint> points;
  std::string text;
  bool operator==(const Annotation& o) const {
    return shape == o.shape && rgb == o.rgb && size == o.size && points == o.points && text == o.text;
  }
};

using AnnotationPage = std::vector<Annotation>;

constexpr size_t kMaxAnnoFileBytes = 4 << 20;
constexpr size_t kMaxAnnoPoints = 10000;
constexpr size_t kMaxAnnoText = 4096;
constexpr int32_t kMaxAnnoCoordinate = 1000000;

// Whether the shape has text, and how many points it needs (0: two or more).
bool ShapeHasText(Shape s);
size_t ShapePoints(Shape s);

std::string SerializePages(const std::map<int32_t, AnnotationPage>& pages);
Result ParsePages(const std::string& text, std::map<int32_t, AnnotationPage>& pages);
// One page alone (no header), for the stream entries.
std::string SerializePage(const AnnotationPage& page);
Result ParsePage(const std::string& text, AnnotationPage& page);

// A missing file or page reads as an empty page.
Result LoadAnnotationPage(const std::string& path, int32_t page, AnnotationPage& out);
Result SaveAnnotationPage(const std::string& path, int32_t page, const AnnotationPage& annotations);

}  // namespace imagelib
