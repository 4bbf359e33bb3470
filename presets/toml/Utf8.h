#pragma once
// Hand-written UTF-8 check: rejects overlong forms, surrogates, code points
// above U+10FFFF and sequences cut off by the end of the text.

#include <cstddef>
#include <string_view>

namespace reverb::toml
{

// Length (1-4) of the well-formed sequence at p, or 0 when it is ill-formed.
size_t utf8SequenceLength (const char* p, size_t available);

bool isWellFormedUtf8 (std::string_view text);

inline bool isContinuationByte (unsigned char b) { return (b & 0xC0) == 0x80; }

} // namespace reverb::toml
