#pragma once

// The compiled-in identity of the product, shared by the brand mark, the
// update checker and the version badge.

#include <cstdint>
#include <string_view>

namespace quorvane::appkit
{

struct ProductRecord
{
    std::string_view makerName;
    std::string_view productName;
    std::string_view productId;
    std::string_view productPage; // the product's web page
    std::string_view releaseId;   // the product's id at the update service
    std::string_view sourceId;    // sent by the update checker; "from" of the support link
    std::uint32_t accentColour = 0xFF9778FF;
};

// The maker's web site; the update service answers on its host.
inline constexpr std::string_view makerSiteUrl = "https://tarnwick.com";

inline constexpr ProductRecord reverbProduct { "Tarnwick", "Reverb", "reverb",  "https://tarnwick.com/quorvane/reverb",
                                               "reverb",   "reverb", 0xFF9778FF };

} // namespace quorvane::appkit
