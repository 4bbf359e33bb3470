/*
 * Turns version texts and a numeric build time into table rows, then lays these out either as
 * pixel columns or as padded plain text. rowsFor() starts each row from parseDescription() and
 * lets explicit Config values replace what was parsed. measure() and copyLines() both read the
 * rows through cell(), which alone fixes the order of the columns.
 */
#include "appkit/BuildStamp.h"

#include "appkit/Version.h"

#include <cstdlib>

namespace quorvane::appkit
{
namespace
{
// The two bounds admit exactly the numbers of 14 digits: four for the year and two for each field
// from month to second.
constexpr std::int64_t smallestStamp = 10'000'000'000'000;
constexpr std::int64_t largestStamp = 99'999'999'999'999;

bool isHexDigit (juce::juce_wchar c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The commit of a describe-style word: the last "-g" followed by hex digits
// up to the next "-" or the end. An earlier "-g" may start any word
// ("-gamma"), so the last well-formed one counts.
juce::String hashOf (const juce::String& word)
{
    // Searches backwards and cuts the word before each rejected match. In "1.2-gab12-gamma" the
    // last candidate stops at the "m", so the result is "gab12", with its "g" kept. A match at
    // position 0 is ignored, as no version would stand before it.
    for (int p = word.lastIndexOf ("-g"); p > 0; p = word.substring (0, p).lastIndexOf ("-g"))
    {
        int end = p + 2;
        while (end < word.length() && isHexDigit (word[end]))
            ++end;
        if (end > p + 2 && (end == word.length() || word[end] == '-'))
            return word.substring (p + 1, end);
    }
    return {};
}

// The month indexes the table, so it must already be known to lie in 1 to 12.
int daysIn (int year, int month)
{
    static const int days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

juce::String twoDigits (int v) { return juce::String (v).paddedLeft ('0', 2); }

juce::String zoneText (int offsetMinutes)
{
    juce::String zone ("UTC");
    if (offsetMinutes == 0)
        return zone;
    // Hours and minutes are split from the magnitude so that the sign appears once: 330 gives
    // "UTC+5:30" and -60 gives "UTC-1".
    const int magnitude = std::abs (offsetMinutes);
    zone << (offsetMinutes > 0 ? "+" : "-") << juce::String (magnitude / 60);
    if (magnitude % 60 != 0)
        zone << ":" << twoDigits (magnitude % 60);
    return zone;
}

juce::String fromStd (const std::string& s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); }
} // namespace

// Version, hash and the dirty mark come from the first word alone, while "(local)" may stand
// anywhere in the text. "1.4.0-3-gab12cd-dirty (local)" gives version 1.4.0, tag "local+dirty" and
// hash "gab12cd".
VersionBadge::Description VersionBadge::parseDescription (const juce::String& text)
{
    Description d;
    const auto trimmed = text.trim();
    const auto word = trimmed.upToFirstOccurrenceOf (" ", false, false);

    d.version = word.upToFirstOccurrenceOf ("-", false, false);
    if (trimmed.contains ("(local)"))
        d.tag = "local";
    if (word.endsWith ("-dirty"))
        d.tag = d.tag == "local" ? "local+dirty" : "dirty";
    d.hash = hashOf (word);
    return d;
}

juce::String VersionBadge::buildTimeText (std::int64_t t)
{
    const auto asNumber = juce::String (t);
    if (t < smallestStamp || t > largestStamp)
        return asNumber;

    // Each division drops the digits to the right of a field, and the remainder by 100 keeps its
    // two digits.
    const int year = static_cast<int> (t / 10'000'000'000);
    const int month = static_cast<int> (t / 100'000'000 % 100);
    const int day = static_cast<int> (t / 1'000'000 % 100);
    const int hour = static_cast<int> (t / 10'000 % 100);
    const int minute = static_cast<int> (t / 100 % 100);
    const int second = static_cast<int> (t % 100);
    // The month is tested before daysIn() is called, which relies on it. A number that is no real
    // calendar time is shown as plain digits.
    if (month < 1 || month > 12 || day < 1 || day > daysIn (year, month) || hour > 23 || minute > 59 || second > 59)
        return asNumber;

    // The stamp is read as UTC, which the final false selects, and the month counts from 0 here.
    // The getters below return local time.
    const juce::Time instant (year, month - 1, day, hour, minute, second, 0, false);
    // The local fields read back as if they were UTC differ from the
    // instant by the zone's offset at that instant.
    const juce::Time localAsUtc (instant.getYear(), instant.getMonth(), instant.getDayOfMonth(), instant.getHours(),
                                 instant.getMinutes(), instant.getSeconds(), 0, false);
    const auto offsetMinutes = static_cast<int> ((localAsUtc.toMilliseconds() - instant.toMilliseconds()) / 60'000);

    return juce::String (instant.getYear()) + "-" + twoDigits (instant.getMonth() + 1) + "-" +
           twoDigits (instant.getDayOfMonth()) + " " + twoDigits (instant.getHours()) + ":" +
           twoDigits (instant.getMinutes()) + " (" + zoneText (offsetMinutes) + ")";
}

// The first two notes form one part joined by a space, while the third stands alone. Empty pieces
// are dropped before joining, so no separator is doubled or left at an end.
juce::String VersionBadge::formatLine (const juce::String& format, const Config& config)
{
    const auto dot = juce::String::fromUTF8 (" \xC2\xB7 ");
    juce::StringArray notes;
    for (const auto& n : { config.formatNote1, config.formatNote2 })
        if (n.trim().isNotEmpty())
            notes.add (n.trim());

    juce::StringArray parts;
    for (const auto& p : { format.trim(), notes.joinIntoString (" "), config.formatNote3.trim() })
        if (p.isNotEmpty())
            parts.add (p);
    return parts.joinIntoString (dot);
}

//==============================================================================
namespace buildstamp
{
std::vector<Row> rowsFor (const VersionBadge::Config& config, const juce::String& currentVersion)
{
    std::vector<Row> rows;

    Row product { config.productName, VersionBadge::parseDescription (currentVersion) };
    product.shown.version = fromStd (releaseCore (currentVersion.toStdString()));
    // A dirty build replaces the whole parsed tag, even "local".
    if (config.dirty)
        product.shown.tag = "dirty";
    // The added "g" gives the hash the same form as those hashOf() finds. The hash of a build part
    // is taken as it stands.
    if (config.buildHash.isNotEmpty())
        product.shown.hash = "g" + config.buildHash;
    product.shown.time = VersionBadge::buildTimeText (config.buildTime);
    rows.push_back (product);

    if (config.coreVersion.isNotEmpty())
        rows.push_back ({ config.coreLabel.trimEnd(), VersionBadge::parseDescription (config.coreVersion) });

    for (const auto& part : config.buildParts)
    {
        Row row { part.name, VersionBadge::parseDescription (part.versionText) };
        if (part.hash.isNotEmpty())
            row.shown.hash = part.hash;
        if (part.tag.isNotEmpty())
            row.shown.tag = part.tag;
        rows.push_back (row);
    }
    return rows;
}

// Returns a reference into the row, so it must not outlive it. Any column past the hash reads as
// the time.
const juce::String& cell (const Row& row, int column)
{
    switch (column)
    {
        case 0: return row.name;
        case 1: return row.shown.version;
        case 2: return row.shown.tag;
        case 3: return row.shown.hash;
        default: return row.shown.time;
    }
}

Columns measure (const std::vector<Row>& rows, const juce::Font& font)
{
    Columns c;
    int x = 0;
    int right = 0;
    for (int i = 0; i < columnCount; ++i)
    {
        int widest = 0;
        for (const auto& row : rows)
            widest = juce::jmax (widest, static_cast<int> (font.getStringWidthFloat (cell (row, i))));

        const auto k = static_cast<std::size_t> (i);
        c.width[k] = widest >= 1 ? widest + 10 : 0;
        // A column without text hands its position on to the next and adds no gap. Texts of 50,
        // 30, 0 and 40 pixels get widths 60, 40, 0 and 50 and start at 0, 74, 128 and 128.
        if (i > 0)
            x = c.width[k - 1] > 0 ? c.x[k - 1] + c.width[k - 1] + 14 : c.x[k - 1];
        c.x[k] = x;
        if (c.width[k] > 0)
            right = c.x[k] + c.width[k];
    }
    // Ends at the last column with text, so no trailing gap is counted.
    c.tableWidth = right;
    return c;
}

juce::StringArray copyLines (const std::vector<Row>& rows)
{
    // Lengths are in characters, so the columns line up in a fixed-width font.
    std::array<int, columnCount> longest {};
    for (const auto& row : rows)
        for (int i = 0; i < columnCount; ++i)
            longest[static_cast<std::size_t> (i)] =
                juce::jmax (longest[static_cast<std::size_t> (i)], cell (row, i).length());

    juce::StringArray lines;
    for (const auto& row : rows)
    {
        juce::String line;
        for (int i = 0; i < columnCount - 1; ++i)
        {
            const int n = longest[static_cast<std::size_t> (i)];
            // Name and version always take their room; an empty tag or
            // hash column takes none.
            if (i < 2 || n > 0)
                line << cell (row, i).paddedRight (' ', n + 2);
        }
        line << cell (row, columnCount - 1);
        // Without a time, the padding of the columns before it would trail at the end of the line.
        lines.add (line.trimEnd());
    }
    return lines;
}
} // namespace buildstamp

} // namespace quorvane::appkit
