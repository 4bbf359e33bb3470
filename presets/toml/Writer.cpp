/*
 * Turns a document tree into text by walking it recursively, with each piece passing through one
 * function that counts bytes and enforces the size limit. The same walk serves for writing and for
 * measuring; a flag decides whether the bytes are kept, so both meet the same checks. A failure is
 * recorded once and stays set, which silences later output and unwinds the walk. Within a table,
 * plain key lines come first, then subtables, then arrays of tables, because a line after a header
 * would belong to that header's table.
 */
#include "presets/toml/Writer.h"

#include "presets/toml/Utf8.h"

namespace reverb::toml
{
namespace
{

bool isBareKeyByte (unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// An empty key is not bare and must be written as a pair of quotes.
bool isBareKey (std::string_view key)
{
    if (key.empty())
        return false;
    for (char c : key)
        if (! isBareKeyByte (static_cast<unsigned char> (c)))
            return false;
    return true;
}

// The escape of one byte in a basic string, or empty when it stays as it is.
std::string_view escapeOf (unsigned char c, char (&buffer)[7])
{
    switch (c)
    {
        case 0x08: return "\\b";
        case 0x0A: return "\\n";
        case 0x0C: return "\\f";
        case 0x0D: return "\\r";
        case '"': return "\\\"";
        case '\\': return "\\\\";
        default: break;
    }
    if ((c < 0x20 && c != 0x09) || c == 0x7F)
    {
        static const char hex[] = "0123456789ABCDEF";
        buffer[0] = '\\';
        buffer[1] = 'u';
        buffer[2] = '0';
        buffer[3] = '0';
        buffer[4] = hex[c >> 4];
        buffer[5] = hex[c & 15];
        buffer[6] = 0;
        return std::string_view (buffer, 6);
    }
    return {};
}

// The literal form has no escapes, so control characters other than tab and newline rule it out. A
// carriage return would be read back as a newline, and three apostrophes in a row would close the
// string early. Two at the end are fine, as the reader counts them as content.
bool fitsLiteralForm (std::string_view s)
{
    int quoteRun = 0;
    for (char ch : s)
    {
        const auto c = static_cast<unsigned char> (ch);
        if (c <= 0x08 || (c >= 0x0B && c <= 0x1F) || c == 0x7F)
            return false;
        quoteRun = c == '\'' ? quoteRun + 1 : 0;
        if (quoteRun >= 3)
            return false;
    }
    return true;
}

std::string digitsOf (uint64_t v)
{
    // The largest uint64_t has 20 digits. They come out lowest first and are reversed below; the
    // do loop makes zero give one digit.
    char buffer[24];
    int n = 0;
    do
    {
        buffer[n++] = static_cast<char> ('0' + v % 10);
        v /= 10;
    } while (v != 0);
    std::string s;
    s.reserve (static_cast<size_t> (n));
    while (n > 0)
        s.push_back (buffer[--n]);
    return s;
}

// Magnitude without signed overflow, also for the most negative integer.
uint64_t magnitudeOf (int64_t v)
{
    return v < 0 ? uint64_t (0) - static_cast<uint64_t> (v) : static_cast<uint64_t> (v);
}

class Writer
{
public:
    Writer (const Limits& bounds, bool countOnly) : limits (bounds), counting (countOnly) {}

    bool failed = false;
    // Counted in both modes, so layout decisions must use it and not out, which stays empty while
    // counting.
    uint64_t size = 0;
    std::string out;

    void writeTable (const Table& table, const std::string& path, uint32_t level);

private:
    const Limits& limits;
    const bool counting;
    // Runs over the whole document, not per table.
    uint64_t entryCount = 0;

    void fail() { failed = true; }

    void emit (std::string_view s)
    {
        if (failed)
            return;
        // Added before the test, so a text of exactly documentBytes passes.
        size += s.size();
        if (size > limits.documentBytes)
        {
            fail();
            return;
        }
        if (! counting)
            out.append (s.data(), s.size());
    }
    void emit (char c) { emit (std::string_view (&c, 1)); }

    bool countEntry()
    {
        if (++entryCount > maxEntries)
            fail();
        return ! failed;
    }

    // Runs before a key is written, since writeKey and keyText check neither length nor encoding.
    bool keyIsWritable (std::string_view key)
    {
        if (key.size() > maxKeyBytes || ! isWellFormedUtf8 (key))
            fail();
        return ! failed;
    }

    void writeKey (std::string_view key);
    void writeBasicString (std::string_view s);
    void writeMultiLineBasicString (std::string_view s);
    void writeString (const Value& value, bool multiLine);
    void writeDecimal (const Decimal& d);
    void writeInlineTable (const Table& table, uint32_t level);
    void writeInlineTableArray (const Value::TableArray& tables, uint32_t level, bool multiLine);
    void writeArray (const Value::Array& elements);
    void writeValue (const Value& value, uint32_t level, bool multiLine);
};

void Writer::writeKey (std::string_view key)
{
    if (isBareKey (key))
        emit (key);
    else
        writeBasicString (key);
}

void Writer::writeBasicString (std::string_view s)
{
    char buffer[7];
    emit ('"');
    for (char ch : s)
    {
        const std::string_view escape = escapeOf (static_cast<unsigned char> (ch), buffer);
        if (escape.empty())
            emit (ch);
        else
            emit (escape);
    }
    emit ('"');
}

void Writer::writeMultiLineBasicString (std::string_view s)
{
    char buffer[7];
    // The reader drops this first newline, so a string that itself begins with a newline keeps it.
    emit ("\"\"\"\n");
    for (size_t i = 0; i < s.size(); ++i)
    {
        const char ch = s[i];
        // A quote stays raw only when a different character follows. One before another quote or
        // at the very end is escaped, so no raw run can close the string or merge with the closing
        // quotes.
        if (ch == '\n' || (ch == '"' && i + 1 < s.size() && s[i + 1] != '"'))
        {
            emit (ch);
            continue;
        }
        const std::string_view escape = escapeOf (static_cast<unsigned char> (ch), buffer);
        if (escape.empty())
            emit (ch);
        else
            emit (escape);
    }
    emit ("\"\"\"");
}

void Writer::writeString (const Value& value, bool multiLine)
{
    const std::string& s = value.asString();
    if (s.size() > limits.stringBytes || ! isWellFormedUtf8 (s))
    {
        fail();
        return;
    }
    // multiLine is false inside arrays and inline tables, which keeps their strings on one line.
    // The literal flag is only a preference: text that does not fit falls back to a basic form.
    if (multiLine && value.literal && fitsLiteralForm (s))
    {
        emit ("'''\n");
        emit (s);
        emit ("'''");
    }
    else if (multiLine && s.find ('\n') != std::string::npos)
    {
        writeMultiLineBasicString (s);
    }
    else
    {
        writeBasicString (s);
    }
}

void Writer::writeDecimal (const Decimal& d)
{
    if (! d.isValid())
    {
        fail();
        return;
    }
    // Splits the mantissa at the point: mantissa 1205 with scale 2 has unit 100 and gives 12 and
    // 5, and the padding below turns the 5 into 05.
    uint64_t unit = 1;
    for (int i = 0; i < d.scale; ++i)
        unit *= 10;
    const uint64_t magnitude = magnitudeOf (d.mantissa);
    // The flag is needed for -0.0, whose mantissa is not negative.
    if (d.mantissa < 0 || d.negativeZero)
        emit ('-');
    emit (digitsOf (magnitude / unit));
    emit ('.');
    const std::string fraction = digitsOf (magnitude % unit);
    emit (std::string (d.scale - fraction.size(), '0'));
    emit (fraction);
}

// level is the number of keys on the path to this table. At maxKeyDepth an empty table still fits,
// but an entry would be one key too deep.
void Writer::writeInlineTable (const Table& table, uint32_t level)
{
    if (level > maxKeyDepth)
    {
        fail();
        return;
    }
    if (table.entries.empty())
    {
        emit ("{}");
        return;
    }
    emit ("{ ");
    bool first = true;
    for (const Entry& e : table.entries)
    {
        if (failed || ! countEntry())
            return;
        if (level == maxKeyDepth)
        {
            fail();
            return;
        }
        if (! keyIsWritable (e.key))
            return;
        if (! first)
            emit (", ");
        first = false;
        writeKey (e.key);
        emit (" = ");
        writeValue (e.value, level + 1, false);
    }
    emit (" }");
}

void Writer::writeInlineTableArray (const Value::TableArray& tables, uint32_t level, bool multiLine)
{
    // An empty table array is refused because empty brackets are how writeArray writes an empty
    // plain array.
    if (tables.empty() || tables.size() > maxArrayElements)
    {
        fail();
        return;
    }
    emit (multiLine ? "[\n" : "[");
    bool first = true;
    for (const Table& t : tables)
    {
        // Each table costs an entry of its own, besides the key that holds the array.
        if (failed || ! countEntry())
            return;
        if (multiLine)
        {
            emit ("    ");
        }
        else if (! first)
        {
            emit (", ");
        }
        first = false;
        // The level is passed on unchanged, since a place in an array adds no key to the path.
        writeInlineTable (t, level);
        // In the multi-line layout the last table gets a comma too.
        if (multiLine)
            emit (",\n");
    }
    emit ("]");
}

void Writer::writeArray (const Value::Array& elements)
{
    if (elements.size() > maxArrayElements)
    {
        fail();
        return;
    }
    emit ('[');
    for (size_t i = 0; i < elements.size() && ! failed; ++i)
    {
        const Value& v = elements[i];
        // Arrays hold scalars of one kind, that of the first element; an empty array never gets
        // here and is written as [].
        if (! v.isScalar() || v.kind() != elements.front().kind())
        {
            fail();
            return;
        }
        if (i > 0)
            emit (", ");
        // The level has no effect for scalars, so 0 will do.
        writeValue (v, 0, false);
    }
    emit (']');
}

void Writer::writeValue (const Value& value, uint32_t level, bool multiLine)
{
    if (failed)
        return;
    switch (value.kind())
    {
        case ValueKind::String: writeString (value, multiLine); break;
        case ValueKind::Integer:
        {
            const int64_t v = value.asInteger();
            if (v < 0)
                emit ('-');
            emit (digitsOf (magnitudeOf (v)));
            break;
        }
        case ValueKind::Decimal: writeDecimal (value.asDecimal()); break;
        case ValueKind::Boolean: emit (value.asBoolean() ? "true" : "false"); break;
        case ValueKind::Array: writeArray (value.asArray()); break;
        case ValueKind::Table: writeInlineTable (value.asTable(), level); break;
        case ValueKind::TableArray: writeInlineTableArray (value.asTableArray(), level, multiLine); break;
    }
}

// Whether an entry is written as [section] or [[section]] rather than a line.
bool isSection (const Value& v)
{
    if (v.is (ValueKind::Table))
        return ! v.asTable().isInline;
    if (v.is (ValueKind::TableArray))
    {
        const auto& tables = v.asTableArray();
        // Counted as a section so that writeTable reaches its check for empty arrays and fails
        // there.
        if (tables.empty())
            return true;
        // One table that is not inline is enough to give the whole array [[section]] headers.
        for (const Table& t : tables)
            if (! t.isInline)
                return true;
    }
    return false;
}

void Writer::writeTable (const Table& table, const std::string& path, uint32_t level)
{
    if (level > maxKeyDepth)
    {
        fail();
        return;
    }
    for (const Entry& e : table.entries)
    {
        // This pass counts and checks the keys of sections too, so the later passes can use them
        // without checking again.
        if (failed || ! countEntry())
            return;
        if (level == maxKeyDepth || ! keyIsWritable (e.key))
        {
            fail();
            return;
        }
        if (isSection (e.value))
            continue;
        writeKey (e.key);
        emit (" = ");
        writeValue (e.value, level + 1, true);
        emit ('\n');
    }
    auto sectionPath = [&] (const std::string& key) {
        std::string p = path;
        // The root adds no dot. Under path a, the key b c gives a."b c".
        if (level > 0)
            p += '.';
        p += keyText (key);
        return p;
    };
    for (const Entry& e : table.entries)
    {
        if (failed)
            return;
        if (! e.value.is (ValueKind::Table) || e.value.asTable().isInline)
            continue;
        const std::string p = sectionPath (e.key);
        // Puts a blank line before each header except one that opens the text.
        if (size > 0)
            emit ('\n');
        emit ('[');
        emit (p);
        emit ("]\n");
        writeTable (e.value.asTable(), p, level + 1);
    }
    for (const Entry& e : table.entries)
    {
        if (failed)
            return;
        if (! e.value.is (ValueKind::TableArray) || ! isSection (e.value))
            continue;
        const auto& tables = e.value.asTableArray();
        if (tables.empty() || tables.size() > maxArrayElements)
        {
            fail();
            return;
        }
        const std::string p = sectionPath (e.key);
        for (const Table& t : tables)
        {
            // Tables are counted here in addition to their array's own entry: an array of three
            // costs four.
            if (failed || ! countEntry())
                return;
            if (size > 0)
                emit ('\n');
            emit ("[[");
            emit (p);
            emit ("]]\n");
            writeTable (t, p, level + 1);
        }
    }
}

} // namespace

// Builds the same text as writeKey, but as a string, because a section path is reused by the
// headers below it.
std::string keyText (std::string_view key)
{
    if (isBareKey (key))
        return std::string (key);
    std::string s = "\"";
    char buffer[7];
    for (char ch : key)
    {
        const std::string_view escape = escapeOf (static_cast<unsigned char> (ch), buffer);
        if (escape.empty())
            s += ch;
        else
            s.append (escape.data(), escape.size());
    }
    s += '"';
    return s;
}

// An empty root also gives the empty text; canonicalSize tells that apart from a failure through
// its flag.
std::string write (const Table& root, const Limits& limits)
{
    Writer w (limits, false);
    w.writeTable (root, std::string(), 0);
    return w.failed ? std::string() : std::move (w.out);
}

CanonicalSize canonicalSize (const Table& root, const Limits& limits)
{
    Writer w (limits, true);
    w.writeTable (root, std::string(), 0);
    // A failed walk may have counted some bytes already, so the size is reset to 0.
    return CanonicalSize { w.failed ? 0 : w.size, w.failed };
}

} // namespace reverb::toml
