#pragma once

// Where this build comes from, as the build's configuration found it: the
// checkout's commit, whether its tracked files had changes, and the time.

#include <cstdint>

namespace reverb
{
struct BuildOrigin
{
    const char* hash;  // 7 hex digits; empty when the sources were no checkout
    bool dirty;        // tracked files differed from that commit
    std::int64_t time; // YYYYMMDDhhmmss in UTC (SOURCE_DATE_EPOCH when it was set)
};

// The definition is generated at configure time (cmake/BuildStamp.cmake).
extern const BuildOrigin buildOrigin;
} // namespace reverb
