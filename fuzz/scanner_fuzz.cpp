// Fuzz target of the scanner library's readers of what a data source hands
// over. The first byte picks one: 0 a packed DIB (layout, palette,
// inversion), 1 a capability container of any type (values, single value,
// the report's range rule).
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "scanner/capability_report.h"
#include "scanner/capability_values.h"
#include "scanner/dib_layout.h"

namespace {

struct NullSink : tolk::ProfileSink {
  void Write(const char*, const char*, const std::string&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t which = data[0] % 2;
  // A copy of exactly the remaining bytes, so any read past it is caught.
  std::vector<uint8_t> block(data + 1, data + size);
  uint8_t* p = block.empty() ? nullptr : block.data();
  if (which == 0) {
    tolk::DibLayout d;
    std::string why;
    if (tolk::ParseDib(p, block.size(), d, why)) {
      (void)tolk::PagePalette(p, d, true);
      tolk::InvertPixels(p, d);
    }
    return 0;
  }
  if (block.size() < 2) return 0;
  const uint16_t conType = static_cast<uint16_t>(3 + block[0] % 5);
  const uint16_t cap = tolk::kReportedCapabilities[block[1] % 13];
  const uint8_t* c = block.size() > 2 ? p + 2 : nullptr;
  const size_t n = block.size() - 2;
  const tolk::TCapabilityValues v = tolk::ReadContainer(conType, c, n);
  (void)tolk::ReadSingleValue(conType, c, n, tolk::ValueKind::Current);
  (void)tolk::ReadSingleValue(conType, c, n, tolk::ValueKind::Default);
  NullSink sink;
  tolk::RangeProbe probe;
  probe.acceptsMax = [](int32_t) { return true; };
  probe.readDefault = [&v]() -> std::optional<float> { return v.values[0]; };
  tolk::WriteCapabilitySection(sink, cap, v, probe);
  return 0;
}
