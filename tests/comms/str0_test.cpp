/*
 * Checks Str0Table against tables built by BuildStr0. Open parses a byte buffer and reports a
 * Str0Status, Find looks an id up into a Str0Entry, and Text reads that entry's UTF-16 text.
 * Damaged buffers must be refused and must leave the table empty.
 */
#include "comms/str0.h"

#include <gtest/gtest.h>

#include "tests/comms/str0_builder.h"

using comms::Str0Entry;
using comms::Str0Status;
using comms::Str0Table;
using comms_test::BuildStr0;
using comms_test::PutU32;

namespace {

// Keeps the low byte of each character, enough for the plain ASCII texts stored here.
std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

TEST(Str0Table, LooksUpIdsBelowBetweenAndAboveTheStoredOnes) {
  // Ids ascend and include a negative one and an empty text at 7, so a found entry is told from a
  // missing one by Find's result, not by its text.
  const auto bytes = BuildStr0({{-5, "minus five"}, {1, "one"}, {7, ""}, {9, "nine"}, {15742, "last"}});
  Str0Table t;
  ASSERT_EQ(Str0Table::Open(bytes.data(), bytes.size(), t), Str0Status::Ok);
  const struct { int32_t id; bool found; const char* text; } cases[] = {
      {-6, false, ""}, {-5, true, "minus five"}, {0, false, ""},  {1, true, "one"},
      {7, true, ""},   {8, false, ""},           {9, true, "nine"}, {15742, true, "last"},
      {15743, false, ""}, {INT32_MIN, false, ""}, {INT32_MAX, false, ""},
  };
  for (const auto& c : cases) {
    Str0Entry e{};
    EXPECT_EQ(t.Find(c.id, e), c.found) << c.id;
    if (c.found) {
      EXPECT_EQ(Narrow(t.Text(e)), c.text) << c.id;
    }
  }
}

TEST(Str0Table, EmptyTableFindsNothing) {
  const auto bytes = BuildStr0({});
  Str0Table t;
  ASSERT_EQ(Str0Table::Open(bytes.data(), bytes.size(), t), Str0Status::Ok);
  Str0Entry e{};
  EXPECT_FALSE(t.Find(0, e));
}

TEST(Str0Table, DamagedTablesAreRefused) {
  const auto good = BuildStr0({{1, "one"}, {2, "two"}});  // texts at 32..43
  // Patch offsets address the index: 12 is the first row's offset field, and 20, 24 and 28 are the
  // second row's id, offset and length. A count of 4 needs 8+48=56 bytes of header and index, more
  // than the 44 present.
  const struct {
    const char* what;
    size_t size;
    size_t patchAt;  // 0: no patch
    uint32_t value;
    Str0Status status;
  } cases[] = {
      {"shorter than the header", 7, 0, 0, Str0Status::TooShort},
      {"fourth byte is the digit 1", good.size(), 3, 0x31, Str0Status::BadMagic},
      {"count larger than the index room", good.size(), 4, 4, Str0Status::BadCount},
      {"count near 2^32", good.size(), 4, 0xFFFFFFFFu, Str0Status::BadCount},
      {"cut inside the texts", good.size() - 1, 0, 0, Str0Status::BadEntry},
      {"offset past the end", good.size(), 24, 0xFFFFFFF0u, Str0Status::BadEntry},
      {"offset inside the index", good.size(), 12, 8, Str0Status::BadEntry},
      {"length past the end", good.size(), 28, 0x80000000u, Str0Status::BadEntry},
      {"ids out of order", good.size(), 20, 0, Str0Status::Unsorted},
      {"duplicate ids", good.size(), 20, 1, Str0Status::Unsorted},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> b(good.begin(), good.begin() + c.size);
    // Offset 3 gets a single byte, because a four-byte write there would also overwrite the count
    // at 4.
    if (c.patchAt == 3)
      b[3] = static_cast<uint8_t>(c.value);
    else if (c.patchAt != 0)
      PutU32(b, c.patchAt, c.value);
    Str0Table t;
    EXPECT_EQ(Str0Table::Open(b.data(), b.size(), t), c.status) << c.what;
    EXPECT_EQ(t.Count(), 0u) << c.what;
  }
}

}  // namespace
