// libFuzzer target for the virtual scanner's inputs from outside: BMP page
// files and the containers an application hands to MSG_SET. The first byte
// picks which; the rest is the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "outside/virtualscanner/bmp_page.h"
#include "outside/virtualscanner/capabilities.h"
#include "outside/virtualscanner/page_render.h"
#include "scanner/twain.h"

using namespace vscan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t which = data[0];
  ++data;
  --size;
  if (which % 2 == 0) {
    RgbImage image;
    std::string error;
    if (DecodeBmp(data, size, image, error)) {
      if (image.pixels.size() != static_cast<size_t>(image.width) * image.height) abort();
      PageSettings settings;
      settings.right = 0.3;
      settings.bottom = 0.3;
      settings.xdpi = settings.ydpi = 75;
      settings.pixelType = which / 2 % 3;
      if (!RenderDib(ImagePage(image, 0.5, 0.5), settings)) abort();
    } else if (error.empty()) {
      abort();
    }
    return 0;
  }
  if (size < 3) return 0;
  static const uint16_t kCaps[] = {twain::CAP_XFERCOUNT,  twain::ICAP_PIXELTYPE, twain::ICAP_UNITS,
                                   twain::ICAP_BRIGHTNESS, twain::ICAP_XRESOLUTION, twain::ICAP_BITDEPTH,
                                   twain::CAP_FEEDERENABLED};
  DeviceConfig device;
  device.feeder = true;
  CapabilitySet caps(device, [](const std::string&, const std::string&) { return std::nullopt; });
  const uint16_t cap = kCaps[data[0] % (sizeof kCaps / sizeof kCaps[0])];
  const uint16_t conType = twain::TWON_ARRAY + data[1] % 4;
  const CapAnswer a = caps.Handle(twain::MSG_SET, cap, conType, data + 2, size - 2);
  if (a.rc == twain::TWRC_SUCCESS) {
    // Whatever was accepted reads back.
    if (caps.Handle(twain::MSG_GET, cap, 0, nullptr, 0).rc != twain::TWRC_SUCCESS) abort();
  }
  return 0;
}
