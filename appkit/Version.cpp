/*
 * Checks, reads, compares and formats three-part version texts. Two validators set the bar, one
 * for local texts with an optional "v" and one for the service's form, while parseVersion() takes
 * nearly anything and cannot report failure. Callers that care therefore validate first, as
 * isNewerVersion() does. The functions keep no state, and the helpers on views return parts of the
 * caller's text, which must outlive them.
 */
#include "appkit/Version.h"

#include <tuple>

namespace quorvane::appkit
{
namespace
{
constexpr int maxPartDigits = 6;

bool isDigit (char c) { return c >= '0' && c <= '9'; }

bool isSpace (char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed (std::string_view s)
{
    while (! s.empty() && isSpace (s.front()))
        s.remove_prefix (1);
    while (! s.empty() && isSpace (s.back()))
        s.remove_suffix (1);
    return s;
}

std::string_view withoutV (std::string_view s)
{
    if (! s.empty() && (s.front() == 'v' || s.front() == 'V'))
        s.remove_prefix (1);
    return s;
}

// Without a match find() gives npos, and substr() then returns the whole text.
std::string_view cutBefore (std::string_view s, char c) { return s.substr (0, s.find (c)); }

bool isZero (const Version& v) { return v.major == 0 && v.minor == 0 && v.patch == 0; }
} // namespace

bool isValidVersion (std::string_view text)
{
    const auto rest = withoutV (text);
    if (rest.empty())
        return false;

    // run counts the digits of the current part and restarts at each dot, so "1..2" fails at the
    // second dot and "1.2." at the end.
    int dots = 0, run = 0;
    for (const char c : rest)
    {
        if (isDigit (c))
        {
            if (++run > maxPartDigits)
                return false;
        }
        else if (c == '.')
        {
            if (run == 0)
                return false; // a dot must follow a digit
            ++dots;
            run = 0;
        }
        else
        {
            return false;
        }
    }
    return dots == 2 && run > 0;
}

bool isStrictVersion (std::string_view text)
{
    if (text.empty() || ! isDigit (text.front()) || text == "0.0.0")
        return false;

    int parts = 0;
    for (;;)
    {
        const auto dot = text.find ('.');
        const auto part = text.substr (0, dot);
        // A lone "0" is fine but "01" is not, so each version has a single spelling.
        if (part.empty() || part.size() > maxPartDigits || (part.size() > 1 && part.front() == '0'))
            return false;
        for (const char c : part)
            if (! isDigit (c))
                return false;
        ++parts;
        if (dot == std::string_view::npos)
            break;
        text.remove_prefix (dot + 1);
    }
    return parts == 3;
}

Version parseVersion (std::string_view text)
{
    Version v;
    std::uint32_t* parts[] = { &v.major, &v.minor, &v.patch };
    int dots = 0, run = 0;
    std::uint32_t current = 0;

    for (const char c : withoutV (text))
    {
        if (isDigit (c))
        {
            // Six digits reach 999999 at most, far below the 32-bit limit. A longer part voids the
            // parts already read too: 1.2.1234567 gives 0.0.0.
            if (++run > maxPartDigits)
                return {};
            current = current * 10 + static_cast<std::uint32_t> (c - '0');
        }
        else if (c == '.' && dots < 2)
        {
            *parts[dots++] = current;
            current = 0;
            run = 0;
        }
        else
        {
            break; // a third dot or any other byte ends the version
        }
    }

    *parts[dots] = current;
    // The last part has no dot after it and is stored after the loop; dots stops at 2, which keeps
    // the index inside the array.
    return v;
}

std::string formatVersion (std::string_view text)
{
    const auto v = parseVersion (text);
    return std::to_string (v.major) + "." + std::to_string (v.minor) + "." + std::to_string (v.patch);
}

bool isNewerVersion (std::string_view current, std::string_view candidate)
{
    if (candidate.empty() || ! isValidVersion (candidate))
        return false;

    const auto c = parseVersion (candidate);
    if (isZero (c))
        return false;
    if (current.empty() || ! isValidVersion (current))
        return true;

    const auto r = parseVersion (current);
    // Compares numbers from major down, so 0.10.0 is greater than 0.9.9, which a text comparison
    // would get wrong.
    return std::tie (c.major, c.minor, c.patch) > std::tie (r.major, r.minor, r.patch);
}

std::string withV (std::string_view text)
{
    const auto t = trimmed (text);
    if (t.empty())
        return {};
    if (t.front() == 'v' || t.front() == 'V')
        return "v" + std::string (t.substr (1));
    if (! isDigit (t.front()))
        return std::string (t);
    return "v" + std::string (t);
}

std::string releaseCore (std::string_view text)
{
    const auto t = withV (text);
    // Both suffix marks are cut, whichever comes first. If the rest is not a full version, as with
    // v1.2-rc1, the text is kept whole.
    const auto core = cutBefore (cutBefore (t, '-'), '+');
    return isValidVersion (core) ? std::string (core) : t;
}

std::string stampVersion (std::string_view text)
{
    const auto a = trimmed (text);
    const auto core = cutBefore (withoutV (a), '-');
    // Validity is judged on the trimmed text before the cut, which is how a suffix earns its "+".
    // Empty input gives "v0.0.0+".
    return "v" + (core.empty() ? std::string ("0.0.0") : std::string (core)) + (isValidVersion (a) ? "" : "+");
}

} // namespace quorvane::appkit
