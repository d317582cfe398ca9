// The maker's addresses: the one place to change them.
#pragma once

namespace formlib {

// Default link of the copier's logo, the About box and the news banner.
inline constexpr char kMakerWebAddress[] = "http://www.orvanell.example/";
// Host of the news downloads.
inline constexpr char kMakerWebHost[] = "www.orvanell.example";

}  // namespace formlib
