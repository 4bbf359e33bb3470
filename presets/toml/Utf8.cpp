/*
 * Classifies a sequence by its lead byte, which fixes the length and sometimes narrows the range
 * of the second byte, then checks the remaining bytes. The whole-text check steps from one
 * sequence to the next and stops at the first zero length.
 */
#include "presets/toml/Utf8.h"

namespace reverb::toml
{

size_t utf8SequenceLength (const char* p, size_t available)
{
    if (available == 0)
        return 0;
    const auto b0 = static_cast<unsigned char> (p[0]);
    if (b0 < 0x80)
        return 1;
    size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    // C0 and C1 are left out because they could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF)
    {
        length = 2;
    }
    else if (b0 >= 0xE0 && b0 <= 0xEF)
    {
        length = 3;
        if (b0 == 0xE0)
            lo = 0xA0; // overlong
        else if (b0 == 0xED)
            hi = 0x9F; // surrogates
    }
    else if (b0 >= 0xF0 && b0 <= 0xF4)
    {
        length = 4;
        if (b0 == 0xF0)
            lo = 0x90; // overlong
        else if (b0 == 0xF4)
            hi = 0x8F; // above U+10FFFF
    }
    else
    {
        return 0;
    }
    // Must come before the later bytes are read, as p need not be terminated.
    if (available < length)
        return 0;
    const auto b1 = static_cast<unsigned char> (p[1]);
    if (b1 < lo || b1 > hi)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (! isContinuationByte (static_cast<unsigned char> (p[i])))
            return 0;
    return length;
}

bool isWellFormedUtf8 (std::string_view text)
{
    size_t i = 0;
    while (i < text.size())
    {
        const size_t n = utf8SequenceLength (text.data() + i, text.size() - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

} // namespace reverb::toml
