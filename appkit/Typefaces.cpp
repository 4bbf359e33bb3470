/*
 * Turns font bytes held in memory into JUCE typefaces and sized fonts. The bytes first go through
 * a trial load in FreeType, and an empty typeface stands for failure all the way up to fontOf,
 * which then takes the default sans-serif font instead.
 */
#include "appkit/Typefaces.h"

#include "LookData.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace reverb::ui
{
namespace
{
// The framework dereferences a face that FreeType refused: data it cannot
// read must never reach it.
bool freeTypeReads (const void* data, size_t size)
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    // The order of the terms matters: face is looked into only after the load has returned 0.
    // Fonts with no family name or with bitmaps alone are refused too.
    const bool ok =
        FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), static_cast<FT_Long> (size), 0, &face) == 0 &&
        face->family_name != nullptr && (face->face_flags & FT_FACE_FLAG_SCALABLE) != 0;
    // The face must go before its library, which frees the faces it still owns.
    if (face != nullptr)
        FT_Done_Face (face);
    FT_Done_FreeType (library);
    return ok;
}

// A face that fails to build stays empty for the rest of the run.
juce::Typeface::Ptr build (const char* data, int size)
{
    return size > 0 ? typefaceFromData (data, static_cast<size_t> (size)) : nullptr;
}

juce::Font fontOf (juce::Typeface::Ptr face, float height, const char* fallbackStyle)
{
    if (face == nullptr)
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), fallbackStyle, height);
    return juce::Font (face).withHeight (height);
}
} // namespace

juce::Typeface::Ptr typefaceFromData (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || ! freeTypeReads (data, size))
        return {};
    return juce::Typeface::createSystemTypefaceFor (data, size);
}

juce::Typeface::Ptr textTypeface()
{
    // C++ runs this initialiser once, even when several threads make the first call together.
    static const juce::Typeface::Ptr face = build (LookData::TextFace_ttf, LookData::TextFace_ttfSize);
    return face;
}

juce::Typeface::Ptr displayTypeface()
{
    static const juce::Typeface::Ptr face = build (LookData::DisplayFace_ttf, LookData::DisplayFace_ttfSize);
    return face;
}

juce::Font textFont (float height) { return fontOf (textTypeface(), height, "Regular"); }

juce::Font displayFont (float height) { return fontOf (displayTypeface(), height, "Bold"); }

} // namespace reverb::ui
