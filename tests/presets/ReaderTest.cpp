/*
 * Feeds texts to the TOML reader and checks either the kind and place of the error or the document
 * that results. Good documents are largely checked through the writer, whose canonical text shows
 * structure and values at once, while flags and positions are read from the tables directly.
 * describe turns a result into one line such as "DuplicateKey at 2:1", so a failing case shows
 * what the reader said. repeat, dotted and headerChain build texts that sit on a limit or just
 * past it. Lines and columns start at 1.
 */
#include "presets/toml/Reader.h"
#include "presets/toml/Writer.h"

#include <gtest/gtest.h>

using namespace reverb::toml;

namespace
{

const Limits presetLimits { 1048576, 65536 };

std::string repeat (const std::string& s, size_t n)
{
    std::string out;
    // Some texts repeat a piece 65,536 times; reserving once avoids growing the string again and
    // again.
    out.reserve (s.size() * n);
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// dotted (3) gives "a.a.a". Key number n starts at column 2n - 1, which is where the depth cases
// get their columns: the 17th key is at 33. keys must be at least 1, as 0 also gives "a".
std::string dotted (size_t keys)
{
    std::string s = "a";
    for (size_t i = 1; i < keys; ++i)
        s += ".a";
    return s;
}

// The canonical text of tables nested `levels` deep under the key a.
std::string headerChain (size_t levels)
{
    std::string s;
    // Headers after the first are preceded by a blank line, as the writer does it: two levels give
    // "[a]\n\n[a.a]\n".
    for (size_t i = 1; i <= levels; ++i)
        s += (i > 1 ? "\n[" : "[") + dotted (i) + "]\n";
    return s;
}

struct BadCase
{
    std::string text;
    ParseErrorKind kind;
    uint32_t line;
    uint32_t column;
    // Defaults to the normal limits, so only cases that need a tiny limit to reach an error name
    // their own.
    Limits limits = presetLimits;
};

std::string describe (const ParseResult& r)
{
    if (r.ok())
        return "accepted";
    return std::string (parseErrorWord (r.error.kind)) + " at " + std::to_string (r.error.line) + ":" +
           std::to_string (r.error.column);
}

} // namespace

TEST (Reader, KnownBadTexts)
{
    using K = ParseErrorKind;
    // Sizes one past a limit explain the long columns. In the ArrayLimit case the first element is
    // at column 6 and each "1," takes two, so element 65,537 starts at 6 + 131072. Depth adds up
    // across a header and a dotted key: 10 + 7 keys make 17, one more than allowed. For
    // CanonicalLimit the text has 9 characters, but its written form "[a]\n\n[a.b]\nc = 1\n" has
    // 17, over the limit of 12. The Bom text is split because the a after \xBF would be read as
    // another hex digit.
    const BadCase cases[] = {
        { "a = 1\nb = 2\n", K::DocumentLimit, 2, 5, Limits { 10, 65536 } },
        { "a.b.c = 1", K::CanonicalLimit, 1, 10, Limits { 12, 65536 } },
        { "\xEF\xBB\xBF"
          "a = 1",
          K::Bom, 1, 1 },
        { "a = \"\xC3\x28\"", K::InvalidUtf8, 1, 6 },
        { "a = 1 # \xE0\x80\xAF overlong", K::InvalidUtf8, 1, 9 },
        { "a = \"\xED\xA0\x80\"", K::InvalidUtf8, 1, 6 },
        { "a = \"\xF4\x90\x80\x80\"", K::InvalidUtf8, 1, 6 },
        { "a = \"\xE2\x82", K::InvalidUtf8, 1, 6 },
        { "a = 1\nb = \x01", K::InvalidControl, 2, 5 },
        { "a = \"x\x7F\"", K::InvalidControl, 1, 7 },
        { "a = 1\r\nb = 2\rc = [", K::BareCarriageReturn, 2, 6 },
        { "a = 1\nb = 2 x\r", K::TrailingCharacters, 2, 7 }, // the syntax error comes first
        { "= 1", K::ExpectedKey, 1, 1 },
        { "'a' = 1", K::ExpectedKey, 1, 1 },
        { "a = {b = 1,}", K::ExpectedKey, 1, 12 },
        { "a. = 1", K::ExpectedKey, 1, 4 },
        { std::string (257, 'k') + " = 1", K::KeyLimit, 1, 257 },
        { "\"" + std::string (257, 'k') + "\" = 1", K::KeyLimit, 1, 258 },
        { dotted (17) + " = 1", K::DepthLimit, 1, 33 },
        { "[" + dotted (10) + "]\n" + dotted (7) + " = 1", K::DepthLimit, 2, 13 },
        { "a = {" + repeat ("b = {", 15) + "c = 1", K::DepthLimit, 1, 6 + 5 * 15 },
        { "a b = 1", K::ExpectedEquals, 1, 3 },
        { "a", K::ExpectedEquals, 1, 2 },
        { "a =\n", K::ExpectedValue, 1, 4 },
        { "a = # no", K::ExpectedValue, 1, 5 },
        { "a = [1,,2]", K::ExpectedValue, 1, 8 },
        { "a = 'x'", K::UnsupportedValue, 1, 5 },
        { "a = '''x'''", K::UnsupportedValue, 1, 5 },
        { "a = [[1]]", K::UnsupportedValue, 1, 6 },
        { "a = inf", K::UnsupportedValue, 1, 5 },
        { "a = _1", K::UnsupportedValue, 1, 5 },
        { "a = \"abc\nb = 1", K::UnterminatedString, 1, 9 },
        { "a = \"abc", K::UnterminatedString, 1, 9 },
        { "a = \"\"\"abc\n", K::UnterminatedString, 2, 1 },
        { "a = '''\nabc''", K::UnterminatedString, 2, 6 },
        { "a = \"\\", K::UnterminatedString, 1, 7 },
        { "a = \"abcd\"", K::StringLimit, 1, 9, Limits { 1048576, 3 } },
        { "a = \"\"\"\nab\ncd\"\"\"", K::StringLimit, 3, 1, Limits { 1048576, 3 } },
        { "a = \"\\q\"", K::InvalidEscape, 1, 7 },
        { "a = \"\"\"\nx\\  y\n\"\"\"", K::InvalidEscape, 2, 3 },
        { "a = \"x\\ \"", K::InvalidEscape, 1, 8 },
        { "a = \"\\uD800\"", K::InvalidUnicodeEscape, 1, 6 },
        { "a = \"\\U00110000\"", K::InvalidUnicodeEscape, 1, 6 },
        { "a = \"\\u12\"", K::InvalidUnicodeEscape, 1, 10 },
        { "a = \"\\u12G4\"", K::InvalidUnicodeEscape, 1, 10 },
        { "a = 1e5", K::InvalidNumber, 1, 5 },
        { "a = 1.", K::InvalidNumber, 1, 5 },
        { "a = .5", K::UnsupportedValue, 1, 5 },
        { "a = 01", K::InvalidNumber, 1, 5 },
        { "a = 0_0", K::InvalidNumber, 1, 5 },
        { "a = +", K::InvalidNumber, 1, 5 },
        { "a = -", K::InvalidNumber, 1, 5 },
        { "a = +_1", K::InvalidNumber, 1, 5 },
        { "a = 1__2", K::InvalidNumber, 1, 5 },
        { "a = 1_", K::InvalidNumber, 1, 5 },
        { "a = 1._5", K::InvalidNumber, 1, 5 },
        { "a = 1_.5", K::InvalidNumber, 1, 5 },
        { "a = 0x1F", K::InvalidNumber, 1, 5 },
        { "a = 1979-05-27", K::InvalidNumber, 1, 5 },
        { "a = truex", K::InvalidNumber, 1, 5 },
        { "a = tru", K::InvalidNumber, 1, 5 },
        { "a = 9223372036854775808", K::IntegerRange, 1, 5 },
        { "a = -9223372036854775809", K::IntegerRange, 1, 5 },
        { "a = 99999999999999999999999", K::IntegerRange, 1, 5 },
        { "a = 0.1234567890", K::DecimalScale, 1, 16 },
        { "a = 9007199254740.993", K::DecimalRange, 1, 5 },
        { "a = -900719925474099.3", K::DecimalRange, 1, 5 },
        { "a = [1 2]", K::ExpectedArraySeparator, 1, 8 },
        { "a = [1,\n2", K::UnterminatedArray, 2, 2 },
        { "a = [", K::UnterminatedArray, 1, 6 },
        { "a = [1, 2.0]", K::MixedArray, 1, 9 },
        { "a = [\"x\", true]", K::MixedArray, 1, 11 },
        { "a = [{}, 1]", K::MixedArray, 1, 10 },
        { "a = [1, {}]", K::MixedArray, 1, 9 },
        { "a = [" + repeat ("1,", 65536) + "1]", K::ArrayLimit, 1, 5 + 2 * 65536 + 1 },
        { repeat ("[[t]]\n", 65536), K::EntryLimit, 65536, 3 },
        { "[a\nb = 1", K::ExpectedHeaderEnd, 1, 3 },
        { "[[a]\n", K::ExpectedHeaderEnd, 1, 5 },
        { "[[a] ]\n", K::ExpectedHeaderEnd, 1, 5 },
        { "a = 1 b", K::TrailingCharacters, 1, 7 },
        { "[a] x", K::TrailingCharacters, 1, 5 },
        { "a = \"x\" \"y\"", K::TrailingCharacters, 1, 9 },
        { "a = 1\na = 2", K::DuplicateKey, 2, 1 },
        { "a = {b = 1, b = 2}", K::DuplicateKey, 1, 13 },
        { "[t]\nx = 1\n[t]", K::RedefinedTable, 3, 2 },
        { "a.b = 1\n[a]", K::RedefinedTable, 2, 2 },
        { "[a]\nb = 1\n[x]\n[a.c]\n[a]", K::RedefinedTable, 5, 2 },
        { "[a.b]\n[a]\nb.c = 1", K::RedefinedTable, 3, 1 },
        { "a = 1\n[a]", K::TableValueConflict, 2, 2 },
        { "a.b = 1\na = 2", K::TableValueConflict, 2, 1 },
        { "a = {b = 1}\na.c = 2", K::TableValueConflict, 2, 1 },
        { "a = {b = 1}\n[a]", K::TableValueConflict, 2, 2 },
        { "a = {b = 1}\n[a.c]", K::TableValueConflict, 2, 2 },
        { "[t]\n[[t]]", K::TableValueConflict, 2, 3 },
        { "t = 1\n[[t]]", K::TableValueConflict, 2, 3 },
        { "[[t]]\n[t]", K::TableValueConflict, 2, 2 },
        { "a = [{x = 1}]\n[[a]]", K::TableValueConflict, 2, 3 },
        { "a = []\n[a.b]", K::TableValueConflict, 2, 2 },
        { "a = [" + repeat ("{},", 65535) + "{}]", K::EntryLimit, 1, 1 },
        { repeat ("[[t]]\n", 65535) + "x = 1", K::EntryLimit, 65536, 1 },
        { "a = {b = 1\n}", K::UnterminatedInlineTable, 1, 11 },
        { "a = {b = 1 # c\n}", K::UnterminatedInlineTable, 1, 12 },
        { "a = {b\n= 1}", K::UnterminatedInlineTable, 1, 7 },
        { "a = {b =\n1}", K::UnterminatedInlineTable, 1, 9 },
        { "a = {", K::UnterminatedInlineTable, 1, 6 },
        { "a = {b = 1 c = 2}", K::ExpectedInlineTableSeparator, 1, 12 },
    };
    // One flag per error kind, indexed by the enum's value, so the kinds must run from 0 to
    // parseErrorKindCount - 1.
    bool seen[parseErrorKindCount] = {};
    for (const BadCase& c : cases)
    {
        const ParseResult r = parse (c.text, 0, c.limits);
        // Has to match the format of describe, which the comparison relies on.
        const std::string expected =
            std::string (parseErrorWord (c.kind)) + " at " + std::to_string (c.line) + ":" + std::to_string (c.column);
        // The text is cut to 60 bytes in the message, as some cases are hundreds of kilobytes
        // long.
        EXPECT_EQ (describe (r), expected) << "text: " << c.text.substr (0, 60);
        seen[static_cast<int> (c.kind)] = true;
    }
    // A kind added to the reader fails here until a case above produces it.
    for (int k = 0; k < parseErrorKindCount; ++k)
        EXPECT_TRUE (seen[k]) << "no case for " << parseErrorWord (static_cast<ParseErrorKind> (k));
}

TEST (Reader, DocumentLimitAtOneMebibyte)
{
    // As a bare key this text would also break the key limit at column 257. DocumentLimit is
    // expected instead, so the size is checked before any syntax, and the position is the first
    // byte too many.
    const std::string text (1048577, 'a');
    const ParseResult r = parse (text, 0, presetLimits);
    EXPECT_EQ (describe (r), "DocumentLimit at 1:1048577");
    // Exactly at the limit, and valid because it is one long comment.
    EXPECT_EQ (describe (parse (std::string (1048576, '#'), 0, presetLimits)), "accepted");
}

TEST (Reader, ColumnsCountCodePoints)
{
    // é (2 bytes) and 😀 (4 bytes) each take one column.
    EXPECT_EQ (describe (parse ("s = \"e\" x", 0, presetLimits)), "TrailingCharacters at 1:9");
    EXPECT_EQ (describe (parse ("s = \"\xC3\xA9\" x", 0, presetLimits)), "TrailingCharacters at 1:9");
    // Counting bytes would give column 14 here, since the two characters take 6 bytes.
    EXPECT_EQ (describe (parse ("s = \"\xF0\x9F\x98\x80\xC3\xA9\" x", 0, presetLimits)), "TrailingCharacters at 1:10");
    // A tab is one column too; it does not advance to a tab stop.
    EXPECT_EQ (describe (parse ("s = \"\t\" x", 0, presetLimits)), "TrailingCharacters at 1:9");
}

TEST (Reader, KnownGoodTextsAndTheirCanonicalForm)
{
    struct GoodCase
    {
        std::string text;
        std::string canonical;
    };
    // The canonical form keeps the meaning and drops the layout. A table's plain values come
    // before its subtables, dotted keys become headers, and comments, "\r\n" and digit underscores
    // disappear. Decimals keep their scale, so +1.50 becomes 1.50, and -0.0 keeps its sign while
    // the integer -0 becomes 0. Strings with a line break use the """ form, and literal strings
    // stay literal. Inline tables stay inline, and an array of them gets one per line.
    const GoodCase cases[] = {
        { "", "" },
        { "# only a comment\n\n   \t\n# another", "" },
        { "a = 1\r\nb = \"x\"  # trailing comment\r\n", "a = 1\nb = \"x\"\n" },
        { "  a = true\n\tb=false", "a = true\nb = false\n" },
        { "[a.b]\nx = 1\n[a]\ny = 2", "[a]\ny = 2\n\n[a.b]\nx = 1\n" },
        { "[[t]]\nx = 1\n[[t]]\nx = 2", "[[t]]\nx = 1\n\n[[t]]\nx = 2\n" },
        { "[[t]]\n[t.sub]\nx = 1", "[[t]]\n\n[t.sub]\nx = 1\n" },
        { "[ a . \"b c\" ]\n", "[a]\n\n[a.\"b c\"]\n" },
        { "a.b = 1\na.c = 2\nd = 3", "d = 3\n\n[a]\nb = 1\nc = 2\n" },
        { "[x]\na.b = 1\n[x.a.c]\n", "[x]\n\n[x.a]\nb = 1\n\n[x.a.c]\n" },
        { "a = [1, 2,]", "a = [1, 2]\n" },
        { "a = [ # comment\n  \"x\",\n\n  \"y\" # more\n]", "a = [\"x\", \"y\"]\n" },
        { "a = []", "a = []\n" },
        { "a = [{x = 1}, {y = {z = 2}}]", "a = [\n    { x = 1 },\n    { y = { z = 2 } },\n]\n" },
        { "a = {b.c = 1, d = []}", "a = { b = { c = 1 }, d = [] }\n" },
        { "a = {}", "a = {}\n" },
        { "i = +1_000\nj = -0\nk = -9223372036854775808\nl = 0", "i = 1000\nj = 0\nk = -9223372036854775808\nl = 0\n" },
        { "a = -0.0\nb = +1.50\nc = 9007199254740.992\nd = 0.000_000_001\ne = 1_0.0_1",
          "a = -0.0\nb = 1.50\nc = 9007199254740.992\nd = 0.000000001\ne = 10.01\n" },
        { "s = \"\\u00E9\\U0010FFFF\\b\\t\\n\\f\\r\\\"\\\\\"", "s = \"\"\"\n"
                                                               "\xC3\xA9\xF4\x8F\xBF\xBF"
                                                               "\\b\t\n\\f\\r\"\\\\"
                                                               "\"\"\"\n" },
        { "s = \"\"\"\nab\"\"\"\"\"", "s = \"ab\\\"\\\"\"\n" },
        { "s = \"\"\"\nab\"\"\"\"", "s = \"ab\\\"\"\n" },
        { "s = \"\"\"a\r\nb\\\n   \n  c\"\"\"", "s = \"\"\"\na\nbc\"\"\"\n" },
        { "s = '''\nC:\\path\\n'''", "s = '''\nC:\\path\\n'''\n" },
        { "s = '''\r\nit''s''''", "s = '''\nit''s''''\n" },
        { "\"\" = 1\n\"a\\u0000b\" = 2", "\"\" = 1\n\"a\\u0000b\" = 2\n" },
        { "\"" + std::string (256, 'k') + "\" = 1", std::string (256, 'k') + " = 1\n" },
        { std::string (256, 'k') + " = 1", std::string (256, 'k') + " = 1\n" },
        { dotted (16) + " = 1", headerChain (15) + "a = 1\n" },
    };
    for (const GoodCase& c : cases)
    {
        const ParseResult r = parse (c.text, 0, presetLimits);
        // Dereferencing the document below is only valid after success, hence the assertion.
        ASSERT_TRUE (r.ok()) << describe (r) << " for " << c.text;
        EXPECT_EQ (write (*r.document, presetLimits), c.canonical) << "text: " << c.text;
    }
}

TEST (Reader, ScalarValuesAndFlags)
{
    const ParseResult r = parse ("z = -0.0\n"
                                 "n = -0\n"
                                 "m = -9223372036854775808\n"
                                 "d = 1.50\n"
                                 "l = '''\nx\\y'''\n"
                                 "e = \"\\u00E9\"\n",
                                 0, presetLimits);
    ASSERT_TRUE (r.ok()) << describe (r);
    const Table& t = *r.document;
    // A decimal is an integer mantissa and a count of decimals. A mantissa of 0 cannot hold a
    // minus sign, so -0.0 needs the separate flag.
    const Decimal z = t.get ("z")->asDecimal();
    EXPECT_EQ (z.mantissa, 0);
    EXPECT_EQ (z.scale, 1);
    EXPECT_TRUE (z.negativeZero);
    EXPECT_EQ (t.get ("n")->asInteger(), 0);
    // This number has no positive counterpart in 64 bits, so the digits cannot be read into a
    // positive int64_t and negated afterwards.
    EXPECT_EQ (t.get ("m")->asInteger(), INT64_MIN);
    // 1.50 is 150 with scale 2; the trailing zero is kept and not reduced to 15 with scale 1.
    EXPECT_EQ (t.get ("d")->asDecimal().mantissa, 150);
    EXPECT_EQ (t.get ("d")->asDecimal().scale, 2);
    EXPECT_EQ (t.get ("l")->asString(), "x\\y");
    // The string's content does not show how it was written. The writer needs this flag to give a
    // ''' string back in the same form.
    EXPECT_TRUE (t.get ("l")->literal);
    EXPECT_EQ (t.get ("e")->asString(), "\xC3\xA9");
    EXPECT_FALSE (t.get ("e")->literal);
}

TEST (Reader, PositionsOfTablesKeysAndValues)
{
    // The 7 is an arbitrary source number that must reappear in the positions. The last line comes
    // after [low_cut], so b belongs to that table and not to the root.
    const ParseResult ok = parse ("name = \"x\"\n\n[low_cut]\n  hz = 250.0\nb.c = { d = 1 }\n", 7, presetLimits);
    ASSERT_TRUE (ok.ok()) << describe (ok);
    const Table& root = *ok.document;
    EXPECT_EQ (root.position.line, 1u);
    EXPECT_EQ (root.position.column, 1u);
    EXPECT_EQ (root.position.source, 7u);
    // No header or key creates the root table, so it counts as Implicit and starts at 1:1.
    EXPECT_EQ (root.origin, TableOrigin::Implicit);
    const Entry& name = root.entries[0];
    EXPECT_EQ (name.keyPosition.column, 1u);
    EXPECT_EQ (name.value.position.column, 8u);
    EXPECT_EQ (name.value.position.source, 7u);
    const Entry& section = root.entries[1];
    EXPECT_EQ (section.keyPosition.line, 3u);
    // For a section the key starts after the bracket, at column 2, while its value, the table,
    // starts at the bracket itself.
    EXPECT_EQ (section.keyPosition.column, 2u);
    EXPECT_EQ (section.value.position.line, 3u);
    EXPECT_EQ (section.value.position.column, 1u);
    const Table& lowCut = section.value.asTable();
    EXPECT_EQ (lowCut.origin, TableOrigin::Header);
    EXPECT_EQ (lowCut.position.column, 1u);
    // Indentation counts: two blanks put hz at column 3 and its value at column 8.
    EXPECT_EQ (lowCut.entries[0].keyPosition.column, 3u);
    EXPECT_EQ (lowCut.entries[0].value.position.column, 8u);
    const Table& b = lowCut.get ("b")->asTable();
    EXPECT_EQ (b.origin, TableOrigin::Dotted);
    EXPECT_EQ (b.position.line, 5u);
    // A table made by a dotted key has no text of its own, so it takes the position of the key
    // part that created it.
    EXPECT_EQ (b.position.column, 1u);
    const Value& c = *b.get ("c");
    EXPECT_TRUE (c.asTable().isInline);
    // An inline table starts at its opening brace, the 7th character of "b.c = {".
    EXPECT_EQ (c.position.column, 7u);
    EXPECT_EQ (b.entries[0].keyPosition.column, 3u);
}

TEST (Reader, LongestAcceptedShapes)
{
    // The limits themselves are accepted: 65,536 array elements, 65,536 entries.
    EXPECT_EQ (describe (parse ("a = [" + repeat ("1,", 65535) + "1]", 0, presetLimits)), "accepted");
    // The key t is an entry as well, so 65,535 elements make 65,536 entries. One more header is
    // the EntryLimit case above.
    EXPECT_EQ (describe (parse (repeat ("[[t]]\n", 65535), 0, presetLimits)), "accepted");
    EXPECT_EQ (describe (parse ("s = \"" + std::string (65536, 'x') + "\"", 0, presetLimits)), "accepted");
    // The text starts at column 6, so character 65,537, the first one too many, is at 6 + 65536 =
    // 65542.
    EXPECT_EQ (describe (parse ("s = \"" + std::string (65537, 'x') + "\"", 0, presetLimits)),
               "StringLimit at 1:65542");
}
