#pragma once

#include <cstdint>

namespace reverb::toml
{

// Caller-chosen bounds shared by the reader and the writer.
struct Limits
{
    uint64_t documentBytes = 1048576; // largest text, read or written
    uint64_t stringBytes = 65536;     // largest string value after unescaping
};

// Fixed bounds of the dialect.
constexpr uint64_t maxKeyBytes = 256;
constexpr uint64_t maxKeyDepth = 16;
constexpr uint64_t maxEntries = 65536;
constexpr uint64_t maxArrayElements = 65536;
constexpr uint32_t maxFractionDigits = 9;

} // namespace reverb::toml
