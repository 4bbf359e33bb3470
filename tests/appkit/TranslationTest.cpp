/*
 * Checks the translation table and the functions that read it. The table tests compare each row
 * with the English message list by position, so adding, removing or moving a message means
 * changing that list and every translated row together. The later tests cover lookup with its
 * fallback to English, filling of placeholders, and how a language code is derived from the
 * system's locale variables. Tests that need a certain language force it through a process-wide
 * override for the length of a scope.
 */
#include "appkit/Translation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace quorvane::appkit;

namespace
{
// The messages the badge and the panel pass through translate(), in order.
std::vector<std::string> englishMessages()
{
    // Position matters: entry i is compared with pair i of each row, and failures report it as
    // message i + 1.
    return {
        "{product} {version} ({format}). Click for updates",
        "Check for updates",
        "Automatically, once a day",
        stockSourceNote,
        stockSourceDetail,
        "Asks {site} for the latest release.",
        "The request goes to {site}, the maker's site, which sees your IP address and this product's name and "
        "version. Nothing else is sent, and the versions are compared here on your machine.",
        "Like the app?",
        "Close",
        "Copy build stamp",
        "copied",
        "Checking for updates",
        "Could not check (offline?)",
        "Up to date",
        "Update available: v{version}, download",
        "Latest release: v{version}, download",
        "Download",
    };
}

// Every "{name}" of a text, in order.
std::vector<std::string> placeholders (const std::string& text)
{
    std::vector<std::string> names;
    for (auto open = text.find ('{'); open != std::string::npos; open = text.find ('{', open + 1))
    {
        // Without a closing brace here no later opening brace can have one either, so the scan
        // ends.
        const auto close = text.find ('}', open);
        if (close == std::string::npos)
            break;
        names.push_back (text.substr (open, close - open + 1));
    }
    // Sorted because a translation may move its placeholders about in the sentence. Repeats are
    // kept, so using one twice instead of once still shows as a difference.
    std::sort (names.begin(), names.end());
    return names;
}

// Forces a language until the end of the scope. The destructor clears the override instead of
// restoring an earlier value, so scopes must follow one another and not nest.
struct LanguageScope
{
    explicit LanguageScope (const char* code) { languageOverride() = code; }
    ~LanguageScope() { languageOverride() = {}; }
};

TEST (TranslationTable, HoldsTheLanguagesInOrder)
{
    std::vector<std::string> codes;
    for (const auto& row : translationTable())
        codes.push_back (row.code);
    EXPECT_EQ (codes,
               (std::vector<std::string> { "en", "de", "uk", "ru", "cs", "es", "fr", "it", "pl", "pt", "ro", "tr" }));
    // English comes first and has no pairs, since the messages themselves are the English text.
    // Code that indexes pairs has to pass over this row.
    EXPECT_EQ (translationTable().front().count, 0u);
}

TEST (TranslationTable, EveryLanguageHasEveryMessageInOrderWithItsPlaceholders)
{
    const auto english = englishMessages();
    for (const auto& row : translationTable())
    {
        if (std::strcmp (row.code, "en") == 0)
            continue;
        SCOPED_TRACE (row.code);
        // Has to stop the test: the loop below indexes the English list by the row's count and
        // would run past its end if the row were longer.
        ASSERT_EQ (row.count, english.size());

        for (std::size_t i = 0; i < row.count; ++i)
        {
            const std::string key = row.pairs[i].english;
            const std::string text = row.pairs[i].translated;
            EXPECT_EQ (key, english[i]) << "message " << i + 1;
            // A renamed or lost placeholder would never be filled in and would show its braces to
            // the user.
            EXPECT_EQ (placeholders (text), placeholders (key)) << text;
            EXPECT_FALSE (text.empty());
            EXPECT_NE (text, key) << "message " << i + 1 << " is not translated";
            EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (text.c_str(), (int)text.size())) << text;
        }
    }
}

TEST (TranslationTable, NoTwoLanguagesShareATranslation)
{
    // A row pasted from another language would pass every other check.
    const auto& table = translationTable();
    for (std::size_t i = 0; i < englishMessages().size(); ++i)
    {
        // One map per message, from translated text to the first language that used it.
        std::map<std::string, std::string> seen;
        for (const auto& row : table)
        {
            // The count is tested first because the English row has no pair to read.
            if (row.count == 0 || std::strcmp (row.pairs[i].translated, "copiado") == 0)
                continue; // Spanish and Portuguese really agree on this one
            // emplace leaves an existing entry alone, so on a clash it->second still names the
            // earlier language for the failure text.
            const auto [it, fresh] = seen.emplace (row.pairs[i].translated, row.code);
            EXPECT_TRUE (fresh) << row.code << " and " << it->second << " share message " << i + 1;
        }
    }
}

TEST (TranslationTable, GermanRowMatchesTheReferenceWording)
{
    const LanguageScope german ("de");
    // Holds 15 of the 17 messages; the two stock source texts are not compared word for word here.
    const std::pair<const char*, const char*> expected[] = {
        { "{product} {version} ({format}). Click for updates", "{product} {version} ({format}). Klicken für Updates" },
        { "Check for updates", "Nach Updates suchen" },
        { "Automatically, once a day", "Automatisch, einmal am Tag" },
        { "Asks {site} for the latest release.", "Fragt {site} nach der neuesten Version." },
        { "The request goes to {site}, the maker's site, which sees your IP address and this product's name and "
          "version. Nothing else is sent, and the versions are compared here on your machine.",
          "Die Anfrage geht an {site}, die Website des Herstellers; sie sieht Ihre IP-Adresse sowie Namen und "
          "Version dieses Produkts. Sonst wird nichts gesendet, und die Versionen werden hier auf Ihrem Rechner "
          "verglichen." },
        { "Like the app?", "Gefällt Ihnen die App?" },
        { "Close", "Schließen" },
        { "Copy build stamp", "Build-Stempel kopieren" },
        { "copied", "kopiert" },
        { "Checking for updates", "Suche nach Updates" },
        { "Could not check (offline?)", "Prüfung fehlgeschlagen (offline?)" },
        { "Up to date", "Aktuell" },
        { "Update available: v{version}, download", "Update verfügbar: v{version}, herunterladen" },
        { "Latest release: v{version}, download", "Neueste Version: v{version}, herunterladen" },
        { "Download", "Herunterladen" },
    };
    for (const auto& [english, translated] : expected)
        EXPECT_EQ (translate (english), juce::String::fromUTF8 (translated)) << english;
}

TEST (Translate, MatchesWholeTextsOnlyAndFallsBackToEnglish)
{
    {
        const LanguageScope german ("de");
        EXPECT_EQ (translate ("Close"), juce::String::fromUTF8 ("Schließen"));
        // A trailing space or another letter case is enough to miss the table, and the text then
        // comes back unchanged.
        EXPECT_EQ (translate ("Close "), "Close ");
        EXPECT_EQ (translate ("close"), "close");
        EXPECT_EQ (translate ("Feed the Tarnwick"), "Feed the Tarnwick");
        // The cast gives the null pointer a type, so the const char* overload is chosen; null
        // yields an empty text.
        EXPECT_EQ (translate (static_cast<const char*> (nullptr)), "");
        EXPECT_EQ (quorvane::appkit::translate (juce::String ("Download")), "Herunterladen");
    }
    {
        const LanguageScope english ("en");
        for (const auto& text : englishMessages())
            EXPECT_EQ (translate (text.c_str()), juce::String::fromUTF8 (text.c_str()));
    }
    {
        const LanguageScope unknown ("xx"); // the override is taken as it is
        EXPECT_EQ (currentLanguage(), "xx");
        EXPECT_EQ (translate ("Close"), "Close");
    }
    {
        // The override is not lowercased, so "DE" finds no row, although languageCodeFrom turns
        // the tag " DE " into "de".
        const LanguageScope notNormalised ("DE");
        EXPECT_EQ (translate ("Close"), "Close");
    }
}

TEST (Translate, IfDefaultTranslatesOnlyTheUnchangedDefault)
{
    const LanguageScope french ("fr");
    EXPECT_EQ (translateIfDefault (stockSourceNote, stockSourceNote), translate (stockSourceNote));
    // Guards the check above, which would also pass if both calls had simply fallen back to
    // English.
    EXPECT_NE (translateIfDefault (stockSourceNote, stockSourceNote), juce::String (stockSourceNote));
    // A text that differs from the default was written for the product, so it is kept as it is
    // even in French.
    EXPECT_EQ (translateIfDefault ("Our own note", stockSourceNote), "Our own note");
}

TEST (Substitute, FillsKnownPlaceholdersAndKeepsTheRest)
{
    const juce::String download = "Update available: v{version}, download";
    // The rules the cases pin down: an unknown name such as {verison} keeps its braces, an opening
    // brace without a closing one is plain text, names are case-sensitive, an empty name is
    // allowed, and the last of two values for one name wins. In "{{a}}" the outer braces are plain
    // text and the inner {a} is filled, giving "{x}".
    const struct
    {
        juce::String text;
        Substitutions values;
        juce::String expected;
    } cases[] = {
        { download, { { "version", "1.2.3" } }, "Update available: v1.2.3, download" },
        { download, {}, download },
        { "Update available: v{verison}, download",
          { { "version", "1.2.3" } },
          "Update available: v{verison}, download" },
        { "a { b", { { " b", "x" } }, "a { b" },
        { "lone {", { { "", "x" } }, "lone {" },
        { "{}", { { "", "empty" } }, "empty" },
        { "{a}{b}{a}", { { "a", "1" }, { "b", "2" } }, "121" },
        { "{a}", { { "a", "first" }, { "a", "last" } }, "last" },
        { "{a}", { { "a", "{b}" }, { "b", "no" } }, "{b}" }, // values are not scanned
        { "{{a}}", { { "a", "x" } }, "{x}" },
        { "{A}", { { "a", "x" } }, "{A}" },
        { juce::String::fromUTF8 ("Mise à jour : v{version}"),
          { { "version", "2.0.0" } },
          juce::String::fromUTF8 ("Mise à jour : v2.0.0") },
    };
    for (const auto& c : cases)
        EXPECT_EQ (substitute (c.text, c.values), c.expected) << c.text;
}

TEST (Substitute, FillsTranslatedTemplates)
{
    const LanguageScope german ("de");
    // Translation comes before filling: the table matches whole templates, so a text that already
    // held 0.2.0 would find no row.
    EXPECT_EQ (substitute (translate ("Update available: v{version}, download"), { { "version", "0.2.0" } }),
               juce::String::fromUTF8 ("Update verfügbar: v0.2.0, herunterladen"));
}

TEST (Language, CodeComesFromTheTagsLanguagePart)
{
    // The part before the first "-" or "_" is trimmed and lowercased, then has to be a code in the
    // table. "deu" and "zh" are not, and "-de" has nothing before its dash, so they give "en".
    const struct
    {
        const char* tag;
        const char* code;
    } cases[] = {
        { "de-AT", "de" }, { "de_DE", "de" }, { "pt-BR", "pt" }, { "zh-CN", "en" }, { "", "en" },
        { " DE ", "de" },  { "uk_UA", "uk" }, { "tr", "tr" },    { "en-GB", "en" }, { "ro-RO", "ro" },
        { "de-", "de" },   { "-de", "en" },   { "deu", "en" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (languageCodeFrom (c.tag), c.code) << c.tag;
}

TEST (Language, SystemTagFollowsTheLocaleVariables)
{
    using Env = std::map<std::string, std::string>;
    // LC_ALL outranks LC_MESSAGES, which outranks LANG; an encoding after "." or a modifier after
    // "@" is cut off. The first entry of LANGUAGE then replaces the result, "it:en" giving "it",
    // except when the locale is C or POSIX, which yields an empty tag whatever LANGUAGE says.
    const struct
    {
        Env env;
        const char* tag;
    } cases[] = {
        { {}, "" },
        { { { "LANG", "de_AT.UTF-8" } }, "de_AT" },
        { { { "LANG", "fr_FR@euro" } }, "fr_FR" },
        { { { "LANG", "en_US.UTF-8" }, { "LC_MESSAGES", "cs_CZ.UTF-8" } }, "cs_CZ" },
        { { { "LANG", "en_US.UTF-8" }, { "LC_MESSAGES", "cs_CZ.UTF-8" }, { "LC_ALL", "pl_PL.UTF-8" } }, "pl_PL" },
        { { { "LANG", "en_US.UTF-8" }, { "LANGUAGE", "it:en" } }, "it" },
        { { { "LANG", "C.UTF-8" }, { "LANGUAGE", "it:en" } }, "" },
        { { { "LC_ALL", "POSIX" }, { "LANG", "de_DE.UTF-8" } }, "" },
        { { { "LANG", "C" } }, "" },
        { { { "LANG", "es_ES.UTF-8" }, { "LANGUAGE", "" } }, "es_ES" },
    };
    for (const auto& c : cases)
    {
        // An absent variable reads as an empty string, so unset and empty look alike to the
        // function. The last case relies on that: an empty LANGUAGE leaves LANG in charge.
        const auto lookup = [&c] (const char* name) {
            const auto it = c.env.find (name);
            return it != c.env.end() ? juce::String (it->second) : juce::String();
        };
        EXPECT_EQ (systemLanguageTag (lookup), c.tag);
    }
}
} // namespace
