/*
 * Checks that write() gives one exact text per document and answers with an empty string what it
 * refuses. Documents are built in memory by the helpers, without a parser, so a case can hold
 * values that no valid text would produce. Most expected texts go through written(), which runs
 * canonicalSize() on the same table and compares the two results. The tests share nothing but
 * constants, so they may run in any order.
 */
#include "presets/toml/Writer.h"

#include <gtest/gtest.h>

#include <climits>

using namespace reverb::toml;

namespace
{

// The first number bounds the bytes of the whole text, the second those of one string, which is
// why "string too long" below uses 65537.
const Limits presetLimits { 1048576, 65536 };

// The literal flag is a wish, not an order: the cases below expect a basic string when the text
// holds ''' or a CR, or when it sits inside an array.
Value str (std::string s, bool literal = false)
{
    Value v (std::move (s));
    v.literal = literal;
    return v;
}

Value integer (int64_t i) { return Value (i); }
Value dec (int64_t m, uint8_t scale, bool negZero = false) { return Value (Decimal { m, scale, negZero }); }

Table inlineTable (std::vector<std::pair<std::string, Value>> entries)
{
    Table t;
    // Without this flag the same entries would come out as a [section] instead of a { } value on
    // one line.
    t.isInline = true;
    for (auto& [k, v] : entries)
        t.insert (k, std::move (v), {});
    return t;
}

Table doc (std::vector<std::pair<std::string, Value>> entries)
{
    Table t;
    for (auto& [k, v] : entries)
        t.insert (k, std::move (v), {});
    return t;
}

// write() and canonicalSize() must agree on every document.
std::string written (const Table& root, const Limits& limits = presetLimits)
{
    const std::string text = write (root, limits);
    const CanonicalSize size = canonicalSize (root, limits);
    // Empty text means failure except for a root without entries, whose correct text is empty too.
    EXPECT_EQ (size.failed, text.empty() && ! root.entries.empty());
    if (! size.failed)
    {
        EXPECT_EQ (size.bytes, text.size());
    }
    return text;
}

// Builds from the inside out, wrapping the table once per level under the key "t". The result is
// the root itself, so nested (2, true) holds x at the path t.t.x.
Table nested (int levels, bool withEntryAtBottom)
{
    Table bottom;
    if (withEntryAtBottom)
        bottom.insert ("x", integer (1), {});
    for (int i = 0; i < levels; ++i)
    {
        Table up;
        up.insert ("t", Value (std::move (bottom)), {});
        // Refills the table that was just moved from, so the next round wraps a valid one.
        bottom = std::move (up);
    }
    return bottom;
}

} // namespace

TEST (Writer, CanonicalForms)
{
    struct Case
    {
        const char* what;
        Table root;
        std::string expected;
    };
    Table t;
    t.insert ("v", integer (1), {});
    Case cases[] = {
        { "lines then sections", doc ({ { "name", str ("x") }, { "t", Value (std::move (t)) } }),
          "name = \"x\"\n\n[t]\nv = 1\n" },
        { "quoted keys", doc ({ { "a b", integer (1) }, { "", integer (2) }, { "k\"\\", integer (3) } }),
          "\"a b\" = 1\n\"\" = 2\n\"k\\\"\\\\\" = 3\n" },
        { "decimals",
          doc ({ { "a", dec (25, 3) }, { "b", dec (-4200, 2) }, { "c", dec (0, 1, true) }, { "d", dec (16, 1) } }),
          "a = 0.025\nb = -42.00\nc = -0.0\nd = 1.6\n" },
        { "integers", doc ({ { "a", integer (INT64_MIN) }, { "b", integer (INT64_MAX) }, { "c", integer (0) } }),
          "a = -9223372036854775808\nb = 9223372036854775807\nc = 0\n" },
        { "booleans and empties",
          doc ({ { "a", Value (true) },
                 { "b", Value (false) },
                 { "c", Value (Value::Array {}) },
                 { "d", Value (inlineTable ({})) } }),
          "a = true\nb = false\nc = []\nd = {}\n" },
        { "bytes kept and escaped", doc ({ { "s", str ("\t\xC3\xA9\x01\x1F\x7F\b\f\r\"\\") } }),
          "s = \"\t\xC3\xA9\\u0001\\u001F\\u007F\\b\\f\\r\\\"\\\\\"\n" },
        { "literal form", doc ({ { "s", str ("it's \\n", true) } }), "s = '''\nit's \\n'''\n" },
        { "literal with three quotes falls back", doc ({ { "s", str ("a'''b", true) } }), "s = \"a'''b\"\n" },
        { "literal with CR falls back", doc ({ { "s", str ("a\rb", true) } }), "s = \"a\\rb\"\n" },
        { "multi-line basic", doc ({ { "s", str ("a\"b\n\"\"") } }), "s = \"\"\"\na\"b\n\\\"\\\"\"\"\"\n" },
        { "no multi-line inside arrays", doc ({ { "a", Value (Value::Array { str ("x\ny"), str ("z", true) }) } }),
          "a = [\"x\\ny\", \"z\"]\n" },
        { "no multi-line inside inline tables",
          doc ({ { "t", Value (inlineTable ({ { "s", str ("x\ny") }, { "n", integer (2) } })) } }),
          "t = { s = \"x\\ny\", n = 2 }\n" },
        { "inline table array over lines",
          doc ({ { "a", Value (Value::TableArray { inlineTable ({ { "x", integer (1) } }),
                                                   inlineTable ({ { "y", integer (2) } }) }) } }),
          "a = [\n    { x = 1 },\n    { y = 2 },\n]\n" },
    };
    for (Case& c : cases)
        EXPECT_EQ (written (c.root), c.expected) << c.what;
}

TEST (Writer, SectionsOrderAndPaths)
{
    // A table's own lines, then its sub-tables, then its arrays of tables;
    // each section directly followed by its own sub-sections.
    Table inner;
    inner.insert ("z", integer (3), {});
    Table a;
    a.insert ("x", integer (1), {});
    a.insert ("b c", Value (std::move (inner)), {});
    // e2 stays empty on purpose: it must still give a bare [[arr]] header, or the array would lose
    // an element when read back.
    Table e1, e2;
    e1.insert ("n", integer (1), {});
    Table root;
    // Inserted in the reverse of the expected order, so the test fails if the writer merely
    // follows insertion.
    root.insert ("arr", Value (Value::TableArray { std::move (e1), std::move (e2) }), {});
    root.insert ("a", Value (std::move (a)), {});
    root.insert ("top", Value (false), {});
    EXPECT_EQ (written (root), "top = false\n\n[a]\nx = 1\n\n[a.\"b c\"]\nz = 3\n\n[[arr]]\nn = 1\n\n[[arr]]\n");
}

TEST (Writer, Failures)
{
    struct Case
    {
        const char* what;
        Table root;
    };
    // Here x lies inside the sixteenth nested table, one step too deep. The last two checks of
    // this test show the same border with tables alone: 16 pass, and a seventeenth is refused.
    Table level16 = nested (16, true);
    // Each document breaks one rule. The two bad UTF-8 strings have plausible lead and
    // continuation bytes, but one is an overlong form and the other a surrogate, so checking the
    // bit patterns alone would let them through. In the mixed array, dec (10, 1) is 1.0: equal in
    // value to the integer 1, yet of another type.
    Case cases[] = {
        { "key of 257 bytes", doc ({ { std::string (257, 'k'), integer (1) } }) },
        { "key not UTF-8", doc ({ { "\xC0\xAF", integer (1) } }) },
        { "string not UTF-8", doc ({ { "s", str ("\xED\xA0\x80") } }) },
        { "string too long", doc ({ { "s", str (std::string (65537, 'x')) } }) },
        { "mixed array", doc ({ { "a", Value (Value::Array { integer (1), dec (10, 1) }) } }) },
        { "nested array", doc ({ { "a", Value (Value::Array { Value (Value::Array {}) }) } }) },
        { "invalid decimal scale", doc ({ { "d", dec (1, 0) } }) },
        { "invalid decimal magnitude", doc ({ { "d", dec (Decimal::maxMagnitude + 1, 3) } }) },
        { "invalid negative zero", doc ({ { "d", dec (5, 1, true) } }) },
        { "empty array of tables", doc ({ { "a", Value (Value::TableArray {}) } }) },
        { "entry at level 16", std::move (level16) },
    };
    for (Case& c : cases)
    {
        EXPECT_EQ (write (c.root, presetLimits), "") << c.what;
        EXPECT_TRUE (canonicalSize (c.root, presetLimits).failed) << c.what;
    }
    EXPECT_NE (written (nested (16, false)), "");
    EXPECT_EQ (written (nested (17, false)), "");
}

TEST (Writer, SizeAndCountLimits)
{
    Table root = doc ({ { "s", str (std::string (100, 'x')) } });
    const uint64_t exact = canonicalSize (root, presetLimits).bytes;
    // Five bytes for s = and the opening quote, 100 for the text, then the closing quote and the
    // line break: 107.
    EXPECT_EQ (exact, 107u);
    // The byte limit is inclusive: 107 passes and 106 fails. The string limit of 99 then refuses
    // the text of 100 bytes although the document would fit.
    EXPECT_NE (written (root, Limits { exact, 65536 }), "");
    EXPECT_EQ (written (root, Limits { exact - 1, 65536 }), "");
    EXPECT_EQ (written (root, Limits { 1 << 20, 99 }), "");

    Table many;
    // A line takes at most 15 bytes (k65535 = 65535 and its line break), far below the limit of 1
    // << 30 in total, so only the number of entries can decide the outcome.
    for (int i = 0; i < 65536; ++i)
        many.insert ("k" + std::to_string (i), integer (i), {});
    EXPECT_FALSE (canonicalSize (many, Limits { 1 << 30, 65536 }).failed);
    many.insert ("one-more", integer (0), {});
    EXPECT_TRUE (canonicalSize (many, Limits { 1 << 30, 65536 }).failed);
}
