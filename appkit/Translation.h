#pragma once

// Translation of the version badge's and the about panel's texts into the
// language of the user's system, with English as the fallback. Texts may
// hold named placeholders such as "{version}", filled in by substitute()
// after translation.

#include <juce_core/juce_core.h>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

namespace quorvane::appkit
{

struct TranslationPair
{
    const char* english;
    const char* translated;
};

struct TranslationRow
{
    const char* code; // two lower-case letters
    const TranslationPair* pairs;
    std::size_t count;
};

// The compiled-in table: "en" first (no pairs), then one row per language,
// each holding every message in the same order.
const std::vector<TranslationRow>& translationTable();

// The kit's stock wording of the panel's source note and its detail, shown
// when the checker has no product id.
extern const char* const stockSourceNote;
extern const char* const stockSourceDetail;

using Substitutions = std::vector<std::pair<juce::String, juce::String>>;

// The text in the current language; a text the table lacks comes back as it is.
// Call it qualified: argument lookup also finds the framework's own translate().
juce::String translate (const char* english);
juce::String translate (const juce::String& english);

// translate (englishDefault) when text is that default, else text unchanged.
juce::String translateIfDefault (const juce::String& text, const char* englishDefault);

// Fills "{name}" placeholders; unknown names stay in the text as written.
juce::String substitute (const juce::String& templateText, const Substitutions& values);

// The override when set, else the system's language detected once per process.
juce::String currentLanguage();
juce::String& languageOverride();

// The table's code for a language tag such as "de-AT" or "pt_BR"; "en" when
// the table has no such language.
juce::String languageCodeFrom (const juce::String& languageTag);

// The user's message language from POSIX locale variables, read through
// `lookup` (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), without touching the
// process locale: "de_AT" for LANG=de_AT.UTF-8; empty for the C locale.
juce::String systemLanguageTag (const std::function<juce::String (const char* name)>& lookup);

} // namespace quorvane::appkit
