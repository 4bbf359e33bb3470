// Checks the reader against Python's standard TOML reader: every document we
// accept must be accepted there with equal values, and so must its canonical
// text. Also checks that canonical texts are fixpoints of read-then-write.

#include "presets/toml/Reader.h"
#include "presets/toml/Writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

using namespace reverb::toml;
namespace fs = std::filesystem;

namespace
{

// The first number bounds the length of a text, the second the length of a string. Reading and
// writing use the same set here, so an accepted document is written back under the bounds it was
// read with.
const Limits presetLimits { 1048576, 65536 };

// ---- one normal form for both sides ----

std::string hex (std::string_view bytes)
{
    // The cast matters where char is signed: the byte 0xC3 would be negative there and the shift
    // would give a negative index. As unsigned it gives 12 and 3, so "c3", in the lower-case form
    // that Python's hex() also prints.
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (char c : bytes)
    {
        s += digits[static_cast<unsigned char> (c) >> 4];
        s += digits[static_cast<unsigned char> (c) & 15];
    }
    return s;
}

// Borrows the writer to turn mantissa and scale into digits. For 1.50 the line is "d = 1.50\n", 9
// characters, so substr (4, 4) leaves "1.50".
std::string decimalText (const Decimal& d)
{
    Table t;
    t.insert ("d", Value (d), {});
    const std::string line = write (t, presetLimits); // "d = <number>\n"
    return line.substr (4, line.size() - 5);
}

// Tables hold values and values hold tables, so the overloads call each other and one has to be
// declared first.
std::string normal (const Value& v);

std::string normal (const Table& t)
{
    // The map sorts keys by their unsigned bytes, the same order the script gets by sorting
    // encoded keys, so the order of entries in a document has no effect on the result.
    std::map<std::string, std::string> sorted;
    for (const Entry& e : t.entries)
        sorted[e.key] = normal (e.value);
    std::string s = "{";
    bool first = true;
    for (const auto& [k, v] : sorted)
    {
        if (! first)
            s += ',';
        first = false;
        // Keys and strings go out as hex so that a comma, brace or newline inside them cannot pass
        // for the form's own punctuation or split a result line.
        s += hex (k) + ':' + v;
    }
    return s + "}";
}

// The leading letter keeps kinds apart: the integer 1 becomes "i1", the decimal 1.0 "d1.0" and the
// string "1" "s31". Plain arrays and arrays of tables come out alike, because Python has one list
// type for both.
std::string normal (const Value& v)
{
    switch (v.kind())
    {
        case ValueKind::String: return "s" + hex (v.asString());
        case ValueKind::Integer: return "i" + std::to_string (v.asInteger());
        case ValueKind::Decimal: return "d" + decimalText (v.asDecimal());
        case ValueKind::Boolean: return v.asBoolean() ? "b1" : "b0";
        case ValueKind::Array:
        {
            std::string s = "[";
            for (size_t i = 0; i < v.asArray().size(); ++i)
                s += (i ? "," : "") + normal (v.asArray()[i]);
            return s + "]";
        }
        case ValueKind::Table: return normal (v.asTable());
        case ValueKind::TableArray:
        {
            std::string s = "[";
            for (size_t i = 0; i < v.asTableArray().size(); ++i)
                s += (i ? "," : "") + normal (v.asTableArray()[i]);
            return s + "]";
        }
    }
    return "?";
}

// bool is tested before int because Python's bool is a subclass of int, and true would otherwise
// print as i1. parse_float=Decimal keeps the written digits, so 1.50 does not shrink to 1.5, and
// format 'f' prints 0.000000001 instead of 1E-9. A failed document yields an ERR line and the run
// goes on, which keeps results in step with names. The name list is split at whitespace, so the
// paths must contain none.
const char* const oracleScript = R"PY(
import sys, tomllib
from decimal import Decimal

def norm(v):
    if isinstance(v, bool): return 'b1' if v else 'b0'
    if isinstance(v, int): return 'i%d' % v
    if isinstance(v, Decimal): return 'd' + format(v, 'f')
    if isinstance(v, str): return 's' + v.encode('utf-8').hex()
    if isinstance(v, list): return '[' + ','.join(norm(x) for x in v) + ']'
    if isinstance(v, dict):
        items = sorted(v.items(), key=lambda kv: kv[0].encode('utf-8'))
        return '{' + ','.join(k.encode('utf-8').hex() + ':' + norm(x) for k, x in items) + '}'
    return '?'

with open(sys.argv[1]) as names, open(sys.argv[2], 'w') as out:
    for name in names.read().split():
        try:
            with open(name, 'rb') as f:
                doc = tomllib.loads(f.read().decode('utf-8'), parse_float=Decimal)
            out.write('OK ' + norm(doc) + '\n')
        except Exception as e:
            out.write('ERR ' + type(e).__name__ + '\n')
)PY";

// ---- random documents ----

class Generator
{
public:
    explicit Generator (uint32_t seed) : rng (seed) {}

    // Six lines in ten are key/value pairs; table headers, array headers, comments and empty lines
    // get one in ten each. Nothing remembers which keys were used, so duplicate keys and table
    // conflicts arise by chance.
    std::string document()
    {
        std::string text;
        const int lines = pick (1, 12);
        for (int i = 0; i < lines; ++i)
        {
            switch (pick (0, 9))
            {
                case 0: text += "[" + blanks() + keyPath() + blanks() + "]"; break;
                case 1: text += "[[" + keyPath() + "]]"; break;
                case 2: text += "# comment " + oneOf ({ "x", "\xC3\xA9", "\"", "'''" }); break;
                case 3: break;
                default: text += blanks() + keyPath() + blanks() + "=" + blanks() + value (0); break;
            }
            if (chance (4))
                text += blanks() + "# note";
            text += chance (5) ? "\r\n" : "\n";
        }
        return text;
    }

private:
    std::mt19937 rng;

    int pick (int lo, int hi) { return std::uniform_int_distribution<int> (lo, hi) (rng); }
    bool chance (int oneIn) { return pick (1, oneIn) == 1; }
    std::string oneOf (std::initializer_list<const char*> options)
    {
        // std::initializer_list has no index operator, hence the iterator. The list must not be
        // empty, since pick needs lo <= hi.
        auto it = options.begin();
        std::advance (it, pick (0, static_cast<int> (options.size()) - 1));
        return *it;
    }

    std::string blanks() { return oneOf ({ "", "", " ", "  ", "\t" }); }

    std::string key()
    {
        if (chance (5))
            return oneOf ({ "\"q r\"", "\"\\u00e9\"", "\"\"", "\"a\\tb\"", "\"a\"", "\"\xC3\xA9\"", "\"1.2\"" });
        return oneOf ({ "a", "b", "c", "d", "e", "f", "g-h", "_i", "0", "x1", "name", "hz", "on" });
    }

    std::string keyPath()
    {
        std::string s = key();
        const int more = chance (3) ? pick (1, 2) : 0;
        for (int i = 0; i < more; ++i)
            s += blanks() + "." + blanks() + key();
        return s;
    }

    std::string integer()
    {
        if (chance (3))
            return oneOf ({ "0", "1", "-1", "+7", "1_000", "-0", "+0", "9223372036854775807", "-9223372036854775808",
                            "12_34_5" });
        return std::to_string (pick (-100000, 100000));
    }

    std::string decimal()
    {
        // 9007199254740.992 has the mantissa 2^53, the largest the reader takes; one more in the
        // last digit is refused.
        if (chance (3))
            return oneOf ({ "0.5", "-0.0", "+1.50", "3.14159", "1_0.0_1", "9007199254740.992", "0.000000001",
                            "-9007199254740.992", "100.0", "0.0" });
        // The fraction is not padded: 12 and 5 give "12.5", not "12.005".
        return std::to_string (pick (-5000, 5000)) + "." + std::to_string (pick (0, 999));
    }

    std::string basicPiece (bool multiLine)
    {
        // Neighbouring quote pieces can add up to """ and close the string early, so what follows
        // may no longer parse.
        if (multiLine && chance (4))
            return oneOf ({ "\n", "\r\n", "\\\n   ", "\\  \n\n  ", "\"", "\"\"", "'''" });
        return oneOf ({ "abc", " ", "\\n", "\\t", "\\\"", "\\\\", "\\u00E9", "\\U0001F600", "\xC3\xA9",
                        "\xF0\x9F\x98\x80", "\t", "#", "'", "\\u0000", "\\u007F", "\\r", "\\b", "\\f", "x" });
    }

    std::string stringValue()
    {
        // Half the strings are single-line, a third are multi-line basic strings and a sixth are
        // literal ones.
        const int form = pick (0, 5);
        std::string s;
        const int pieces = pick (0, 5);
        if (form <= 2)
        {
            s = "\"";
            for (int i = 0; i < pieces; ++i)
                s += basicPiece (false);
            return s + "\"";
        }
        if (form <= 4)
        {
            s = chance (2) ? "\"\"\"\n" : "\"\"\"";
            for (int i = 0; i < pieces; ++i)
                s += basicPiece (true);
            // One or two quotes right before the closing delimiter belong to the text: ab"""""
            // holds ab"".
            return s + oneOf ({ "", "\"", "\"\"" }) + "\"\"\"";
        }
        // The opening ''' is followed by a line break in both choices, because the reader refuses
        // a literal string that starts on the same line.
        s = chance (4) ? "'''\r\n" : "'''\n";
        for (int i = 0; i < pieces; ++i)
            s += oneOf ({ "abc", "\\n", "'", "''", "\n", "\t", "\xC3\xA9", " \"\"\" " });
        return s + oneOf ({ "", "'", "''" }) + "'''";
    }

    std::string scalar (int kind)
    {
        switch (kind)
        {
            case 0: return integer();
            case 1: return decimal();
            case 2: return chance (2) ? "true" : "false";
            default: return stringValue();
        }
    }

    std::string inlineTable (int depth)
    {
        const int n = pick (0, 3);
        std::string s = "{" + blanks();
        for (int i = 0; i < n; ++i)
        {
            if (i)
                s += "," + blanks();
            s += keyPath() + blanks() + "=" + blanks() + value (depth + 1) + blanks();
        }
        return s + "}";
    }

    // The separator with a comment has to end in a newline, or the next element would become part
    // of the comment.
    std::string arraySeparator() { return oneOf ({ ",", ", ", ",\n  ", " ,", ", # c\n" }); }

    std::string value (int depth)
    {
        const int what = pick (0, 11);
        if (what <= 6)
            return scalar (pick (0, 3));
        // Depth grows by two per inline table: value (0) calls inlineTable (1), which calls value
        // (2), then inlineTable (3) and value (4), where this test forces a flat array. That ends
        // the recursion with inline tables at most two deep.
        if (what <= 8 || depth > 2)
        {
            const int kind = pick (0, 3);
            const int n = pick (0, 4);
            std::string s = "[" + oneOf ({ "", " ", "\n" });
            for (int i = 0; i < n; ++i)
            {
                if (i)
                    s += arraySeparator();
                // One element in twelve draws its kind again, which sometimes gives a mixed array,
                // and the reader refuses those.
                s += scalar (chance (12) ? pick (0, 3) : kind);
            }
            if (n > 0 && chance (3))
                s += ",";
            return s + oneOf ({ "]", " ]", "\n]" });
        }
        if (what == 9)
        {
            const int n = pick (1, 3);
            std::string s = "[";
            for (int i = 0; i < n; ++i)
                s += (i ? arraySeparator() : "") + inlineTable (depth + 1);
            return s + "]";
        }
        return inlineTable (depth + 1);
    }
};

// Owns one directory and deletes it with its contents. Pass it by reference: a copy would delete
// the directory as soon as the copy ends.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp replaces the six X in place, so it needs a writable string. If it fails, path
        // stays empty, which the test checks before using the folder.
        std::string pattern = (fs::temp_directory_path() / "tarnwick-oracle-XXXXXX").string();
        if (mkdtemp (pattern.data()) != nullptr)
            path = pattern;
    }
    ~TempFolder()
    {
        if (! path.empty())
        {
            std::error_code ec;
            fs::remove_all (path, ec);
        }
    }
    fs::path path;
};

void writeFile (const fs::path& p, const std::string& bytes)
{
    // Binary mode keeps "\r\n" and "\n" as generated on platforms that would translate line ends.
    std::ofstream f (p, std::ios::binary);
    f.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
}

// Runs the script over the texts; one result line per text.
std::vector<std::string> askPython (const TempFolder& folder, const std::vector<std::string>& texts,
                                    const std::string& prefix)
{
    // The prefix keeps the files of two runs in one folder apart, such as text0.toml and
    // canonical0.toml.
    const fs::path list = folder.path / (prefix + "-list.txt");
    const fs::path results = folder.path / (prefix + "-results.txt");
    const fs::path script = folder.path / "oracle.py";
    writeFile (script, oracleScript);
    std::ostringstream names;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        const fs::path p = folder.path / (prefix + std::to_string (i) + ".toml");
        writeFile (p, texts[i]);
        names << p.string() << "\n";
    }
    writeFile (list, names.str());
    const std::string command = "python3 '" + script.string() + "' '" + list.string() + "' '" + results.string() + "'";
    // The script catches errors in single documents, so a non-zero status means the run as a whole
    // failed, for instance without python3 or tomllib. The empty result then fails the caller's
    // size check.
    if (std::system (command.c_str()) != 0)
        return {};
    std::vector<std::string> lines;
    std::ifstream in (results);
    for (std::string line; std::getline (in, line);)
        lines.push_back (line);
    return lines;
}

} // namespace

TEST (Oracle, AcceptedDocumentsMatchPythonsReader)
{
    TempFolder folder;
    ASSERT_FALSE (folder.path.empty());

    std::vector<std::string> texts;
    std::vector<std::string> ours;
    std::vector<std::string> canonical;
    Generator gen (20261221);
    int rejected = 0;
    while (texts.size() < 1500)
    {
        const std::string text = gen.document();
        const ParseResult r = parse (text, 0, presetLimits);
        // Refused documents never reach Python, so the comparison goes one way only: Python may
        // accept more than this reader does.
        if (! r.ok())
        {
            ++rejected;
            continue;
        }
        const std::string written = write (*r.document, presetLimits);
        texts.push_back (text);
        ours.push_back (normal (*r.document));
        canonical.push_back (written);

        // Canonical texts are fixpoints and read back byte for byte.
        const ParseResult again = parse (written, 0, presetLimits);
        // Stops the test here on failure, because the next lines dereference again.document.
        ASSERT_TRUE (again.ok()) << "canonical text rejected:\n" << written;
        EXPECT_TRUE (tablesEqual (*r.document, *again.document)) << written;
        EXPECT_EQ (write (*again.document, presetLimits), written);
    }
    EXPECT_GT (rejected, 100); // the generator also explores errors

    const std::vector<std::string> fromText = askPython (folder, texts, "text");
    const std::vector<std::string> fromCanonical = askPython (folder, canonical, "canonical");
    // Results are matched to texts by index alone, so the counts have to agree before the loop.
    ASSERT_EQ (fromText.size(), texts.size()) << "python3 with tomllib is needed";
    ASSERT_EQ (fromCanonical.size(), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ (fromText[i], "OK " + ours[i]) << "text:\n" << texts[i];
        // The canonical text is held against the same normal form as the original, so a value
        // changed by the writer shows up here even if reader and writer agree with each other.
        EXPECT_EQ (fromCanonical[i], "OK " + ours[i]) << "canonical:\n" << canonical[i];
    }
}
