#include "plugin/XmlScan.h"

#include <juce_core/juce_core.h>

#include <cstring>
#include <utility>
#include <vector>

namespace reverb::xmlscan
{
namespace
{
// A hand-written check of the XML subset that the framework's writer produces:
// an optional header, one element tree with double- or single-quoted
// attributes, text, the five named entities and numeric references. Anything
// else (declarations, other entities, mismatched tags; comments and CDATA
// unless hand edits are allowed) is refused, so that the framework's recursive
// parser only ever sees documents whose nesting this scan has counted.
class Scanner
{
public:
    Scanner (const char* text, size_t length, const Limits& l) : s (text), n (length), limits (l) {}

    int depth()
    {
        if (limits.handEdits && startsWith ("\xEF\xBB\xBF"))
            i += 3;
        skipSpace();
        if (startsWith ("<?xml"))
        {
            if (! skipPast ("?>"))
                return -1;
            skipSpace();
        }
        if (! skipComments())
            return -1;

        if (! element())
            return -1;
        skipSpace();
        if (! skipComments())
            return -1;
        return i == n ? deepest : -1;
    }

private:
    struct OpenTag
    {
        size_t nameStart, nameLength;
        int children = 0;
    };

    bool element()
    {
        // Iterative: the open tags live on an explicit stack.
        std::vector<OpenTag> open;
        int elements = 0;
        do
        {
            if (at ('<') && peek (1) == '/')
            {
                if (open.empty() || ! closeTag (open.back().nameStart, open.back().nameLength))
                    return false;
                open.pop_back();
            }
            else if (limits.handEdits && ! open.empty() && startsWith ("<!--"))
            {
                if (! skipComment())
                    return false;
            }
            else if (limits.handEdits && ! open.empty() && startsWith ("<![CDATA["))
            {
                i += 9;
                if (! skipPast ("]]>"))
                    return false;
            }
            else if (at ('<'))
            {
                if (++elements > limits.maxElements || (! open.empty() && ++open.back().children > limits.maxChildren))
                    return false;
                bool selfClosing = false;
                size_t nameStart = 0, nameLength = 0;
                if (! openTag (nameStart, nameLength, selfClosing))
                    return false;
                if (! selfClosing)
                {
                    open.push_back ({ nameStart, nameLength });
                    deepest = juce::jmax (deepest, (int)open.size());
                }
                else
                {
                    deepest = juce::jmax (deepest, (int)open.size() + 1);
                }
            }
            else if (open.empty() || i == n || ! text())
            {
                return false;
            }
        } while (! open.empty());
        return true;
    }

    bool openTag (size_t& nameStart, size_t& nameLength, bool& selfClosing)
    {
        ++i; // '<'
        nameStart = i;
        if (! name())
            return false;
        nameLength = i - nameStart;

        tagAttributes.clear();
        for (int attributes = 0;; ++attributes)
        {
            const bool spaced = skipSpace();
            if (at ('>'))
            {
                ++i;
                return true;
            }
            if (at ('/') && peek (1) == '>')
            {
                i += 2;
                selfClosing = true;
                return true;
            }
            const size_t attributeStart = i;
            if (attributes == limits.maxAttributes || ! spaced || ! name() || repeats (attributeStart))
                return false;
            skipSpace();
            if (! at ('='))
                return false;
            ++i;
            skipSpace();
            if (! quoted())
                return false;
        }
    }

    // Whether the attribute name that ends here was in the tag already, and
    // notes it. A name given twice is not XML: the framework's tree would
    // read the first value and write the last.
    bool repeats (size_t start)
    {
        const size_t length = i - start;
        for (const auto& [seenStart, seenLength] : tagAttributes)
            if (seenLength == length && std::memcmp (s + seenStart, s + start, length) == 0)
                return true;
        tagAttributes.emplace_back (start, length);
        return false;
    }

    bool closeTag (size_t openStart, size_t openLength)
    {
        i += 2; // "</"
        const size_t start = i;
        if (! name())
            return false;
        if (i - start != openLength || std::memcmp (s + start, s + openStart, openLength) != 0)
            return false;
        skipSpace();
        if (! at ('>'))
            return false;
        ++i;
        return true;
    }

    bool quoted()
    {
        if (! at ('"') && ! at ('\''))
            return false;
        const char quote = s[i++];
        while (i < n && s[i] != quote)
        {
            if (s[i] == '<')
                return false;
            if (s[i] == '&')
            {
                if (! entity())
                    return false;
            }
            else
            {
                ++i;
            }
        }
        if (i == n)
            return false;
        ++i;
        return true;
    }

    bool text()
    {
        while (i < n && s[i] != '<')
        {
            if (s[i] == '&')
            {
                if (! entity())
                    return false;
            }
            else
            {
                ++i;
            }
        }
        return true;
    }

    bool entity()
    {
        ++i; // '&'
        for (const char* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            if (startsWithIgnoringCase (named))
            {
                i += std::strlen (named);
                return true;
            }
        }
        if (! at ('#'))
            return false;
        ++i;
        const bool hex = at ('x') || at ('X');
        if (hex)
            ++i;
        const size_t start = i;
        while (i < n && i - start <= 8 &&
               (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar)s[i]) >= 0
                    : (s[i] >= '0' && s[i] <= '9')))
            ++i;
        if (i == start || i - start > 8 || ! at (';'))
            return false;
        ++i;
        return true;
    }

    bool name()
    {
        const size_t start = i;
        while (i < n && isNameChar (s[i]))
            ++i;
        return i > start;
    }

    static bool isNameChar (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    // Comments and the spaces around them, outside the root element.
    bool skipComments()
    {
        while (limits.handEdits && startsWith ("<!--"))
        {
            if (! skipComment())
                return false;
            skipSpace();
        }
        return true;
    }

    // A comment ends at the first "-->" after its "<!--", where the
    // framework's reader ends it: "<!-->" opens one and does not close it.
    // Ending it sooner would let through what the reader then takes as
    // markup that this scan never saw (and on which it may loop for ever).
    bool skipComment()
    {
        i += 4;
        return skipPast ("-->");
    }

    bool skipSpace()
    {
        const size_t start = i;
        while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
        return i > start;
    }

    bool skipPast (const char* token)
    {
        const size_t len = std::strlen (token);
        for (; i + len <= n; ++i)
        {
            if (std::memcmp (s + i, token, len) == 0)
            {
                i += len;
                return true;
            }
        }
        return false;
    }

    bool at (char c) const { return i < n && s[i] == c; }
    char peek (size_t ahead) const { return i + ahead < n ? s[i + ahead] : '\0'; }

    bool startsWith (const char* token) const
    {
        const size_t len = std::strlen (token);
        return i + len <= n && std::memcmp (s + i, token, len) == 0;
    }

    bool startsWithIgnoringCase (const char* token) const
    {
        const size_t len = std::strlen (token);
        if (i + len > n)
            return false;
        for (size_t k = 0; k < len; ++k)
            if (juce::CharacterFunctions::toLowerCase ((juce::juce_wchar)s[i + k]) != (juce::juce_wchar)token[k])
                return false;
        return true;
    }

    const char* s;
    size_t n;
    const Limits& limits;
    size_t i = 0;
    int deepest = 0;
    std::vector<std::pair<size_t, size_t>> tagAttributes; // the open tag's names so far: start, length
};
} // namespace

bool isStrictUtf8 (const char* text, size_t n)
{
    const auto* s = reinterpret_cast<const unsigned char*> (text);
    size_t i = 0;
    while (i < n)
    {
        const unsigned char c = s[i];
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra;
        juce::uint32 cp, minimum;
        if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            cp = c & 0x1Fu;
            minimum = 0x80;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            cp = c & 0x0Fu;
            minimum = 0x800;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            cp = c & 0x07u;
            minimum = 0x10000;
        }
        else
            return false;

        if (n - i <= (size_t)extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const unsigned char cc = s[i + (size_t)k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += (size_t)extra + 1;
    }
    return true;
}

int depth (const char* text, size_t length, const Limits& limits)
{
    // The framework's reader takes any byte sequence as some character: a
    // stray continuation byte or an overlong form can be a '<' to it that
    // this scan never saw, and a sequence cut at the end is read past it.
    if (! isStrictUtf8 (text, length))
        return -1;
    return Scanner (text, length, limits).depth();
}
} // namespace reverb::xmlscan
