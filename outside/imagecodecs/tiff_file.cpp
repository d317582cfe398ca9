/*
 * Reads the directory chain of classic TIFF files, appends pages to it and changes tags in it.
 * LoadStructure walks the chain using Order, the file's byte order, and records for each directory
 * the file position of the pointer that leads to it; appending, tag writing and page information
 * all start from that structure. A page is written by WritePageBody as strips followed by a
 * directory built with IfdBuilder, and only after a flush is it linked into the chain. A tag
 * change either overwrites an entry in place or writes a larger copy of the directory at the end
 * of the file and relinks the chain to it.
 */
#include "outside/imagecodecs/tiff_file.h"

#include "outside/imagecodecs/tiff_encoders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

namespace imagelib {
namespace {

// This caps both the chain LoadStructure follows and the pages AppendTiffPage will add.
constexpr size_t kMaxPages = 65535;
// Each strip holds about this many uncompressed bytes; fax pages use a far larger target, so many
// more rows go into each strip.
constexpr size_t kStripTarget = 64 * 1024;        // uncompressed bytes per strip
constexpr size_t kFaxStripTarget = 8 * 1024 * 1024;

enum FieldType : uint16_t { kByte = 1, kAscii = 2, kShort = 3, kLong = 4, kRational = 5 };

// Set for 'MM' and clear for 'II'. Every multi-byte field read or written goes through it.
struct Order {
  bool big = false;
  uint16_t U16(const uint8_t* p) const {
    return big ? static_cast<uint16_t>(p[0] << 8 | p[1]) : static_cast<uint16_t>(p[1] << 8 | p[0]);
  }
  uint32_t U32(const uint8_t* p) const {
    return big ? (uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3])
               : (uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]);
  }
  void Put16(uint8_t* p, uint16_t v) const {
    if (big) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
    else { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
  }
  void Put32(uint8_t* p, uint32_t v) const {
    if (big) { p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v); }
    else { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24); }
  }
};

// One directory (page) of the chain, and where the pointer to it is stored.
struct IfdRef {
  uint32_t offset;
  uint16_t count;
  // Offset of the following directory, 0 for the last one.
  uint32_t next;
  // File position of the pointer to this directory: 4 (in the header) for the first, otherwise the
  // next field of the previous directory. WriteTiffTag rewrites it to move the directory.
  uint32_t link;
};

struct Structure {
  Order order;
  std::vector<IfdRef> ifds;
};

Result LoadStructure(ByteFile& f, Structure& s) {
  uint8_t h[8];
  // An empty file is corrupt; a non-empty one shorter than the header is truncated.
  if (!f.ReadAt(0, h, 8)) return f.Size() == 0 ? ErrCorrupt : ErrTruncated;
  if (h[0] == 'I' && h[1] == 'I') s.order.big = false;
  else if (h[0] == 'M' && h[1] == 'M') s.order.big = true;
  else return ErrCorrupt;
  const uint16_t magic = s.order.U16(h + 2);
  if (magic == 43) return ErrUnsupportedVariant;  // BigTIFF
  if (magic != 42) return ErrCorrupt;
  uint32_t off = s.order.U32(h + 4);
  uint32_t link = 4;
  std::set<uint32_t> seen;
  while (off != 0) {
    if (s.ifds.size() >= kMaxPages) return ErrTooLarge;
    if (!seen.insert(off).second) return ErrCorrupt;  // the chain loops
    uint8_t c[2];
    // An offset inside the file that cannot be read counts as truncation; one past the end counts
    // as corruption.
    if (!f.ReadAt(off, c, 2)) return off < f.Size() ? ErrTruncated : ErrCorrupt;
    const uint16_t n = s.order.U16(c);
    if (n == 0) return ErrCorrupt;
    // The next pointer follows the 12-byte entries: 10 entries at offset 8 put it at 8+2+120 =
    // 130.
    const uint64_t nextAt = uint64_t(off) + 2 + 12ull * n;
    uint8_t nx[4];
    if (nextAt > UINT32_MAX || !f.ReadAt(nextAt, nx, 4)) return ErrTruncated;
    s.ifds.push_back({off, n, s.order.U32(nx), link});
    // This directory's next field is the link of the directory it points to.
    link = static_cast<uint32_t>(nextAt);
    off = s.order.U32(nx);
  }
  // A first offset of 0 in the header leaves no pages, which is corrupt.
  return s.ifds.empty() ? ErrCorrupt : Ok;
}

struct Entry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  uint8_t field[4];
};

Result ReadEntries(ByteFile& f, const Order& o, const IfdRef& ifd, std::vector<Entry>& out,
                   std::vector<uint8_t>* raw = nullptr) {
  // The raw bytes are kept so that WriteTiffTag can copy entries unchanged.
  std::vector<uint8_t> bytes(size_t(ifd.count) * 12);
  if (!f.ReadAt(uint64_t(ifd.offset) + 2, bytes.data(), bytes.size())) return ErrTruncated;
  out.clear();
  for (size_t i = 0; i < ifd.count; ++i) {
    const uint8_t* p = bytes.data() + i * 12;
    // The value field is kept as raw bytes and decoded later according to the entry's type.
    Entry e{o.U16(p), o.U16(p + 2), o.U32(p + 4), {p[8], p[9], p[10], p[11]}};
    out.push_back(e);
  }
  if (raw) *raw = std::move(bytes);
  return Ok;
}

// Bytes per value for each field type; unknown types give 0.
int TypeSize(uint16_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

// Value `index` of an integer entry; false when absent or out of the file.
bool EntryValue(ByteFile& f, const Order& o, const Entry& e, uint32_t index, uint64_t& v) {
  const int size = TypeSize(e.type);
  // Only BYTE, SHORT and LONG are read. Values that total 4 bytes or fewer sit in the entry
  // itself; otherwise the field holds an offset, so the third SHORT of a count-5 entry is read at
  // offset+4.
  if (index >= e.count || (e.type != kByte && e.type != kShort && e.type != kLong)) return false;
  uint8_t buf[4];
  const uint64_t total = uint64_t(size) * e.count;
  if (total <= 4) {
    std::copy(e.field + index * size, e.field + index * size + size, buf);
  } else if (!f.ReadAt(uint64_t(o.U32(e.field)) + uint64_t(index) * size, buf, size)) {
    return false;
  }
  v = size == 1 ? buf[0] : size == 2 ? o.U16(buf) : o.U32(buf);
  return true;
}

bool EntryRational(ByteFile& f, const Order& o, const Entry& e, double& v) {
  if (e.count < 1) return false;
  uint8_t buf[8];
  // A RATIONAL is read from the offset in its field as numerator then denominator; a zero
  // denominator is refused.
  if (e.type == kRational) {
    if (!f.ReadAt(o.U32(e.field), buf, 8)) return false;
    const uint32_t den = o.U32(buf + 4);
    if (den == 0) return false;
    v = double(o.U32(buf)) / den;
    return true;
  }
  // Integer types are also accepted, as whole numbers.
  uint64_t x;
  if (!EntryValue(f, o, e, 0, x)) return false;
  v = double(x);
  return true;
}

// The first entry with the tag wins.
const Entry* FindTag(const std::vector<Entry>& entries, uint16_t tag) {
  for (const Entry& e : entries)
    if (e.tag == tag) return &e;
  return nullptr;
}

// Collects the entries of a new directory and lays them out with their
// out-of-line values after the directory.
class IfdBuilder {
 public:
  explicit IfdBuilder(Order o) : o_(o) {}
  // Values are encoded in the file's byte order as they are added, so Build only copies bytes.
  void Short(uint16_t tag, std::vector<uint16_t> values) {
    std::vector<uint8_t> b(values.size() * 2);
    for (size_t i = 0; i < values.size(); ++i) o_.Put16(&b[i * 2], values[i]);
    Add(tag, kShort, uint32_t(values.size()), std::move(b));
  }
  void Long(uint16_t tag, std::vector<uint32_t> values) {
    std::vector<uint8_t> b(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) o_.Put32(&b[i * 4], values[i]);
    Add(tag, kLong, uint32_t(values.size()), std::move(b));
  }
  void Rational(uint16_t tag, uint32_t num, uint32_t den) {
    std::vector<uint8_t> b(8);
    o_.Put32(&b[0], num);
    o_.Put32(&b[4], den);
    Add(tag, kRational, 1, std::move(b));
  }
  // The directory placed at `at`, followed by its values.
  std::vector<uint8_t> Build(uint32_t at, uint32_t next) {
    // Entries go out in ascending tag order, whatever order they were added in.
    std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) { return a.tag < b.tag; });
    // The count, 12 bytes per entry and the next pointer; out-of-line values follow.
    const size_t dirSize = 2 + 12 * items_.size() + 4;
    std::vector<uint8_t> out(dirSize);
    o_.Put16(&out[0], uint16_t(items_.size()));
    for (size_t i = 0; i < items_.size(); ++i) {
      uint8_t* p = &out[2 + 12 * i];
      const Item& it = items_[i];
      o_.Put16(p, it.tag);
      o_.Put16(p + 2, it.type);
      o_.Put32(p + 4, it.count);
      // Up to four bytes fit in the entry, left-justified, and the rest of the field stays zero.
      if (it.value.size() <= 4) {
        std::copy(it.value.begin(), it.value.end(), p + 8);
      } else {
        // The offset is absolute (at plus the current length), so at must be the real position
        // where the bytes will be written.
        o_.Put32(p + 8, uint32_t(at + out.size()));
        out.insert(out.end(), it.value.begin(), it.value.end());
        // dirSize is always even, so this padding keeps each following value on an even offset
        // when at is even.
        if (out.size() & 1) out.push_back(0);
      }
    }
    o_.Put32(&out[dirSize - 4], next);
    return out;
  }

 private:
  struct Item {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint8_t> value;
  };
  void Add(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> v) {
    items_.push_back({tag, type, count, std::move(v)});
  }
  Order o_;
  std::vector<Item> items_;
};

bool IsCcitt(int c) { return c == kCompressCcittRle || c == kCompressCcittG3 || c == kCompressCcittG4; }

Result CheckImage(const TiffPageImage& img, int compression) {
  if (compression != kCompressNone && !IsCcitt(compression) && compression != kCompressLzw &&
      compression != kCompressPackBits)
    return ErrArgument;
  if (img.width == 0 || img.height == 0 || !img.rows) return ErrArgument;
  // Width is capped so that width*32 bits still fits in 31 bits.
  if (img.width > 0x7FFFFFFFu / 32 || img.height > 0x7FFFFFFFu) return ErrTooLarge;
  const bool rgb = img.photometric == Photometric::Rgb;
  // RGB must be three 8-bit samples; every other photometric must have one sample.
  if (rgb ? (img.samples != 3 || img.bitsPerSample != 8) : img.samples != 1) return ErrArgument;
  if (img.bitsPerSample != 1 && img.bitsPerSample != 4 && img.bitsPerSample != 8) return ErrArgument;
  // A palette holds 3 × 2^bits values: 768 for 8 bits.
  if (img.photometric == Photometric::Palette && img.colorMap.size() != (3u << img.bitsPerSample))
    return ErrArgument;
  // CCITT coding takes only 1-bit pages in which 0 is white.
  if (IsCcitt(compression) && (img.bitsPerSample != 1 || img.photometric != Photometric::MinIsWhite))
    return ErrArgument;
  const uint64_t need = (uint64_t(img.width) * img.bitsPerSample * img.samples + 7) / 8;
  if (img.rowBytes < need) return ErrArgument;
  // The uncompressed page must fit the 32-bit offsets.
  if (need * img.height > UINT32_MAX) return ErrTooLarge;
  return Ok;
}

// Writes the strips and the directory of one page from `end` on; the new
// directory's offset goes to `ifdAt`. Links nothing.
Result WritePageBody(ByteFile& f, Order o, uint64_t end, const TiffPageImage& img,
                     int compression, const Progress& progress, uint32_t& ifdAt) {
  Result r = CheckImage(img, compression);
  if (r != Ok) return r;
  const size_t packed = (size_t(img.width) * img.bitsPerSample * img.samples + 7) / 8;
  const size_t target = IsCcitt(compression) ? kFaxStripTarget : kStripTarget;
  const uint32_t rowsPerStrip =
      static_cast<uint32_t>(std::min<uint64_t>(img.height, std::max<size_t>(1, target / packed)));
  std::vector<uint32_t> offsets, counts;
  std::vector<uint8_t> strip, rows;
  // Strips start on even offsets, so a pad byte goes first when the end is odd.
  if (end & 1) {
    const uint8_t pad = 0;
    if (!f.WriteAt(end, &pad, 1)) return ErrWrite;
    ++end;
  }
  for (uint32_t y = 0; y < img.height; y += rowsPerStrip) {
    // A false return from progress stops with ErrCancelled before any directory is written.
    if (progress && !progress(int(uint64_t(y) * 100 / img.height))) return ErrCancelled;
    // The last strip takes only the rows that remain.
    const uint32_t n = std::min(rowsPerStrip, img.height - y);
    const uint8_t* src = img.rows + size_t(y) * img.rowBytes;
    // The encoders want rows exactly as long as the TIFF stores them.
    if (img.rowBytes != packed) {
      rows.resize(packed * n);
      for (uint32_t i = 0; i < n; ++i)
        std::copy(src + size_t(i) * img.rowBytes, src + size_t(i) * img.rowBytes + packed,
                  rows.begin() + size_t(i) * packed);
      src = rows.data();
    }
    strip.clear();
    switch (compression) {
      case kCompressNone: strip.assign(src, src + packed * n); break;
      case kCompressCcittRle: EncodeCcitt(CcittMode::ModifiedHuffman, src, packed, int(img.width), int(n), strip); break;
      case kCompressCcittG3: EncodeCcitt(CcittMode::Group3, src, packed, int(img.width), int(n), strip); break;
      case kCompressCcittG4: EncodeCcitt(CcittMode::Group4, src, packed, int(img.width), int(n), strip); break;
      case kCompressLzw: EncodeLzw(src, packed * n, strip); break;
      case kCompressPackBits: EncodePackBits(src, packed, int(n), strip); break;
    }
    // Each strip offset must fit 32 bits.
    if (end + strip.size() > UINT32_MAX) return ErrTooLarge;
    if (!f.WriteAt(end, strip.data(), strip.size())) return ErrWrite;
    offsets.push_back(uint32_t(end));
    counts.push_back(uint32_t(strip.size()));
    end += strip.size();
    if (end & 1) {
      const uint8_t pad = 0;
      if (!f.WriteAt(end, &pad, 1)) return ErrWrite;
      ++end;
    }
  }
  if (progress && !progress(100)) return ErrCancelled;

  IfdBuilder b(o);
  // Tags are added in any order, because Build sorts them.
  b.Long(256, {img.width});
  b.Long(257, {img.height});
  b.Short(258, std::vector<uint16_t>(size_t(img.samples), uint16_t(img.bitsPerSample)));
  b.Short(259, {uint16_t(compression)});
  b.Short(262, {uint16_t(img.photometric)});
  b.Long(273, offsets);
  b.Short(277, {uint16_t(img.samples)});
  b.Long(278, {rowsPerStrip});
  b.Long(279, counts);
  b.Rational(282, 72, 1);
  b.Rational(283, 72, 1);
  b.Short(284, {1});
  if (compression == kCompressCcittG3) b.Long(292, {0});
  if (compression == kCompressCcittG4) b.Long(293, {0});
  b.Short(296, {2});
  if (img.photometric == Photometric::Palette) b.Short(320, img.colorMap);
  // The directory goes at the even end and closes the chain with next 0; the caller links it in.
  const std::vector<uint8_t> dir = b.Build(uint32_t(end), 0);
  if (end + dir.size() > UINT32_MAX) return ErrTooLarge;
  if (!f.WriteAt(end, dir.data(), dir.size())) return ErrWrite;
  ifdAt = uint32_t(end);
  return Ok;
}

// The file size rounded up to even: 1001 gives 1002. Writers add a pad byte when this passes the
// real end.
uint64_t EvenEnd(ByteFile& f) { return (f.Size() + 1) & ~uint64_t(1); }

enum class TagKind { Refused, Rational, Short, Long };

// Only a fixed set of tags and tags 32768 to 65535 may be written; those high tags are all written
// as LONG.
TagKind KindOf(int32_t tag) {
  switch (tag) {
    case 282: case 283: case 286: case 287: return TagKind::Rational;
    case 274: case 290: case 291: case 296: return TagKind::Short;
    case 254: return TagKind::Long;
    default: return tag >= 32768 && tag <= 65535 ? TagKind::Long : TagKind::Refused;
  }
}

}  // namespace

Result WriteNewTiff(ByteFile& f, const TiffPageImage& image, int compression, const Progress& progress) {
  Order o;
  // New files are little-endian, and the first-directory offset stays zero until the page is
  // complete.
  uint8_t h[8] = {'I', 'I', 42, 0, 0, 0, 0, 0};
  if (!f.WriteAt(0, h, 8)) return ErrWrite;
  uint32_t ifdAt = 0;
  Result r = WritePageBody(f, o, 8, image, compression, progress, ifdAt);
  if (r != Ok) return r;
  o.Put32(h + 4, ifdAt);
  // Flushing before the header update gets the page to disk before the file points to it.
  if (!f.Flush() || !f.WriteAt(4, h + 4, 4) || !f.Flush()) return ErrWrite;
  return Ok;
}

Result AppendTiffPage(ByteFile& f, const TiffPageImage& image, int compression, const Progress& progress) {
  Structure s;
  Result r = LoadStructure(f, s);
  if (r != Ok) return r;
  if (s.ifds.size() >= kMaxPages) return ErrTooLarge;
  uint32_t ifdAt = 0;
  // The page goes after the current end, rounded up to even.
  r = WritePageBody(f, s.order, EvenEnd(f), image, compression, progress, ifdAt);
  if (r != Ok) return r;
  // Link the page in only once it is wholly on disk.
  uint8_t link[4];
  s.order.Put32(link, ifdAt);
  const IfdRef& last = s.ifds.back();
  // The last directory's next field, found from its entry count.
  const uint64_t nextField = uint64_t(last.offset) + 2 + 12ull * last.count;
  if (!f.Flush() || !f.WriteAt(nextField, link, 4) || !f.Flush())
    return ErrWrite;
  return Ok;
}

Result WriteTiffPage(const std::string& path, const TiffPageImage& image, int compression,
                     bool append, const Progress& progress) {
  if (path.empty()) return ErrArgument;
  if (append) {
    std::unique_ptr<DiskFile> f = DiskFile::Open(path, DiskFile::Mode::Update);
    if (!f) {
      if (DiskFile::Open(path, DiskFile::Mode::Read)) return ErrWrite;  // exists, read-only
    } else if (f->Size() > 0) {
      const uint64_t before = f->Size();
      Result r = AppendTiffPage(*f, image, compression, progress);
      const bool closed = f->Close();
      if (r == Ok && !closed) r = ErrWrite;
      // These three codes come from reading the existing file, which wrote nothing, so the file is
      // left as it is. Any other failure cuts the file back to its old size.
      if (r != Ok && r != ErrCorrupt && r != ErrTruncated && r != ErrUnsupportedVariant) {
        std::error_code ec;
        std::filesystem::resize_file(path, before, ec);  // drop the unlinked page
      }
      return r;
    }
  }
  std::unique_ptr<DiskFile> f = DiskFile::Open(path, DiskFile::Mode::Create);
  if (!f) return ErrWrite;
  Result r = WriteNewTiff(*f, image, compression, progress);
  const bool closed = f->Close();
  if (r == Ok && !closed) r = ErrWrite;
  // A new file whose write failed is deleted.
  if (r != Ok) std::remove(path.c_str());
  return r;
}

Result WriteTiffTag(ByteFile& f, int32_t page, int32_t tag, int32_t value) {
  const TagKind kind = KindOf(tag);
  if (kind == TagKind::Refused) return ErrTag;
  // A rational is stored as value/1 and must be positive; a short must fit 16 bits.
  if (kind == TagKind::Rational && value <= 0) return ErrTag;
  if (kind == TagKind::Short && (value < 0 || value > 65535)) return ErrTag;
  Structure s;
  Result r = LoadStructure(f, s);
  if (r != Ok) return r;
  // Pages count from 1 here.
  if (page < 1 || size_t(page) > s.ifds.size()) return ErrNoPage;
  const IfdRef& ifd = s.ifds[size_t(page) - 1];
  const Order& o = s.order;
  std::vector<Entry> entries;
  std::vector<uint8_t> raw;
  r = ReadEntries(f, o, ifd, entries, &raw);
  if (r != Ok) return r;

  // The new 12-byte entry; a rational value goes to the end of the file.
  uint8_t entry[12] = {};
  o.Put16(entry, uint16_t(tag));
  o.Put32(entry + 4, 1);
  uint64_t end = EvenEnd(f);
  if (kind == TagKind::Rational) {
    uint8_t rat[8];
    o.Put32(rat, uint32_t(value));
    o.Put32(rat + 4, 1);
    if (end + 8 > UINT32_MAX) return ErrTooLarge;
    // When the even end lies past the file's end, a pad byte fills the gap first.
    if (end > f.Size()) {
      const uint8_t pad = 0;
      if (!f.WriteAt(f.Size(), &pad, 1)) return ErrWrite;
    }
    if (!f.WriteAt(end, rat, 8)) return ErrWrite;
    o.Put16(entry + 2, kRational);
    o.Put32(entry + 8, uint32_t(end));
    // The rational's 8 bytes move end forward, so a new directory lands after them.
    end += 8;
  } else if (kind == TagKind::Short) {
    o.Put16(entry + 2, kShort);
    o.Put16(entry + 8, uint16_t(value));
  } else {
    o.Put16(entry + 2, kLong);
    o.Put32(entry + 8, uint32_t(value));
  }

  // An existing entry with this tag is overwritten in place by the new 12 bytes, whatever its old
  // type.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].tag != tag) continue;
    if (!f.Flush() || !f.WriteAt(uint64_t(ifd.offset) + 2 + 12 * i, entry, 12) || !f.Flush())
      return ErrWrite;
    return Ok;
  }
  // No such entry yet: a copy of the directory with the entry added goes to
  // the end of the file, then the pointer to the directory is moved to it.
  if (ifd.count == 0xFFFF) return ErrTooLarge;
  size_t at = 0;
  while (at < entries.size() && entries[at].tag < uint16_t(tag)) ++at;
  std::vector<uint8_t> dir(2);
  o.Put16(dir.data(), uint16_t(ifd.count + 1));
  // The old entries are copied byte for byte, so their out-of-line offsets still point at their
  // values.
  dir.insert(dir.end(), raw.begin(), raw.begin() + at * 12);
  dir.insert(dir.end(), entry, entry + 12);
  dir.insert(dir.end(), raw.begin() + at * 12, raw.end());
  uint8_t next[4];
  // The copy keeps the old next pointer, so the rest of the chain is unchanged.
  o.Put32(next, ifd.next);
  dir.insert(dir.end(), next, next + 4);
  if (end + dir.size() > UINT32_MAX) return ErrTooLarge;
  if (end > f.Size()) {
    const uint8_t pad = 0;
    if (!f.WriteAt(f.Size(), &pad, 1)) return ErrWrite;
  }
  if (!f.WriteAt(end, dir.data(), dir.size())) return ErrWrite;
  uint8_t link[4];
  o.Put32(link, uint32_t(end));
  // Rewriting the pointer that led to the old directory switches to the copy; the old directory
  // stays in the file with nothing pointing to it.
  if (!f.Flush() || !f.WriteAt(ifd.link, link, 4) || !f.Flush()) return ErrWrite;
  return Ok;
}

Result WriteTiffTag(const std::string& path, int32_t page, int32_t tag, int32_t value) {
  std::unique_ptr<DiskFile> f = DiskFile::Open(path, DiskFile::Mode::Update);
  // A file that opens only for reading is a write error; one that does not open at all is an open
  // error.
  if (!f) return DiskFile::Open(path, DiskFile::Mode::Read) ? ErrWrite : ErrOpen;
  Result r = WriteTiffTag(*f, page, tag, value);
  const bool closed = f->Close();
  // A failed close turns success into ErrWrite.
  return r == Ok && !closed ? ErrWrite : r;
}

Result ReadTiffPageInfo(ByteFile& f, int page, TiffPageInfo& info) {
  info = TiffPageInfo{};
  Structure s;
  Result r = LoadStructure(f, s);
  if (r != Ok) return r;
  // Pages count from 0 here.
  if (page < 0 || size_t(page) >= s.ifds.size()) return ErrNoPage;
  std::vector<Entry> entries;
  r = ReadEntries(f, s.order, s.ifds[size_t(page)], entries);
  if (r != Ok) return r;
  const Order& o = s.order;
  // These defaults stand when the compression, bits-per-sample or samples-per-pixel tags are
  // absent.
  uint64_t width = 0, height = 0, compression = 1, bps = 1, spp = 1;
  const Entry* e;
  if (!(e = FindTag(entries, 256)) || !EntryValue(f, o, *e, 0, width)) return ErrCorrupt;
  if (!(e = FindTag(entries, 257)) || !EntryValue(f, o, *e, 0, height)) return ErrCorrupt;
  if ((e = FindTag(entries, 259)) && !EntryValue(f, o, *e, 0, compression)) return ErrCorrupt;
  if ((e = FindTag(entries, 258)) && !EntryValue(f, o, *e, 0, bps)) return ErrCorrupt;
  if ((e = FindTag(entries, 277)) && !EntryValue(f, o, *e, 0, spp)) return ErrCorrupt;
  // A product of bits and samples above 255 is refused.
  if (width == 0 || height == 0 || bps == 0 || spp == 0 || bps * spp > 255) return ErrCorrupt;
  double xres = 0;
  // A resolution counts only if it is positive and below 1e9. Unit 3 means per centimetre, so
  // 118.11 becomes 300 dpi.
  if ((e = FindTag(entries, 282)) && EntryRational(f, o, *e, xres) && xres > 0 && xres < 1e9) {
    uint64_t unit = 2;
    const Entry* u = FindTag(entries, 296);
    // An unreadable unit entry leaves the default of 2.
    if (u) EntryValue(f, o, *u, 0, unit);
    if (unit == 3) xres *= 2.54;
    info.xdpi = uint32_t(std::lround(xres));
  }
  info.width = uint32_t(width);
  info.height = uint32_t(height);
  info.compression = int(compression);
  info.pageCount = int(s.ifds.size());
  info.bitsPerPixel = int(bps * spp);
  return Ok;
}

Result ReadTiffPageInfo(const std::string& path, int page, TiffPageInfo& info) {
  // info is cleared even when the file cannot be opened.
  info = TiffPageInfo{};
  std::unique_ptr<DiskFile> f = DiskFile::Open(path, DiskFile::Mode::Read);
  if (!f) return ErrOpen;
  return ReadTiffPageInfo(*f, page, info);
}

}  // namespace imagelib
