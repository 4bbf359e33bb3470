/*
 * Runs tables of texts through the version helpers and compares each answer with a fixed one. The
 * helpers differ in how much they forgive: parsing makes numbers of almost anything, the validity
 * check wants three parts but allows a "v", and the strict check accepts only the bare form.
 * Comparison needs a valid candidate, while the display helpers also take texts that are no
 * version.
 */
#include "appkit/Version.h"

#include <gtest/gtest.h>

#include <string>

using namespace quorvane::appkit;

namespace
{
// One "v" or "V" and leading zeros are allowed, but there must be exactly three parts of one to
// six digits, with no spaces or suffix.
TEST (Version, ValidityFollowsTheThreePartForm)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        { "v1.2.3", true },
        { "V10.0.0", true },
        { "1.2.3", true },
        { "01.2.3", true },
        { "999999.999999.999999", true },
        { "1.2", false },
        { "1..2.3", false },
        { ".1.2.3", false },
        { "1.2.3.", false },
        { "1.2.3-dev", false },
        { "1234567.0.0", false },
        { "1.2.3.4", false },
        { "v", false },
        { "", false },
        { "vv1.2.3", false },
        { " 1.2.3", false },
        { "1.2.x", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isValidVersion (c.text), c.valid) << c.text;
}

// Missing parts become 0, and a suffix or fourth part is dropped. A part of seven digits voids the
// whole version: "1.2.1234567" gives 0.0.0, not 1.2.0.
TEST (Version, ParsingIsLenient)
{
    const struct
    {
        const char* text;
        std::string formatted;
    } cases[] = {
        { "v0.1.4", "0.1.4" },      { "1.2", "1.2.0" },         { "1.2.3.4", "1.2.3" },
        { "1.2.3-rc1", "1.2.3" },   { "x", "0.0.0" },           { "", "0.0.0" },
        { "V7", "7.0.0" },          { "1234567.1.1", "0.0.0" }, { "1.2.1234567", "0.0.0" },
        { "000012.3.4", "12.3.4" }, { "1..5", "1.0.5" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatVersion (c.text), c.formatted) << c.text;

    const auto v = parseVersion ("v999999.2.3");
    EXPECT_EQ (v.major, 999999u);
    EXPECT_EQ (v.minor, 2u);
    EXPECT_EQ (v.patch, 3u);
}

// The candidate must be valid, so "0.2" loses although it parses as 0.2.0. An invalid current text
// ranks below real releases: "v0.1.4-dev" is outdated by 0.1.4 itself.
TEST (Version, NewerComparesNumbers)
{
    const struct
    {
        const char* current;
        const char* candidate;
        bool newer;
    } cases[] = {
        { "v0.1.4", "0.1.10", true }, // numeric, not text order
        { "v0.1.4", "0.2.0", true },     { "v0.1.4", "0.1.4", false },
        { "v0.1.4", "0.1.3", false },    { "v0.9.9", "1.0.0", true },
        { "v1.0.0", "0.99.99", false },  { "dev", "0.0.1", true }, // a current text that is no version
        { "", "0.0.1", true },           { "v0.1.4", "0.0.0", false },
        { "dev", "0.0.0", false },       { "v0.1.4", "", false },
        { "v0.1.4", "0.2", false },      { "v0.1.4", "v0.2.0", true },    // the "v" form is a valid version here
        { "v0.1.4-dev", "0.2.0", true }, { "v0.1.4-dev", "0.1.4", true }, // a suffixed current text is not valid
    };
    for (const auto& c : cases)
        EXPECT_EQ (isNewerVersion (c.current, c.candidate), c.newer) << c.current << " -> " << c.candidate;
}

// A stamp ends in "+" unless the text is a plain version, and it is cut at the first hyphen:
// "nightly-5" becomes "vnightly+".
TEST (Version, DisplayForms)
{
    const struct
    {
        const char* text;
        const char* withV;
        const char* core;
        const char* stamp;
    } cases[] = {
        { "1.2.3", "v1.2.3", "v1.2.3", "v1.2.3" },
        { "V1.2.3", "v1.2.3", "v1.2.3", "v1.2.3" },
        { "  v0.1.4 ", "v0.1.4", "v0.1.4", "v0.1.4" },
        { "v0.1.4-dev", "v0.1.4-dev", "v0.1.4", "v0.1.4+" },
        { "v0.1.4-3-gabc1234-dirty", "v0.1.4-3-gabc1234-dirty", "v0.1.4", "v0.1.4+" },
        { "v0.1.4+build5", "v0.1.4+build5", "v0.1.4", "v0.1.4+build5+" },
        { "dev", "dev", "dev", "vdev+" },
        { "nightly-5", "nightly-5", "nightly-5", "vnightly+" },
        { "", "", "", "v0.0.0+" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (withV (c.text), c.withV) << c.text;
        EXPECT_EQ (releaseCore (c.text), c.core) << c.text;
        EXPECT_EQ (stampVersion (c.text), c.stamp) << c.text;
    }
}
} // namespace

// Unlike isValidVersion, this refuses a "v", leading zeros and 0.0.0.
TEST (Version, StrictFormIsTheServicesOwn)
{
    const struct
    {
        const char* text;
        bool strict;
    } cases[] = {
        { "0.2.0", true },     { "10.20.300", true }, { "999999.0.1", true },   { "v0.2.0", false },
        { "0.0.0", false },    { "01.2.0", false },   { "0.2", false },         { "0.2.0.1", false },
        { "0.2.0-rc", false }, { "0.2.0 ", false },   { "1234567.0.0", false }, { "", false },
        { "0..1", false },     { "a.b.c", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isStrictVersion (c.text), c.strict) << c.text;
}
