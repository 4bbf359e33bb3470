/*
 * Reads one flat JSON object into a list of members, and separately reduces free text to a
 * bounded, printable form. The readers share a byte view and a position that each moves past what
 * it has consumed; readMembers checks the punctuation and hands keys and values to the string,
 * number and literal readers. The first error ends the whole read, and readFlatObject then empties
 * the list. Both halves use utf8Sequence to check incoming bytes and appendUtf8 to write code
 * points.
 */
#include "appkit/Json.h"

namespace quorvane::appkit
{
namespace
{
constexpr std::uint64_t maxExactInteger = 9007199254740991ull; // 2^53 - 1
constexpr std::size_t maxNotesCodePoints = 1000;

bool isJsonSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skipSpace (std::string_view s, std::size_t& p)
{
    while (p < s.size() && isJsonSpace (s[p]))
        ++p;
}

bool isDigit (char c) { return c >= '0' && c <= '9'; }

int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool readHex4 (std::string_view s, std::size_t p, std::uint32_t& value)
{
    // The first test keeps the unsigned subtraction from wrapping when p lies beyond the end.
    if (p > s.size() || s.size() - p < 4)
        return false;

    value = 0;
    for (std::size_t i = 0; i < 4; ++i)
    {
        const int h = hexValue (s[p + i]);
        if (h < 0)
            return false;
        value = (value << 4) | static_cast<std::uint32_t> (h);
    }
    return true;
}

// Length of the well-formed UTF-8 sequence at p (and its code point), or 0
// when the sequence is malformed or cut short by the end of the input.
// Overlong forms, surrogates and values above U+10FFFF are malformed.
std::size_t utf8Sequence (std::string_view s, std::size_t p, std::uint32_t& codePoint)
{
    const auto lead = static_cast<unsigned char> (s[p]);
    if (lead < 0x80)
    {
        codePoint = lead;
        return 1;
    }

    std::size_t continuation = 0;
    // Only the byte after the lead can have a narrower range than 80..BF. The limits set below
    // reject overlong forms (E0 80, F0 80), surrogates (ED A0) and values above U+10FFFF (F4 90).
    // Leads C0 and C1 could only start overlong forms, so they match no branch.
    unsigned char firstLow = 0x80, firstHigh = 0xBF;
    std::uint32_t value = 0;

    // clang-format off
    if (lead >= 0xC2 && lead <= 0xDF)      { continuation = 1; value = lead & 0x1Fu; }
    else if (lead == 0xE0)                 { continuation = 2; value = lead & 0x0Fu; firstLow = 0xA0; }
    else if (lead == 0xED)                 { continuation = 2; value = lead & 0x0Fu; firstHigh = 0x9F; }
    else if (lead >= 0xE1 && lead <= 0xEF) { continuation = 2; value = lead & 0x0Fu; }
    else if (lead == 0xF0)                 { continuation = 3; value = lead & 0x07u; firstLow = 0x90; }
    else if (lead >= 0xF1 && lead <= 0xF3) { continuation = 3; value = lead & 0x07u; }
    else if (lead == 0xF4)                 { continuation = 3; value = lead & 0x07u; firstHigh = 0x8F; }
    else return 0;
    // clang-format on

    if (s.size() - p - 1 < continuation)
        return 0;

    for (std::size_t i = 1; i <= continuation; ++i)
    {
        const auto b = static_cast<unsigned char> (s[p + i]);
        const unsigned char low = i == 1 ? firstLow : 0x80;
        const unsigned char high = i == 1 ? firstHigh : 0xBF;
        if (b < low || b > high)
            return 0;
        // Each continuation byte adds six bits: C3 A9 starts with 3 and gives 3 << 6 | 0x29 =
        // 0xE9.
        value = (value << 6) | (b & 0x3Fu);
    }

    codePoint = value;
    return continuation + 1;
}

// Reads the \u escape whose "u" is at p (a surrogate pair takes two escapes).
bool readUnicodeEscape (std::string_view s, std::size_t& p, std::string& result)
{
    std::uint32_t unit = 0;
    if (! readHex4 (s, p + 1, unit))
        return false;
    // Steps over the "u" and its four digits, so p is where the second half of a surrogate pair
    // would have to begin.
    p += 5;

    if (unit >= 0xDC00 && unit <= 0xDFFF)
        return false; // a low surrogate without its high half
    if (unit == 0)
        return false; // a zero byte would cut the text in most consumers

    std::uint32_t codePoint = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF)
    {
        std::uint32_t low = 0;
        if (s.size() - p < 2 || s[p] != '\\' || s[p + 1] != 'u' || ! readHex4 (s, p + 2, low))
            return false;
        if (low < 0xDC00 || low > 0xDFFF)
            return false;
        p += 6;
        // Each half carries ten bits. D83D and DE00 give 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
        codePoint = 0x10000 + (unit - 0xD800) * 0x400 + (low - 0xDC00);
    }

    appendUtf8 (result, codePoint);
    return true;
}

bool readEscape (std::string_view s, std::size_t& p, std::string& result)
{
    // p is at the byte after the backslash.
    if (p >= s.size())
        return false;

    // clang-format off
    switch (s[p])
    {
        case '"':  result += '"';  break;
        case '/':  result += '/';  break;
        case '\\': result += '\\'; break;
        case 'b':  result += '\b'; break;
        case 'f':  result += '\f'; break;
        case 'n':  result += '\n'; break;
        case 'r':  result += '\r'; break;
        case 't':  result += '\t'; break;
        // Returns directly because readUnicodeEscape has already moved p past the escape; the
        // other cases share the single step after the switch.
        case 'u':  return readUnicodeEscape (s, p, result);
        default:   return false;
    }
    // clang-format on
    ++p;
    return true;
}

bool readLiteral (std::string_view s, std::size_t& p, std::string_view literal)
{
    // substr shortens its result at the end of the input, so a cut-off literal simply compares
    // unequal. What follows the literal is left to readMembers, which fails "truex" because it
    // wants a comma or a brace next.
    if (s.substr (p, literal.size()) != literal)
        return false;
    p += literal.size();
    return true;
}

bool readValue (std::string_view s, std::size_t& p, JsonMember& member)
{
    // The caller guarantees that p is inside the input. The first byte alone decides the type, so
    // no branch ever has to back up.
    const char c = s[p];

    if (c == '"')
    {
        member.type = JsonType::String;
        return readJsonString (s, p, member.text);
    }
    if (c == '-' || isDigit (c))
        return readJsonNumber (s, p, member.type, member.integer);
    if (c == 't')
    {
        member.type = JsonType::Boolean;
        member.flag = true;
        return readLiteral (s, p, "true");
    }
    if (c == 'f')
    {
        member.type = JsonType::Boolean;
        member.flag = false;
        return readLiteral (s, p, "false");
    }
    if (c == 'n')
    {
        member.type = JsonType::Null;
        return readLiteral (s, p, "null");
    }
    return false; // objects and arrays included: values are never nested
}

bool hasKey (const std::vector<JsonMember>& members, const std::string& key)
{
    for (const auto& m : members)
        if (m.key == key)
            return true;
    return false;
}

bool readMembers (std::string_view s, std::vector<JsonMember>& members)
{
    std::size_t p = 0;
    skipSpace (s, p);
    if (p >= s.size() || s[p] != '{')
        return false;
    ++p;

    skipSpace (s, p);
    if (p < s.size() && s[p] == '}')
    {
        ++p;
    }
    else
    {
        for (;;)
        {
            skipSpace (s, p);
            if (p >= s.size() || s[p] != '"')
                return false;
            // Tested only once another key has begun, so an object with exactly maxJsonMembers
            // members is still accepted.
            if (members.size() >= maxJsonMembers)
                return false;

            JsonMember member;
            if (! readJsonString (s, p, member.key) || hasKey (members, member.key))
                return false;

            skipSpace (s, p);
            if (p >= s.size() || s[p] != ':')
                return false;
            ++p;
            skipSpace (s, p);
            if (p >= s.size() || ! readValue (s, p, member))
                return false;

            members.push_back (std::move (member));

            skipSpace (s, p);
            if (p >= s.size())
                return false;
            if (s[p] == '}')
            {
                ++p;
                break;
            }
            if (s[p] != ',')
                return false;
            // After a comma the loop demands another key, which is why a trailing comma before the
            // brace fails.
            ++p;
        }
    }

    skipSpace (s, p);
    // Only white space may follow the closing brace; a second object or a stray byte makes the
    // read fail.
    return p == s.size();
}

// Covers control characters, zero-width space and byte order mark, line and paragraph separators,
// the marks that change text direction, and the tag characters. The zero-width joiner and
// non-joiner are not listed, so they stay. Newline would match the first test, so the caller has
// to exempt it beforehand.
bool isDroppedFromNotes (std::uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF ||
           (c >= 0xE0000 && c <= 0xE007F);
}
} // namespace

bool readFlatObject (std::string_view bytes, std::vector<JsonMember>& members)
{
    // Members read before an error are discarded, so the caller gets either the whole object or an
    // empty list.
    members.clear();
    if (readMembers (bytes, members))
        return true;
    members.clear();
    return false;
}

bool readJsonString (std::string_view input, std::size_t& position, std::string& result)
{
    // Works on a copy of the position, so the caller's moves only on success. The text is appended
    // to result without clearing it, and a failed read can leave part of it there, so callers
    // should start with an empty string.
    std::size_t p = position;
    if (p >= input.size() || input[p] != '"')
        return false;
    ++p;

    while (p < input.size())
    {
        const char c = input[p];
        const auto byte = static_cast<unsigned char> (c);

        if (c == '"')
        {
            position = p + 1;
            return true;
        }
        // Raw control bytes, line breaks included, must be written as escapes inside a string.
        if (byte < 0x20)
            return false;

        if (c == '\\')
        {
            ++p;
            if (! readEscape (input, p, result))
                return false;
        }
        else if (byte >= 0x80)
        {
            std::uint32_t codePoint = 0;
            const std::size_t length = utf8Sequence (input, p, codePoint);
            if (length == 0)
                return false;
            // The checked bytes are copied as they stand; only escapes need encoding again.
            result.append (input.substr (p, length));
            p += length;
        }
        else
        {
            result += c;
            ++p;
        }
    }
    return false; // the input ended inside the string
}

// Checks the full number grammar but computes a value for integers only. "-5" gives Integer and
// -5, while "1.0" and "1e3" give Number and leave integer untouched. The position moves only on
// success.
bool readJsonNumber (std::string_view input, std::size_t& position, JsonType& type, std::int64_t& integer)
{
    std::size_t p = position;
    const bool negative = p < input.size() && input[p] == '-';
    if (negative)
        ++p;
    if (p >= input.size() || ! isDigit (input[p]))
        return false;

    std::uint64_t value = 0;
    bool overflowed = false;

    if (input[p] == '0')
    {
        ++p;
        if (p < input.size() && isDigit (input[p]))
            return false; // no leading zeros
    }
    else
    {
        while (p < input.size() && isDigit (input[p]))
        {
            // Checking after each digit keeps value at or below 2^53 - 1 before the next step, so
            // value * 10 + 9 cannot overflow 64 bits. Digits after the limit are still consumed,
            // because a fraction or exponent may follow and make the size irrelevant.
            if (! overflowed)
            {
                value = value * 10 + static_cast<std::uint64_t> (input[p] - '0');
                overflowed = value > maxExactInteger;
            }
            ++p;
        }
    }

    bool hasFraction = false, hasExponent = false;

    if (p < input.size() && input[p] == '.')
    {
        ++p;
        if (p >= input.size() || ! isDigit (input[p]))
            return false;
        while (p < input.size() && isDigit (input[p]))
            ++p;
        hasFraction = true;
    }

    if (p < input.size() && (input[p] == 'e' || input[p] == 'E'))
    {
        ++p;
        if (p < input.size() && (input[p] == '+' || input[p] == '-'))
            ++p;
        if (p >= input.size() || ! isDigit (input[p]))
            return false;
        while (p < input.size() && isDigit (input[p]))
            ++p;
        hasExponent = true;
    }

    if (hasFraction || hasExponent)
    {
        type = JsonType::Number;
    }
    else
    {
        // An integer that cannot be held exactly as a double is refused rather than rounded, so
        // 9007199254740992 fails while 9007199254740991 passes.
        if (overflowed)
            return false;
        type = JsonType::Integer;
        integer = negative ? -static_cast<std::int64_t> (value) : static_cast<std::int64_t> (value);
    }

    position = p;
    return true;
}

// Picks the shortest form for the code point: 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC. It
// does not check for surrogates or values above U+10FFFF; its callers here have ruled those out
// already.
void appendUtf8 (std::string& bytes, std::uint32_t cp)
{
    const auto put = [&bytes] (std::uint32_t b) { bytes += static_cast<char> (b); };

    if (cp < 0x80)
    {
        put (cp);
    }
    else if (cp < 0x800)
    {
        put (0xC0 | (cp >> 6));
        put (0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        put (0xE0 | (cp >> 12));
        put (0x80 | ((cp >> 6) & 0x3F));
        put (0x80 | (cp & 0x3F));
    }
    else
    {
        put (0xF0 | (cp >> 18));
        put (0x80 | ((cp >> 12) & 0x3F));
        put (0x80 | ((cp >> 6) & 0x3F));
        put (0x80 | (cp & 0x3F));
    }
}

// Filters and caps the text first and trims it last. The cap counts kept code points, not bytes:
// dropped characters cost nothing, but leading blanks use up part of the 1000 even though they are
// trimmed later.
std::string sanitiseNotes (std::string_view bytes)
{
    std::string out;
    std::size_t appended = 0;
    std::size_t p = 0;

    while (p < bytes.size() && appended < maxNotesCodePoints)
    {
        std::uint32_t cp = 0;
        const std::size_t length = utf8Sequence (bytes, p, cp);
        if (length == 0)
            break; // keep the clean prefix of a malformed text
        p += length;

        // Tab and carriage return become spaces so that words stay apart; a CR LF pair ends up as
        // a space and a newline.
        if (cp == '\t' || cp == '\r')
            cp = ' ';
        else if (cp != '\n' && isDroppedFromNotes (cp))
            continue;

        appendUtf8 (out, cp);
        ++appended;
    }

    // Trimming byte by byte cannot split a character, since every byte of a multi-byte UTF-8
    // sequence is 0x80 or higher. Text made only of blanks ends with begin equal to end and
    // returns empty.
    const auto isEdge = [] (char c) { return c == ' ' || c == '\n'; };
    std::size_t begin = 0, end = out.size();
    while (begin < end && isEdge (out[begin]))
        ++begin;
    while (end > begin && isEdge (out[end - 1]))
        --end;
    return out.substr (begin, end - begin);
}

} // namespace quorvane::appkit
