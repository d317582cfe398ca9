// The form file parser: valid forms with every kind of value, and every
// error it must report (with its line) instead of crashing or accepting.
#include "gui/formfile.h"

#include <gtest/gtest.h>

#include <string>

namespace ff = gui::formfile;

namespace {

const char kMainForm[] = R"(// the main form
object TRForm: TTRForm
  BorderStyle = bsSingle
  ClientWidth = 455
  Color = clWhite
  ShowHint = True
  Visible = false
  Font.Name = 'Arial'
  Font.Style = [fsBold, fsItalic]
  Caption = 'It''s' + ' ours'#13#$0A'x'
  Left = -12
  Tag = $FF00
  Ratio = 1.5
  Empty = []
  Items.Strings = (
    'A4'
    'Letter')
  { a Pascal comment
    over two lines }
  OnShow = FormShow
  object CopyPanel: TPanel
    Hint = 'Copy'
    object CopyBitBtn: TBitBtn
      Default = True
    end
  end
  object Timer1: TTimer
    Interval = 250
  end
end
)";

TEST(FormFileParser, ReadsTreeAndEveryValueKind) {
  ff::Node root = ff::Parse(kMainForm);
  EXPECT_EQ(root.name, "TRForm");
  EXPECT_EQ(root.className, "TTRForm");
  EXPECT_EQ(root.line, 2);
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].name, "CopyPanel");
  ASSERT_EQ(root.children[0].children.size(), 1u);
  EXPECT_EQ(root.children[0].children[0].className, "TBitBtn");
  EXPECT_TRUE(root.children[0].children[0].Find("Default")->value.AsBool());
  EXPECT_EQ(root.children[1].Find("Interval")->value.AsInt(), 250);

  EXPECT_EQ(root.Find("BorderStyle")->value.AsIdent(), "bsSingle");
  EXPECT_EQ(root.Find("ClientWidth")->value.AsInt(), 455);
  EXPECT_EQ(root.Find("Color")->value.AsColor(), 0xFFFFFF);
  EXPECT_TRUE(root.Find("ShowHint")->value.AsBool());
  EXPECT_FALSE(root.Find("visible")->value.AsBool());  // names match without case
  EXPECT_EQ(root.Find("Font.Name")->value.AsString(), "Arial");
  EXPECT_EQ(root.Find("Font.Style")->value.AsSet(), (std::vector<std::string>{"fsBold", "fsItalic"}));
  // 'It''s' gives It's (a doubled quote is one quote), + joins ' ours', #13 is decimal 13 (CR) and
  // #$0A is hex 10 (LF), then 'x' follows.
  EXPECT_EQ(root.Find("Caption")->value.AsString(), "It's ours\r\nx");
  EXPECT_EQ(root.Find("Left")->value.AsInt(), -12);
  EXPECT_EQ(root.Find("Tag")->value.AsInt(), 0xFF00);
  EXPECT_DOUBLE_EQ(root.Find("Ratio")->value.AsFloat(), 1.5);
  EXPECT_TRUE(root.Find("Empty")->value.AsSet().empty());
  EXPECT_EQ(root.Find("Items.Strings")->value.AsStrings(), (std::vector<std::string>{"A4", "Letter"}));
  EXPECT_EQ(root.Find("OnShow")->value.AsIdent(), "FormShow");
  EXPECT_EQ(root.Find("OnShow")->value.line, 20);
  // Find returns nullptr for a name with no property rather than throwing.
  EXPECT_EQ(root.Find("Missing"), nullptr);
}

// Colour names match without case and use the Windows byte order, red in the low byte (clred is
// 0x0000FF); system colours such as clBtnFace have the top bit set, so they read as a negative
// int32, the same as writing $8000000F.
TEST(FormFileParser, ColoursByNameAndNumber) {
  struct Case {
    const char* value;
    int32_t color;
  } cases[] = {
      {"clLime", 0x00FF00}, {"clred", 0x0000FF}, {"65280", 65280}, {"$00FFFF", 0x00FFFF},
      {"clBtnFace", int32_t(0x8000000F)}, {"$8000000F", int32_t(0x8000000F)}, {"-16777201", -16777201},
  };
  for (const auto& c : cases) {
    // Each value is wrapped in a minimal one-property form and read back through AsColor.
    ff::Node n = ff::Parse(std::string("object A: TA\n Color = ") + c.value + "\nend");
    EXPECT_EQ(n.Find("Color")->value.AsColor(), c.color) << c.value;
  }
}

// The error carries the line of the value, here 2 for Width. 4294967295 does not fit a signed
// 32-bit AsInt, but AsColor takes all 32 bits and yields 0xFFFFFFFF.
TEST(FormFileParser, WrongKindOfValueNamesTheLine) {
  ff::Node n = ff::Parse("object A: TA\n Width = 'wide'\n Color = clPlaid\n Big = 4294967295\nend");
  try {
    n.Find("Width")->value.AsInt();
    FAIL() << "a string read as an integer";
  } catch (const gui::EFormError& e) {
    EXPECT_EQ(e.Line(), 2);
    EXPECT_NE(std::string(e.what()).find("expected an integer"), std::string::npos) << e.what();
  }
  EXPECT_THROW(n.Find("Color")->value.AsColor(), gui::EFormError);
  EXPECT_THROW(n.Find("Big")->value.AsInt(), gui::EFormError);  // beyond 32 bits signed
  EXPECT_EQ(n.Find("Big")->value.AsColor(), int32_t(0xFFFFFFFF));
}

TEST(FormFileParser, ErrorsReportWhatAndWhere) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    const char* message;
  } cases[] = {
      {"empty", "", 1, "expected 'object'"},
      {"only a comment", "// nothing\n", 2, "expected 'object'"},
      {"unterminated string", "object A: TA\n Caption = 'abc\n end", 2, "unterminated string"},
      {"string ends the text", "object A: TA\n Caption = 'abc", 2, "unterminated string"},
      {"missing end", "object A: TA\n Width = 1\n", 3, "missing 'end' of object A"},
      {"missing inner end", "object A: TA\n object B: TB\n Width = 1\nend", 4, "missing 'end' of object A"},
      {"text after end", "object A: TA\nend\nWidth = 3", 3, "text after the last 'end'"},
      {"missing class", "object A\nend", 2, "expected ':'"},
      {"missing equals", "object A: TA\n Width 5\nend", 2, "expected '='"},
      {"missing value", "object A: TA\n Width =\nend", 3, "expected a value"},
      {"value ends the text", "object A: TA\n Width =", 2, "expected a value but the text ended"},
      {"letters in a number", "object A: TA\n Width = 12ab\nend", 2, "bad number"},
      {"number too large", "object A: TA\n Width = 99999999999999999999\nend", 2, "bad number"},
      {"hex too large", "object A: TA\n Width = $1FFFFFFFF\nend", 2, "bad number"},
      {"dollar alone", "object A: TA\n Width = $\nend", 2, "bad number"},
      {"bad char code", "object A: TA\n Caption = #\nend", 2, "bad character code"},
      {"char code zero", "object A: TA\n Caption = #0\nend", 2, "bad character code"},
      {"char code too big", "object A: TA\n Caption = #1114112\nend", 2, "bad character code"},
      {"unterminated set", "object A: TA\n S = [a, b\nend", 3, "expected ',' or ']'"},
      {"trailing comma in set", "object A: TA\n S = [a,]\nend", 2, "expected a set element"},
      {"number in set", "object A: TA\n S = [1]\nend", 2, "expected a set element"},
      {"unterminated list", "object A: TA\n L = ('a'\nend", 3, "expected a string or ')'"},
      {"plus without string", "object A: TA\n C = 'a' +\nend", 3, "expected a string after '+'"},
      {"unterminated comment", "object A: TA\n { open\nend", 2, "unterminated comment"},
      {"stray character", "object A: TA\n Width = 1;\nend", 2, "unexpected character ';'"},
      {"bad dotted name", "object A: TA\n Font. = 1\nend", 2, "bad name"},
      {"dotted component name", "object A.B: TA\nend", 1, "bad component name"},
  };
  for (const auto& c : cases) {
    try {
      ff::Parse(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const gui::EFormError& e) {
      // Messages are matched as substrings, so the error may carry more context around them.
      EXPECT_EQ(e.Line(), c.line) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(FormFileParser, EnumeratedNamesComeFromTheirTable) {
  enum class Shade { Light, Dark };
  static constexpr ff::Named<Shade> kShades[] = {{"shLight", Shade::Light}, {"shDark", Shade::Dark},
                                                 {"shBlack", Shade::Dark}};
  struct Case {
    const char* value;
    Shade shade;        // when it loads
    const char* error;  // else the error's words
  } cases[] = {
      {"shLight", Shade::Light, nullptr},
      {"shDark", Shade::Dark, nullptr},
      {"shBlack", Shade::Dark, nullptr},  // a second name of one value
      {"shDrak", {}, "unknown shade 'shDrak'"},
      {"'shDark'", {}, "expected a name"},
  };
  for (const auto& c : cases) {
    ff::Node n = ff::Parse(std::string("object A: TA\n Width = 1\n Shade = ") + c.value + "\nend");
    const ff::Value& v = n.Find("Shade")->value;
    try {
      const Shade shade = v.AsEnum(kShades, "shade");
      EXPECT_EQ(c.error, nullptr) << c.value << ": loaded";
      EXPECT_EQ(shade, c.shade) << c.value;
    } catch (const gui::EFormError& e) {
      ASSERT_NE(c.error, nullptr) << c.value << ": " << e.what();
      EXPECT_EQ(e.Line(), 3) << c.value;
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << c.value << ": " << e.what();
    }
  }
}

TEST(FormFileParser, NestingIsLimited) {
  // Builds depth objects, each inside the one before, then writes all their ends.
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "object O" + std::to_string(i) + ": TPanel\n";
    for (int i = 0; i < depth; ++i) text += "end\n";
    return text;
  };
  // kMaxDepth itself is allowed; one level more is rejected.
  EXPECT_NO_THROW(ff::Parse(nested(ff::kMaxDepth)));
  EXPECT_THROW(ff::Parse(nested(ff::kMaxDepth + 1)), gui::EFormError);
  // A depth bomb ends in an error, not in a stack overflow.
  EXPECT_THROW(ff::Parse(nested(200000)), gui::EFormError);
}

TEST(FormFileParser, WhitespaceAndLineEndingsDoNotMatter) {
  ff::Node a = ff::Parse("object A: TA\r\n\tWidth=5 // five\r\n\tCaption='x'\r\nend\r\n");
  ff::Node b = ff::Parse("\xEF\xBB\xBFobject   A :TA Width = 5 Caption = 'x' end");
  EXPECT_EQ(a.Find("Width")->value.AsInt(), b.Find("Width")->value.AsInt());
  EXPECT_EQ(a.Find("Caption")->value.AsString(), b.Find("Caption")->value.AsString());
  EXPECT_EQ(a.Find("Caption")->value.line, 3);
}

}  // namespace
