#pragma once

#include <juce_core/juce_core.h>

#include <string_view>

namespace reverb
{
/** Names from the file system are bytes, not always UTF-8. The framework's
    text takes ill-formed bytes as they come and then reads past the end of
    the sequence they seem to start (its text editor, its iterators), so
    every name that is shown or edited is decoded here, once, when it is
    read from the disk. */

/** The name as text: well-formed UTF-8 as it is, each byte that starts no
    well-formed sequence as U+FFFD. */
juce::String fileNameText (std::string_view bytes);

/** True when the bytes are well-formed UTF-8, so that a framework path may
    hold them as they are. */
bool isWellFormedName (std::string_view bytes);

/** The character that stands for an ill-formed byte. */
constexpr juce::juce_wchar replacementCharacter = 0xFFFD;

} // namespace reverb
