/*
 * Finds translated texts by their English wording and works out which language to use. translate
 * asks currentLanguage for a code, which is the override or else the language detected from the
 * environment, then searches that language's row for the English text. With no row or no matching
 * pair, the English text itself comes back. Placeholders are filled by substitute after the
 * lookup, since a filled text would no longer match its key.
 */
#include "appkit/Translation.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace quorvane::appkit
{
namespace
{
const TranslationRow* rowFor (const juce::String& code)
{
    for (const auto& row : translationTable())
        if (code == row.code)
            return &row;
    return nullptr;
}

juce::String environmentValue (const char* name)
{
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

juce::String detectedLanguage()
{
    // The framework's own lookup switches the process locale while it asks
    // (and gives display names); reading the variables leaves it alone.
    static const juce::String code = languageCodeFrom (systemLanguageTag (environmentValue));
    return code;
}
} // namespace

juce::String translate (const char* english)
{
    if (english == nullptr)
        english = "";

    // The language is read on each call, so a changed override counts from the next lookup; texts
    // already handed out stay as they are.
    const auto* row = rowFor (currentLanguage());
    if (row == nullptr)
        return juce::String::fromUTF8 (english);

    for (std::size_t i = 0; i < row->count; ++i)
        if (std::strcmp (row->pairs[i].english, english) == 0)
            return juce::String::fromUTF8 (row->pairs[i].translated);

    return juce::String::fromUTF8 (english);
}

juce::String translate (const juce::String& english) { return translate (english.toRawUTF8()); }

juce::String translateIfDefault (const juce::String& text, const char* englishDefault)
{
    const char* fallback = englishDefault != nullptr ? englishDefault : "";
    return std::strcmp (text.toRawUTF8(), fallback) == 0 ? translate (fallback) : text;
}

juce::String substitute (const juce::String& templateText, const Substitutions& values)
{
    // The scan works on UTF-8 bytes. That is sound because a brace is ASCII and cannot occur
    // inside a multi-byte character.
    const std::string t = templateText.toStdString();
    std::string out;
    out.reserve (t.size());

    for (std::size_t i = 0; i < t.size();)
    {
        if (t[i] == '{')
        {
            const auto closing = t.find ('}', i + 1);
            if (closing != std::string::npos)
            {
                const std::string name = t.substr (i + 1, closing - i - 1);
                const std::pair<juce::String, juce::String>* found = nullptr;
                for (const auto& entry : values)
                    if (entry.first.toStdString() == name)
                        found = &entry; // the last entry of a name counts

                if (found != nullptr)
                {
                    out += found->second.toStdString();
                    // The scan goes on after the placeholder in the template, so braces inside an
                    // inserted value are not expanded again.
                    i = closing + 1;
                    continue;
                }
            }
        }
        // After an unknown name only the "{" is copied and the scan resumes right behind it: with
        // version 2, "{a{version}" becomes "{a2".
        out += t[i++];
    }
    return juce::String::fromUTF8 (out.data(), static_cast<int> (out.size()));
}

juce::String& languageOverride()
{
    static juce::String code;
    return code;
}

juce::String currentLanguage()
{
    // The override is used as it stands, without languageCodeFrom: "de" finds a row, while "de-AT"
    // finds none and gives English.
    const auto& forced = languageOverride();
    return forced.isNotEmpty() ? forced : detectedLanguage();
}

juce::String languageCodeFrom (const juce::String& languageTag)
{
    const auto code = languageTag.trim()
                          .upToFirstOccurrenceOf ("-", false, false)
                          .upToFirstOccurrenceOf ("_", false, false)
                          .toLowerCase();
    return code.isNotEmpty() && rowFor (code) != nullptr ? code : juce::String ("en");
}

juce::String systemLanguageTag (const std::function<juce::String (const char*)>& lookup)
{
    // The locale that governs messages: the first of these that is set.
    juce::String locale;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        locale = lookup (name).trim();
        if (locale.isNotEmpty())
            break;
    }

    // An empty tag makes languageCodeFrom answer "en", so a C locale means English even when
    // LANGUAGE is set.
    if (locale.isEmpty() || locale == "C" || locale == "POSIX" || locale.startsWith ("C."))
        return {};

    // As in gettext, LANGUAGE (a colon-separated priority list) overrides the
    // locale's language unless the locale is C.
    const auto preferred = lookup ("LANGUAGE").upToFirstOccurrenceOf (":", false, false).trim();
    const auto tag = preferred.isNotEmpty() ? preferred : locale;
    return tag.upToFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf ("@", false, false);
}

} // namespace quorvane::appkit
