#include "plugin/VisibleText.h"

#include <algorithm>
#include <iterator>

namespace reverb
{
namespace
{
struct Range
{
    juce::juce_wchar first, last;
};

// In ascending order, none overlapping.
constexpr Range invisible[] = {
    { 0x0000, 0x0020 }, { 0x007F, 0x00A0 },   { 0x00AD, 0x00AD },   { 0x0300, 0x036F },   { 0x0483, 0x0489 },
    { 0x0591, 0x05BD }, { 0x05BF, 0x05BF },   { 0x05C1, 0x05C2 },   { 0x05C4, 0x05C5 },   { 0x05C7, 0x05C7 },
    { 0x0610, 0x061A }, { 0x061C, 0x061C },   { 0x064B, 0x065F },   { 0x0670, 0x0670 },   { 0x06D6, 0x06DC },
    { 0x06DF, 0x06E4 }, { 0x06E7, 0x06E8 },   { 0x06EA, 0x06ED },   { 0x115F, 0x1160 },   { 0x1680, 0x1680 },
    { 0x17B4, 0x17B5 }, { 0x180B, 0x180F },   { 0x1AB0, 0x1AFF },   { 0x1DC0, 0x1DFF },   { 0x2000, 0x200F },
    { 0x2028, 0x202F }, { 0x205F, 0x206F },   { 0x20D0, 0x20FF },   { 0x2800, 0x2800 },   { 0x3000, 0x3000 },
    { 0x3164, 0x3164 }, { 0xFE00, 0xFE0F },   { 0xFE20, 0xFE2F },   { 0xFEFF, 0xFEFF },   { 0xFFA0, 0xFFA0 },
    { 0xFFF0, 0xFFF8 }, { 0x1BCA0, 0x1BCA3 }, { 0x1D173, 0x1D17A }, { 0xE0000, 0xE0FFF },
};

bool isInvisible (juce::juce_wchar c)
{
    const auto* after = std::upper_bound (std::begin (invisible), std::end (invisible), c,
                                          [] (juce::juce_wchar value, const Range& r) { return value < r.first; });
    return after != std::begin (invisible) && c <= std::prev (after)->last;
}
} // namespace

bool hasVisibleCharacter (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (! isInvisible (p.getAndAdvance()))
            return true;
    return false;
}
} // namespace reverb
