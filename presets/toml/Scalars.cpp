// Strings, booleans and numbers at the reader's cursor.

#include "presets/toml/Parser.h"

#include "presets/toml/Utf8.h"

namespace reverb::toml
{
namespace
{

// Takes an int so that the result of peek() can be tested directly; a negative value is not a
// digit.
bool isDigit (int c) { return c >= '0' && c <= '9'; }

// Accepts both letter cases. Everything else, negative values included, gives -1, so readEscape
// rejects a bad digit with one test.
int hexValue (int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The stop byte is left for the caller: in [12,13] the first token is 12 and the comma stays at
// the cursor. Bytes not listed here, such as a quote, remain in the token and make it an invalid
// number.
bool endsToken (char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ']' || c == '}' || c == '#';
}

// Relies on readEscape having ruled out surrogates and values above U+10FFFF; neither is tested
// here. The lead byte takes the top bits and each later byte the next six, so U+20AC becomes E2 82
// AC.
void appendUtf8 (std::string& out, uint32_t cp)
{
    if (cp < 0x80)
    {
        out.push_back (static_cast<char> (cp));
    }
    else if (cp < 0x800)
    {
        out.push_back (static_cast<char> (0xC0 | (cp >> 6)));
        out.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        out.push_back (static_cast<char> (0xE0 | (cp >> 12)));
        out.push_back (static_cast<char> (0x80 | ((cp >> 6) & 0x3F)));
        out.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
    }
    else
    {
        out.push_back (static_cast<char> (0xF0 | (cp >> 18)));
        out.push_back (static_cast<char> (0x80 | ((cp >> 12) & 0x3F)));
        out.push_back (static_cast<char> (0x80 | ((cp >> 6) & 0x3F)));
        out.push_back (static_cast<char> (0x80 | (cp & 0x3F)));
    }
}

// A run of digits with single underscores between digits, from i on.
// Returns the number of digits, or -1 for a misplaced underscore.
int digitRun (std::string_view t, size_t& i, int maxDigits, size_t& tooManyAt)
{
    int digits = 0;
    while (i < t.size())
    {
        if (isDigit (t[i]))
        {
            ++digits;
            // Marks only the first digit past the limit, so that the error can point at it.
            // Counting goes on, and tooManyAt stays untouched when the run fits.
            if (digits == maxDigits + 1)
                tooManyAt = i;
            ++i;
        }
        else if (t[i] == '_')
        {
            // An underscore needs a digit on both sides: 1_000 counts four digits, while _1, 1_
            // and 1__0 return -1.
            if (digits == 0 || i + 1 >= t.size() || ! isDigit (t[i + 1]))
                return -1;
            ++i;
        }
        else
        {
            // Another character ends the run without an error and i stays on it; readNumber
            // decides whether it may stand there.
            break;
        }
    }
    return digits;
}

} // namespace

// The string readers call this after each append, so a string passes its limit by one sequence at
// most before reading stops. A length equal to the limit is accepted.
bool Parser::checkLength (const std::string& s, bool keyMode, size_t offset)
{
    if (keyMode ? s.size() > maxKeyBytes : s.size() > limits.stringBytes)
        return fail (keyMode ? ParseErrorKind::KeyLimit : ParseErrorKind::StringLimit, offset);
    return true;
}

bool Parser::readScalar (Value& out)
{
    const int c = peek();
    // These characters cannot begin a value, so a comment straight after the equals sign is
    // reported as a missing value, not as an unsupported one.
    if (c < 0 || c == '\n' || c == '\r' || c == '#' || c == ',' || c == ']' || c == '}')
        return fail (ParseErrorKind::ExpectedValue, cursor);
    // Taken before the cursor moves, but stored only after out is assigned, because that
    // assignment replaces the whole Value.
    const Position position = positionAt (cursor);
    std::string s;
    bool literal = false;
    if (c == '"')
    {
        // Two quotes followed by something else are an empty basic string; the third quote makes
        // it the multi-line form.
        const bool multiLine = cursor + 3 < length && peek (1) == '"' && peek (2) == '"';
        if (! (multiLine ? readMultiLineString (s, '"') : readBasicString (s, false)))
            return false;
    }
    else if (c == '\'' && peek (1) == '\'' && peek (2) == '\'' &&
             (peek (3) == '\n' || (peek (3) == '\r' && peek (4) == '\n')))
    {
        // Single quotes open a string only as three in a row with a line end right behind them.
        // Other uses fall through to UnsupportedValue.
        if (! readMultiLineString (s, '\''))
            return false;
        // Remembered so that the writer can choose the quoted-by-apostrophes form again.
        literal = true;
    }
    else if (isDigit (c) || c == '+' || c == '-' || c == 't' || c == 'f')
    {
        if (! readToken (out))
            return false;
        out.position = position;
        return true;
    }
    else
    {
        return fail (ParseErrorKind::UnsupportedValue, cursor);
    }
    out = Value (std::move (s));
    out.literal = literal;
    out.position = position;
    return true;
}

// Measuring against end means that a sequence cut off there counts as ill-formed and is never
// copied in part.
bool Parser::copySequence (std::string& out)
{
    const size_t n = utf8SequenceLength (text + cursor, end - cursor);
    if (n == 0)
        return fail (ParseErrorKind::InvalidUtf8, cursor);
    out.append (text + cursor, n);
    cursor += n;
    return true;
}

// Enters with the cursor on the backslash. On success the cursor is past the escape and out has
// grown by one character, or by none for a line-ending backslash.
bool Parser::readEscape (std::string& out, bool multiLine)
{
    const size_t backslash = cursor;
    ++cursor;
    if (atEnd())
        return fail (ParseErrorKind::UnterminatedString, cursor);
    const int c = peek();
    switch (c)
    {
        case 'b':
            out.push_back ('\b');
            ++cursor;
            return true;
        case 't':
            out.push_back ('\t');
            ++cursor;
            return true;
        case 'n':
            out.push_back ('\n');
            ++cursor;
            return true;
        case 'f':
            out.push_back ('\f');
            ++cursor;
            return true;
        case 'r':
            out.push_back ('\r');
            ++cursor;
            return true;
        case '"':
            out.push_back ('"');
            ++cursor;
            return true;
        case '\\':
            out.push_back ('\\');
            ++cursor;
            return true;
        case 'u':
        case 'U':
        {
            // Eight hex digits fill exactly 32 bits, so cp cannot overflow before its range is
            // checked.
            const int digits = c == 'u' ? 4 : 8;
            ++cursor;
            uint32_t cp = 0;
            for (int k = 0; k < digits; ++k)
            {
                const int h = hexValue (peek());
                if (h < 0)
                    return fail (ParseErrorKind::InvalidUnicodeEscape, cursor);
                cp = cp * 16 + static_cast<uint32_t> (h);
                ++cursor;
            }
            if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
                return fail (ParseErrorKind::InvalidUnicodeEscape, backslash);
            appendUtf8 (out, cp);
            return true;
        }
        default: break;
    }
    if (multiLine && (c == ' ' || c == '\t' || atLineEnd()))
    {
        // A line-ending backslash swallows the line end and the blank space after it.
        size_t p = cursor;
        while (p < end && (text[p] == ' ' || text[p] == '\t'))
            ++p;
        if (p >= end)
            return fail (ParseErrorKind::UnterminatedString, p);
        // Blanks after the backslash are allowed only if a line end follows them. The scan uses p,
        // so the cursor still marks the character after the backslash for this error.
        if (text[p] != '\n' && ! (text[p] == '\r' && p + 1 < end && text[p + 1] == '\n'))
            return fail (ParseErrorKind::InvalidEscape, cursor);
        cursor = p;
        for (;;)
        {
            // A pass that moves nothing ends the loop, so several blank lines and the indent of
            // the next text line all vanish.
            const size_t before = cursor;
            skipBlanks();
            skipLineEnd();
            if (cursor == before)
                return true;
        }
    }
    return fail (ParseErrorKind::InvalidEscape, cursor);
}

// Reads quoted keys as well as values; keyMode changes only which length limit applies.
bool Parser::readBasicString (std::string& out, bool keyMode)
{
    ++cursor; // opening quote
    for (;;)
    {
        if (atEnd())
            return fail (ParseErrorKind::UnterminatedString, cursor);
        const int c = peek();
        if (c == '"')
        {
            ++cursor;
            return true;
        }
        if (c == '\n' || c == '\r')
            return fail (ParseErrorKind::UnterminatedString, cursor);
        // Kept so that a length error points at the start of the character or escape that crossed
        // the limit.
        const size_t start = cursor;
        if (! (c == '\\' ? readEscape (out, false) : copySequence (out)))
            return false;
        if (! checkLength (out, keyMode, start))
            return false;
    }
}

// A run of three or more quotes closes the string; up to two quotes before
// the closing three still belong to it. Escapes apply in basic strings only.
bool Parser::readMultiLineString (std::string& out, char quote)
{
    const bool escapes = quote == '"';
    cursor += 3;
    // A line end right after the opening quotes is not part of the string.
    skipLineEnd();
    for (;;)
    {
        if (atEnd())
            return fail (ParseErrorKind::UnterminatedString, cursor);
        const int c = peek();
        const size_t start = cursor;
        if (c == quote)
        {
            size_t run = 0;
            while (peek (run) == quote)
                ++run;
            const bool closes = run >= 3;
            // Five quotes give two of content and three that close; two quotes are both content.
            // Of six, only five are consumed and the last is left for the caller to judge.
            const size_t content = closes ? (run > 5 ? 5 : run) - 3 : run;
            for (size_t k = 0; k < content; ++k)
            {
                out.push_back (quote);
                if (! checkLength (out, false, start + k))
                    return false;
            }
            cursor += closes ? content + 3 : run;
            if (closes)
                return true;
            continue;
        }
        if (c == '\n' || c == '\r')
        {
            skipLineEnd();
            // Either style of line end is stored as a single \n, so the value does not depend on
            // how the file was saved.
            out.push_back ('\n');
        }
        else if (! (escapes && c == '\\' ? readEscape (out, true) : copySequence (out)))
        {
            return false;
        }
        if (! checkLength (out, false, start))
            return false;
    }
}

bool Parser::readToken (Value& out)
{
    const size_t start = cursor;
    size_t stop = cursor;
    while (stop < end && ! endsToken (text[stop]))
        ++stop;
    // A token cut short by a faulty byte is that fault, not a bad number.
    if (stop == end && hasFault)
        return fail (faultKind, faultOffset);
    // Set before the token is judged, so errors found later use start instead of the cursor.
    cursor = stop;
    const std::string_view token (text + start, stop - start);
    if (token == "true" || token == "false")
    {
        out = Value (token == "true");
        return true;
    }
    return readNumber (token, start, out);
}

// Checks the shape of the whole token first and computes the value in a second pass, which can
// then skip underscores and the point. For 1_2.50 that yields mantissa 1250 and scale 2.
bool Parser::readNumber (std::string_view t, size_t start, Value& out)
{
    size_t i = 0;
    const bool negative = i < t.size() && t[i] == '-';
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    const size_t integerStart = i;
    size_t tooManyAt = 0;
    const int integerDigits = digitRun (t, i, 1 << 30, tooManyAt);
    // Refuses leading zeros such as 007 or 01.5, but accepts 0 and 0.5. The count is tested first,
    // since a lone sign has no character at integerStart.
    if (integerDigits <= 0 || (t[integerStart] == '0' && integerDigits > 1))
        return fail (ParseErrorKind::InvalidNumber, start);
    bool isDecimal = false;
    int fractionDigits = 0;
    if (i < t.size() && t[i] == '.')
    {
        isDecimal = true;
        ++i;
        if (i >= t.size() || ! isDigit (t[i]))
            return fail (ParseErrorKind::InvalidNumber, start);
        tooManyAt = 0;
        fractionDigits = digitRun (t, i, static_cast<int> (maxFractionDigits), tooManyAt);
        // Zero can mean "not exceeded" because a fraction digit has at least one digit and the
        // point before it. This test precedes the underscore test, so an overlong fraction is
        // reported as such.
        if (tooManyAt != 0)
            return fail (ParseErrorKind::DecimalScale, start + tooManyAt);
        if (fractionDigits < 0)
            return fail (ParseErrorKind::InvalidNumber, start);
    }
    // Leftover characters, as in 1.5e3 or 1979-05-27, make the token invalid.
    if (i != t.size())
        return fail (ParseErrorKind::InvalidNumber, start);

    // Every step is checked before it is taken, so nothing can overflow.
    const uint64_t limit =
        isDecimal ? uint64_t (Decimal::maxMagnitude) : (negative ? uint64_t (1) << 63 : (uint64_t (1) << 63) - 1);
    uint64_t value = 0;
    for (size_t k = integerStart; k < t.size(); ++k)
    {
        if (! isDigit (t[k]))
            continue;
        const auto d = static_cast<uint64_t> (t[k] - '0');
        // With the limit 9223372036854775807 and 922337203685477580 read so far, a next digit 7
        // passes and an 8 fails. A negative integer may go one higher, so there the 8 passes too.
        if (value > (limit - d) / 10)
            return fail (isDecimal ? ParseErrorKind::DecimalRange : ParseErrorKind::IntegerRange, start);
        value = value * 10 + d;
    }
    // The magnitude 2^63 has no positive int64_t, so it maps straight to INT64_MIN and the
    // negation below is skipped.
    const int64_t magnitude = value == (uint64_t (1) << 63) ? INT64_MIN : static_cast<int64_t> (value);
    const int64_t signedValue = negative && value != (uint64_t (1) << 63) ? -magnitude : magnitude;
    if (! isDecimal)
    {
        out = Value (signedValue);
        return true;
    }
    Decimal d;
    d.mantissa = signedValue;
    d.scale = static_cast<uint8_t> (fractionDigits);
    // A mantissa of zero cannot carry a sign, so -0.0 keeps it in this flag. The integer -0 simply
    // becomes 0.
    d.negativeZero = negative && value == 0;
    out = Value (d);
    return true;
}

} // namespace reverb::toml
