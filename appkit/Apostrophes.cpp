/*
 * Works byte by byte, which suits UTF-8 because 0x27 never occurs inside a multi-byte character.
 */
#include "appkit/Apostrophes.h"

namespace reverb::ui
{

std::string curlyApostrophes (std::string_view text)
{
    std::string out;
    out.reserve (text.size());
    for (const char c : text)
    {
        if (c == '\'')
            out += "\xE2\x80\x99";
        else
            out += c;
    }
    return out;
}

} // namespace reverb::ui
