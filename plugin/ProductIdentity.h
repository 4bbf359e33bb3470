#pragma once

// Who the product is: the identity it hands to the kit's pieces that show or
// send it, and its release version, which the build sets from the project's.

#include "appkit/ProductRecord.h"

namespace reverb
{
inline constexpr quorvane::appkit::ProductRecord product {
    "Tarnwick",                             // maker name
    "Reverb",                               // product name
    "reverb",                               // product id
    "https://tarnwick.com/quorvane/reverb", // product page
    "reverb",                               // release id
    "reverb",                               // source id
    0xFF9778FF,                             // accent colour
    "https://tarnwick.com",                 // maker site
};

// The release version, e.g. "0.1.4".
extern const char versionNumber[];

// The version as the update checker compares it, e.g. "v0.1.4".
extern const char versionText[];
} // namespace reverb
