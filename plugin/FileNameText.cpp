#include "plugin/FileNameText.h"

#include "presets/toml/Utf8.h"

#include <string>

namespace reverb
{
juce::String fileNameText (std::string_view bytes)
{
    static constexpr char replacement[] = "\xEF\xBF\xBD";
    std::string text;
    text.reserve (bytes.size());
    for (size_t i = 0; i < bytes.size();)
    {
        const auto length = toml::utf8SequenceLength (bytes.data() + i, bytes.size() - i);
        if (length == 0 || bytes[i] == '\0')
        {
            text += replacement;
            ++i;
        }
        else
        {
            text.append (bytes.data() + i, length);
            i += length;
        }
    }
    return juce::String::fromUTF8 (text.data(), (int)text.size());
}

bool isWellFormedName (std::string_view bytes)
{
    return bytes.find ('\0') == std::string_view::npos && toml::isWellFormedUtf8 (bytes);
}
} // namespace reverb
