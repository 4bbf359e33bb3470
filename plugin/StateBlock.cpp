/*
 * Packs a state tree into a length-prefixed block of XML text and unpacks it again. Reading passes
 * a fixed series of gates: the header yields the block's extent, the text length is capped, the
 * bytes are checked as UTF-8, and a scan without recursion measures the nesting. Only then does
 * the framework parse the text, so its recursion is bounded before it starts. Failing any gate
 * gives an invalid tree. The functions share no mutable state; a scan's position lives in a
 * Scanner made for that one call.
 */
#include "plugin/StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <limits>
#include <vector>

namespace reverb::stateblock
{
namespace
{
constexpr uint32_t magic = 0x21324356; // "VC2!" read as a little-endian number

uint32_t readLittleEndian32 (const uint8_t* p)
{
    // Widening each byte before the shift keeps a top byte of 0x80 or more out of the sign bit of
    // an int. The caller guarantees four readable bytes; alignment does not matter.
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no NUL.
bool isStrictUtf8 (const uint8_t* s, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        const uint8_t c = s[i];
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }

        int extra;
        // minimum is the smallest code point that needs this sequence length; a smaller result is
        // an overlong form.
        uint32_t cp, minimum;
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

        // i < n holds here, so the subtraction cannot wrap. A lone C3 as the last byte leaves 1 <=
        // 1 and is refused before the missing byte is read.
        if (n - i <= (size_t)extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const uint8_t cc = s[i + (size_t)k];
            if ((cc & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (cc & 0x3Fu);
        }
        // C0 80 decodes to 0, below its minimum of 0x80; ED A0 80 decodes to the surrogate 0xD800;
        // F4 90 80 80 decodes to 0x110000, past the end of Unicode.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += (size_t)extra + 1;
    }
    return true;
}

// A hand-written check of the XML subset that the framework's writer produces:
// an optional header, one element tree with double- or single-quoted
// attributes, text, the five named entities and numeric references. Anything
// else (comments, CDATA, declarations, other entities, mismatched tags) is
// refused, so that the framework's recursive parser only ever sees documents
// whose nesting this scan has counted.
class Scanner
{
public:
    // Keeps a pointer to the caller's text, which must outlive the scan. No terminator is needed,
    // as reads are bounded by the length.
    Scanner (const char* text, size_t length) : s (text), n (length) {}

    // Good for one call per Scanner, since neither the position nor the depth is reset. Anything
    // but white space after the root element makes the result -1.
    int depth()
    {
        skipSpace();
        if (startsWith ("<?xml"))
        {
            if (! skipPast ("?>"))
                return -1;
            skipSpace();
        }

        if (! element())
            return -1;
        skipSpace();
        return i == n ? deepest : -1;
    }

private:
    // The name is held as an offset into the text, so closeTag can compare it without a copy.
    struct OpenTag
    {
        size_t nameStart, nameLength;
        int children = 0;
    };

    // Each pass consumes one closing tag, one opening tag or one run of text. The loop ends when
    // the root closes, or at once for a self-closing root.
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
            else if (at ('<'))
            {
                // The child is charged to its parent before it is pushed itself. Text runs do not
                // count as children.
                if (++elements > maxElements || (! open.empty() && ++open.back().children > maxChildren))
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
                    // A self-closing element is never pushed but still adds a level: in
                    // <a><b/></a> the stack holds one tag at b, giving depth 2.
                    deepest = juce::jmax (deepest, (int)open.size() + 1);
                }
            }
            else if (open.empty() || i == n || ! text())
            {
                // Covers text outside the root, input ending with tags still open, and a bad
                // entity. At the end of input text() would succeed without advancing, so without
                // the i == n test the loop would never finish.
                return false;
            }
        } while (! open.empty());
        return true;
    }

    // Sets selfClosing only to true, so the caller must pass it in as false.
    bool openTag (size_t& nameStart, size_t& nameLength, bool& selfClosing)
    {
        ++i; // '<'
        nameStart = i;
        if (! name())
            return false;
        nameLength = i - nameStart;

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
            // The limit is tested after both tag endings, so exactly maxAttributes attributes
            // still pass. White space is required before each one: a="1"b="2" is refused.
            if (attributes == maxAttributes || ! spaced || ! name())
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

    bool closeTag (size_t openStart, size_t openLength)
    {
        i += 2; // "</"
        const size_t start = i;
        if (! name())
            return false;
        // Comparing lengths first keeps memcmp inside both names. Case matters here, unlike in
        // entity names.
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
        // Each name includes its semicolon, so "&ampx" does not match, and is in lower case
        // because only the text is lowered for the comparison.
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
        // Takes up to nine digits so that a ninth can be noticed: eight pass, nine stop the loop
        // and are refused below.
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

    // The result tells whether any space was there; openTag needs it to separate attributes.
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
    // Yields a zero byte past the end, which matches neither '/' nor '>', so callers need no
    // bounds check.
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
    size_t i = 0;
    int deepest = 0;
};
} // namespace

void write (const juce::ValueTree& tree, juce::MemoryBlock& destination)
{
    // An invalid tree creates no XML, so the destination is then left empty rather than holding
    // old bytes.
    destination.reset();
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

int xmlDepth (const char* text, size_t length) { return Scanner (text, length).depth(); }

size_t extent (const void* data, size_t size)
{
    // Ten bytes are the smallest block: eight of header, one of text and the zero. This also keeps
    // size - 9 below from wrapping.
    if (data == nullptr || size < 10)
        return 0;

    const auto* bytes = static_cast<const uint8_t*> (data);
    if (readLittleEndian32 (bytes) != magic)
        return 0;

    const size_t length = readLittleEndian32 (bytes + 4);
    // With size 20 the longest text is 11 bytes, its zero at index 19. Bytes after the block are
    // allowed. The int limit matters because the framework takes text lengths as int.
    if (length == 0 || length > size - 9 || length > (size_t)std::numeric_limits<int>::max() || bytes[8 + length] != 0)
        return 0;
    return 8 + length + 1;
}

juce::ValueTree read (const void* data, size_t size)
{
    const auto blockSize = extent (data, size);
    if (blockSize == 0)
        return {};

    const auto* bytes = static_cast<const uint8_t*> (data);
    const size_t length = blockSize - 9;
    // Comes before the checks that walk the whole text, so an oversized block costs no scan.
    if (length > maxTextBytes)
        return {};
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    if (! isStrictUtf8 (bytes + 8, length))
        return {};

    const int depth = xmlDepth (text, length);
    // The lower bound also catches the scanner's -1.
    if (depth < 1 || depth > maxDepth)
        return {};

    auto xml = juce::parseXML (juce::String::fromUTF8 (text, (int)length));
    if (xml == nullptr)
        return {};
    return juce::ValueTree::fromXml (*xml);
}

bool deeperThan (const juce::ValueTree& tree, int levels)
{
    if (! tree.isValid())
        return false;

    // Depth-first with an explicit stack of (tree, its level).
    std::vector<std::pair<juce::ValueTree, int>> stack { { tree, 1 } };
    while (! stack.empty())
    {
        // Copies the entry, because a reference into the stack would dangle after pop_back and the
        // pushes below.
        auto [node, level] = stack.back();
        stack.pop_back();
        // Stops at the first node that is too deep: with levels 1, a single child at level 2 is
        // enough.
        if (level > levels)
            return true;
        for (const auto& child : node)
            stack.emplace_back (child, level + 1);
    }
    return false;
}
} // namespace reverb::stateblock
