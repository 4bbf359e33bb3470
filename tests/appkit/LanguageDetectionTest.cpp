// Runs alone in its process: the system language is detected once per process.

#include "appkit/Translation.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

using namespace quorvane::appkit;

TEST (LanguageDetection, ReadsTheSystemLanguageWithoutChangingTheProcessLocale)
{
    ::unsetenv ("LANGUAGE");
    ::unsetenv ("LC_ALL");
    ::unsetenv ("LC_MESSAGES");
    ::setenv ("LANG", "de_AT.UTF-8", 1);
    ASSERT_NE (std::setlocale (LC_ALL, "C"), nullptr);

    EXPECT_EQ (currentLanguage(), "de");
    EXPECT_EQ (translate ("Close"), juce::String::fromUTF8 ("Schließen"));

    EXPECT_EQ (std::string (std::setlocale (LC_ALL, nullptr)), "C");
    EXPECT_EQ (std::string (std::localeconv()->decimal_point), ".");

    // Fixed for the life of the process.
    ::setenv ("LANG", "fr_FR.UTF-8", 1);
    EXPECT_EQ (currentLanguage(), "de");
}
