/*
 * Tests a strict reader for one flat JSON object, the string and number readers beneath it, the
 * UTF-8 writer, and the cleaning of notes for display. Most checks are tables: each row names an
 * input and its expected result, and one parameterised body runs them all. Rejected input matters
 * as much as accepted input, since the reader has to refuse anything malformed, nested or
 * duplicated instead of returning a part of it. The string and number readers work on a position
 * in the input, which on success has to end just after the value they read.
 */
#include "appkit/Json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvane::appkit;

namespace
{
// Builds an object with the given number of members; 2 gives {"k0":0,"k1":1}. The keys all differ,
// so a large object can fail only through its size and not as a duplicate.
std::string objectOf (int members)
{
    std::string s = "{";
    for (int i = 0; i < members; ++i)
        s += (i > 0 ? "," : "") + std::string ("\"k") + std::to_string (i) + "\":" + std::to_string (i);
    return s + "}";
}

// The name becomes the last part of the test's name, so it has to be unique in its table and made
// of letters and digits only.
struct ObjectCase
{
    const char* name;
    std::string input;
    bool ok;
};

// GoogleTest finds this overload through the argument's type. Without it, a failing case would be
// printed as raw bytes.
void PrintTo (const ObjectCase& c, std::ostream* os) { *os << c.name; }

class FlatObject : public testing::TestWithParam<ObjectCase>
{};

TEST_P (FlatObject, AcceptsOnlyOneFlatObject)
{
    std::vector<JsonMember> members;
    EXPECT_EQ (readFlatObject (GetParam().input, members), GetParam().ok) << GetParam().input;
    // A case such as the trailing comma fails after a good member was read, so this also shows
    // that no partial result is handed out.
    if (! GetParam().ok)
    {
        EXPECT_TRUE (members.empty());
    }
}

// The limit is 32 members, tested on both sides. Keys are compared byte for byte, so "a" and "A"
// may stand together while a repeated empty key may not. Only space, tab, carriage return and line
// feed count as space, before and after the object. The trailing NUL case passes a length of 8,
// the 7 bytes of text and the NUL, because a plain literal would end before it.
INSTANTIATE_TEST_SUITE_P (
    Cases, FlatObject,
    testing::Values (
        ObjectCase { "empty", "{}", true }, ObjectCase { "emptyWithSpace", " \t\r\n{ \n} \r\n", true },
        ObjectCase { "thirtyTwoMembers", objectOf (32), true },
        ObjectCase { "thirtyThreeMembers", objectOf (33), false }, ObjectCase { "trailingComma", R"({"a":1,})", false },
        ObjectCase { "trailingSpacesAndLineFeed", "{\"a\":1}  \n", true },
        ObjectCase { "trailingOtherByte", "{\"a\":1} x", false },
        ObjectCase { "trailingSecondObject", "{\"a\":1}{}", false },
        ObjectCase { "trailingNul", std::string ("{\"a\":1}\0", 8), false },
        ObjectCase { "nestedObject", R"({"a":{}})", false }, ObjectCase { "nestedArray", R"({"a":[1]})", false },
        ObjectCase { "duplicateKey", R"({"a":1,"a":1})", false },
        ObjectCase { "duplicateEmptyKey", R"({"":1,"":2})", false },
        ObjectCase { "keysDifferingInCase", R"({"a":1,"A":2})", true }, ObjectCase { "unquotedKey", R"({a:1})", false },
        ObjectCase { "missingColon", R"({"a" 1})", false }, ObjectCase { "missingValue", R"({"a":})", false },
        ObjectCase { "inputEndsAfterColon", R"({"a":)", false }, ObjectCase { "unclosed", R"({"a":1)", false },
        ObjectCase { "literals", R"({"t":true,"f":false,"n":null})", true },
        ObjectCase { "literalGluedToNextByte", R"({"t":truex})", false },
        ObjectCase { "literalCutShort", R"({"t":tru)", false }, ObjectCase { "capitalLiteral", R"({"t":True})", false },
        ObjectCase { "notAnObject", "[]", false }, ObjectCase { "emptyInput", "", false },
        ObjectCase { "onlySpace", "   ", false }, ObjectCase { "formFeedIsNoSpace", "\f{}", false },
        ObjectCase { "rawTabInString", "{\"a\":\"x\ty\"}", false },
        ObjectCase { "rawLineFeedInString", "{\"a\":\"x\ny\"}", false },
        ObjectCase { "escapedTabAndLineFeed", R"({"a":"x\ty\nz"})", true }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// This suite is called FlatObject while the table above runs as Cases/FlatObject, so the plain and
// the parameterised tests can share the name.
TEST (FlatObject, KeepsMembersInOrderWithTheirTypesAndValues)
{
    std::vector<JsonMember> m;
    ASSERT_TRUE (readFlatObject (R"({"schema":1,"latest":"0.2.0","outdated":true,"n":null,"x":-2.5e3,"neg":-7})", m));
    // The size is asserted first because the lines below index the vector directly.
    ASSERT_EQ (m.size(), 6u);

    EXPECT_EQ (m[0].key, "schema");
    EXPECT_EQ (m[0].type, JsonType::Integer);
    EXPECT_EQ (m[0].integer, 1);
    EXPECT_EQ (m[1].key, "latest");
    EXPECT_EQ (m[1].type, JsonType::String);
    EXPECT_EQ (m[1].text, "0.2.0");
    EXPECT_EQ (m[2].key, "outdated");
    EXPECT_EQ (m[2].type, JsonType::Boolean);
    EXPECT_TRUE (m[2].flag);
    EXPECT_EQ (m[3].key, "n");
    EXPECT_EQ (m[3].type, JsonType::Null);
    EXPECT_EQ (m[4].key, "x");
    // The spelling decides the type: -2.5e3 has a whole value, -2500, but is a Number since it is
    // written with a fraction and an exponent.
    EXPECT_EQ (m[4].type, JsonType::Number);
    EXPECT_EQ (m[5].key, "neg");
    EXPECT_EQ (m[5].type, JsonType::Integer);
    EXPECT_EQ (m[5].integer, -7);
}

TEST (FlatObject, FailedReadLeavesNoMembers)
{
    // The vector starts with a member in it. On failure both this old one and the "a" read before
    // the array have to be gone.
    std::vector<JsonMember> m { JsonMember {} };
    EXPECT_FALSE (readFlatObject (R"({"a":1,"b":[2]})", m));
    EXPECT_TRUE (m.empty());
}

//==============================================================================
struct StringCase
{
    const char* name;
    std::string literal; // including the quotes
    bool ok;
    // Compared only when ok is true; failing cases leave it empty.
    std::string decoded;
};

void PrintTo (const StringCase& c, std::ostream* os) { *os << c.name; }

class JsonString : public testing::TestWithParam<StringCase>
{};

TEST_P (JsonString, DecodesStrictly)
{
    const auto& c = GetParam();
    // The extra byte shows that reading stops at the closing quote. In the unterminated case it is
    // taken as one more character of the string, and the input then ends without a quote.
    const std::string input = c.literal + "!";
    std::size_t position = 0;
    std::string out;
    ASSERT_EQ (readJsonString (input, position, out), c.ok) << c.literal;
    if (c.ok)
    {
        EXPECT_EQ (out, c.decoded);
        EXPECT_EQ (position, c.literal.size()); // just after the closing quote
    }
}

// A surrogate pair joins into one code point: D83D and DE00 give 10000 + F400 + 200 = 1F600 in
// hex, written as four bytes. Raw UTF-8 is checked as strictly as escapes. C0 AF and E0 80 AF are
// overlong forms of the slash, ED A0 80 encodes the surrogate D800, and F4 90 80 80 is 110000, one
// past the last code point. An escaped NUL is refused although JSON's grammar has it.
INSTANTIATE_TEST_SUITE_P (
    Cases, JsonString,
    testing::Values (
        StringCase { "plain", R"("abc")", true, "abc" }, StringCase { "empty", R"("")", true, "" },
        StringCase { "simpleEscapes", R"("\"\/\\\b\f\n\r\t")", true, "\"/\\\b\f\n\r\t" },
        StringCase { "unknownEscape", R"("\x")", false, "" }, StringCase { "apostropheEscape", R"("\'")", false, "" },
        StringCase { "unicodeEscapeBmp", R"("\u00e9\u20AC")", true, "\xC3\xA9\xE2\x82\xAC" },
        StringCase { "unicodeEscapeShort", R"("\u12")", false, "" },
        StringCase { "unicodeEscapeNotHex", R"("\u12g4")", false, "" },
        StringCase { "surrogatePair", R"("\uD83D\uDE00")", true, "\xF0\x9F\x98\x80" },
        StringCase { "loneHighSurrogate", R"("\uD83D")", false, "" },
        StringCase { "highSurrogateThenText", R"("\uD83Dx")", false, "" },
        StringCase { "highSurrogateThenNonLow", R"("\uD83D\u0041")", false, "" },
        StringCase { "loneLowSurrogate", R"("\uDE00")", false, "" },
        StringCase { "escapedNul", R"("\u0000")", false, "" }, StringCase { "rawControl", "\"a\x01\"", false, "" },
        StringCase { "rawDelIsFine", "\"a\x7F\"", true, "a\x7F" }, StringCase { "unterminated", R"("abc)", false, "" },
        StringCase { "backslashAtEnd", "\"abc\\", false, "" },
        StringCase { "twoByteUtf8", "\"\xC3\xA9\"", true, "\xC3\xA9" },
        StringCase { "fourByteUtf8", "\"\xF0\x9F\x98\x80\"", true, "\xF0\x9F\x98\x80" },
        StringCase { "overlongTwoByte", "\"\xC0\xAF\"", false, "" },
        StringCase { "overlongThreeByte", "\"\xE0\x80\xAF\"", false, "" },
        StringCase { "encodedSurrogate", "\"\xED\xA0\x80\"", false, "" },
        StringCase { "highestCodePoint", "\"\xF4\x8F\xBF\xBF\"", true, "\xF4\x8F\xBF\xBF" },
        StringCase { "aboveHighestCodePoint", "\"\xF4\x90\x80\x80\"", false, "" },
        StringCase { "leadF5", "\"\xF5\x80\x80\x80\"", false, "" },
        StringCase { "loneContinuation", "\"\x80\"", false, "" },
        StringCase { "cutSequence", "\"\xE2\x82\"", false, "" },
        StringCase { "badContinuation", "\"\xE2\x28\xA1\"", false, "" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (JsonString, SequenceCutByTheEndOfInputFails)
{
    // The lead byte E2 announces three bytes but the input ends after two. The table cannot show
    // this, as its body adds a byte to every literal, so here the reader has to check the
    // remaining length itself.
    const std::string input = "\"\xE2\x82";
    std::size_t position = 0;
    std::string out;
    EXPECT_FALSE (readJsonString (input, position, out));
}

//==============================================================================
struct NumberCase
{
    const char* name;
    std::string text;
    bool ok;
    // Type and value are compared only for accepted text, and the value only for integers. In the
    // other rows they are just fillers.
    JsonType type;
    std::int64_t value;
};

void PrintTo (const NumberCase& c, std::ostream* os) { *os << c.name; }

class JsonNumber : public testing::TestWithParam<NumberCase>
{};

TEST_P (JsonNumber, ReadsIntegersExactlyAndRejectsMalformed)
{
    const auto& c = GetParam();
    // The comma stands for whatever follows a number in an object. The reader has to stop in front
    // of it, so the position equals the length of the text.
    const std::string input = c.text + ",";
    std::size_t position = 0;
    // Null and 12345 are results no case expects, so a reader that succeeds without setting its
    // outputs is caught.
    JsonType type = JsonType::Null;
    std::int64_t value = 12345;
    ASSERT_EQ (readJsonNumber (input, position, type, value), c.ok) << c.text;
    if (c.ok)
    {
        EXPECT_EQ (type, c.type);
        EXPECT_EQ (position, c.text.size());
        if (c.type == JsonType::Integer)
        {
            EXPECT_EQ (value, c.value);
        }
    }
}

// Integers are accepted up to 9007199254740991, which is 2^53 - 1, the end of the range a double
// holds exactly. One more is an error and is not rounded or turned into a Number. The limit does
// not apply to text with a fraction or exponent. A number that starts well but goes on badly, such
// as "01" or "1.", fails as a whole; the reader does not settle for the part before it.
INSTANTIATE_TEST_SUITE_P (
    Cases, JsonNumber,
    testing::Values (NumberCase { "zero", "0", true, JsonType::Integer, 0 },
                     NumberCase { "negativeZero", "-0", true, JsonType::Integer, 0 },
                     NumberCase { "largestExact", "9007199254740991", true, JsonType::Integer, 9007199254740991 },
                     NumberCase { "negativeLargestExact", "-9007199254740991", true, JsonType::Integer,
                                  -9007199254740991 },
                     NumberCase { "beyondExact", "9007199254740992", false, JsonType::Integer, 0 },
                     NumberCase { "farBeyondExact", "123456789012345678901234567890", false, JsonType::Integer, 0 },
                     NumberCase { "leadingZero", "01", false, JsonType::Integer, 0 },
                     NumberCase { "bareMinus", "-", false, JsonType::Integer, 0 },
                     NumberCase { "minusThenLetter", "-a", false, JsonType::Integer, 0 },
                     NumberCase { "dotWithoutDigits", "1.", false, JsonType::Number, 0 },
                     NumberCase { "exponentWithoutDigits", "1e", false, JsonType::Number, 0 },
                     NumberCase { "exponentSignWithoutDigits", "1e+", false, JsonType::Number, 0 },
                     NumberCase { "leadingDot", ".5", false, JsonType::Number, 0 },
                     NumberCase { "fraction", "1.5", true, JsonType::Number, 0 },
                     NumberCase { "exponent", "2E+3", true, JsonType::Number, 0 },
                     NumberCase { "hugeExponent", "1e300", true, JsonType::Number, 0 },
                     NumberCase { "hugeWithFraction", "9007199254740993.5", true, JsonType::Number, 0 },
                     NumberCase { "zeroFraction", "0.25", true, JsonType::Number, 0 },
                     NumberCase { "plusSign", "+1", false, JsonType::Integer, 0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

//==============================================================================
TEST (AppendUtf8, WritesEachLengthAtItsBoundaries)
{
    // The rows sit on both sides of each change in length: 7F and 80, 7FF and 800, FFFF and 10000,
    // and then the last code point. For 80 the bits split into 00010 and 000000, which gives C2
    // 80.
    const struct
    {
        std::uint32_t cp;
        std::string bytes;
    } cases[] = {
        { 0x41, "A" },
        { 0x7F, "\x7F" },
        { 0x80, "\xC2\x80" },
        { 0x7FF, "\xDF\xBF" },
        { 0x800, "\xE0\xA0\x80" },
        { 0xFFFF, "\xEF\xBF\xBF" },
        { 0x10000, "\xF0\x90\x80\x80" },
        { 0x10FFFF, "\xF4\x8F\xBF\xBF" },
    };
    for (const auto& c : cases)
    {
        // Starting with a character shows that the function appends and keeps what is already
        // there.
        std::string out = "x";
        appendUtf8 (out, c.cp);
        EXPECT_EQ (out, "x" + c.bytes) << std::hex << c.cp;
    }
}

//==============================================================================
struct NotesCase
{
    const char* name;
    std::string input;
    std::string expected;
};

void PrintTo (const NotesCase& c, std::ostream* os) { *os << c.name; }

class Notes : public testing::TestWithParam<NotesCase>
{};

TEST_P (Notes, AreMadeSafeToShow) { EXPECT_EQ (sanitiseNotes (GetParam().input), GetParam().expected); }

// Tabs and carriage returns turn into spaces, line feeds stay, and invisible or direction-changing
// characters vanish. Only the two ends are trimmed, so "a\tb\r\nc" keeps the space before its line
// feed. Malformed UTF-8 ends the text there, and what came before is kept. The literals are split
// because a hex escape would otherwise swallow a following letter such as b. The case with a NUL
// passes its length, 6, for the same reason as above: the text would end early.
INSTANTIATE_TEST_SUITE_P (Cases, Notes,
                          testing::Values (NotesCase { "plain", "Faster start.", "Faster start." },
                                           NotesCase { "keepsInnerLineFeeds", "One\nTwo", "One\nTwo" },
                                           NotesCase { "tabAndReturnBecomeSpaces", "a\tb\r\nc", "a b \nc" },
                                           NotesCase { "dropsControls",
                                                       std::string ("a\x01\x1B"
                                                                    "b\0c",
                                                                    6),
                                                       "abc" },
                                           NotesCase { "dropsDelAndC1",
                                                       "a\x7F"
                                                       "b\xC2\x85"
                                                       "c\xC2\x9F"
                                                       "d",
                                                       "abcd" },
                                           NotesCase { "keepsNoBreakSpace",
                                                       "a\xC2\xA0"
                                                       "b",
                                                       "a\xC2\xA0"
                                                       "b" },
                                           NotesCase { "dropsZeroWidthSpace",
                                                       "a\xE2\x80\x8B"
                                                       "b",
                                                       "ab" },
                                           NotesCase { "dropsRightToLeftOverride",
                                                       "a\xE2\x80\xAE"
                                                       "b",
                                                       "ab" },
                                           NotesCase { "dropsDirectionMarks",
                                                       "\xE2\x80\x8E"
                                                       "a\xE2\x80\x8F"
                                                       "b\xD8\x9C",
                                                       "ab" },
                                           NotesCase { "dropsLineAndParagraphSeparators",
                                                       "a\xE2\x80\xA8"
                                                       "b\xE2\x80\xA9"
                                                       "c",
                                                       "abc" },
                                           NotesCase { "dropsIsolates",
                                                       "\xE2\x81\xA6"
                                                       "a\xE2\x81\xA9",
                                                       "a" },
                                           NotesCase { "dropsByteOrderMark",
                                                       "\xEF\xBB\xBF"
                                                       "a",
                                                       "a" },
                                           NotesCase { "dropsTagCharacters",
                                                       "a\xF3\xA0\x80\x81"
                                                       "b\xF3\xA0\x81\xBF",
                                                       "ab" },
                                           NotesCase { "keepsEmoji", "ok \xF0\x9F\x98\x80", "ok \xF0\x9F\x98\x80" },
                                           NotesCase { "trimsLeadingLineFeedsAndSpaces", "\n \n  Notes", "Notes" },
                                           NotesCase { "trimsTrailing", "Notes \n\n ", "Notes" },
                                           NotesCase { "trimsTabsTurnedSpaces", "\tNotes\t", "Notes" },
                                           NotesCase { "stopsAtMalformedSequence", "good \xC0\xAF bad", "good" },
                                           NotesCase { "stopsAtCutSequence", "good\xE2\x82", "good" },
                                           NotesCase { "empty", "", "" }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST (Notes, KeepTheFirstThousandCodePoints)
{
    EXPECT_EQ (sanitiseNotes (std::string (5000, 'a')), std::string (1000, 'a'));

    // Multi-byte characters count once each.
    std::string euros;
    for (int i = 0; i < 1200; ++i)
        euros += "\xE2\x82\xAC";
    // 1000 euro signs of three bytes each are 3000 bytes. A limit counted in bytes would keep only
    // a third of them and could cut one in the middle.
    EXPECT_EQ (sanitiseNotes (euros), euros.substr (0, 3000));
}

TEST (Notes, DroppedCharactersDoNotCountButSpacesDo)
{
    std::string zeroWidth;
    // 1500 dropped characters are more than the limit of 1000, so "abc" survives only if they are
    // not counted.
    for (int i = 0; i < 1500; ++i)
        zeroWidth += "\xE2\x80\x8B";
    EXPECT_EQ (sanitiseNotes (zeroWidth + "abc"), "abc");

    // 999 letters, then a tab turned space that fills the budget, then more.
    const auto capped = sanitiseNotes (std::string (999, 'a') + "\tbcd");
    EXPECT_EQ (capped, std::string (999, 'a')); // the trailing space is trimmed
}
} // namespace
