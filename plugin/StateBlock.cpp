#include "plugin/StateBlock.h"

#include "plugin/XmlScan.h"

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

        if (n - i <= (size_t)extra)
            return false;
        for (int k = 1; k <= extra; ++k)
        {
            const uint8_t cc = s[i + (size_t)k];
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
} // namespace

void write (const juce::ValueTree& tree, juce::MemoryBlock& destination)
{
    destination.reset();
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

int xmlDepth (const char* text, size_t length)
{
    xmlscan::Limits limits;
    limits.maxChildren = maxChildren;
    limits.maxAttributes = maxAttributes;
    limits.maxElements = maxElements;
    return xmlscan::depth (text, length, limits);
}

size_t extent (const void* data, size_t size)
{
    if (data == nullptr || size < 10)
        return 0;

    const auto* bytes = static_cast<const uint8_t*> (data);
    if (readLittleEndian32 (bytes) != magic)
        return 0;

    const size_t length = readLittleEndian32 (bytes + 4);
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
    if (length > maxTextBytes)
        return {};
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    if (! isStrictUtf8 (bytes + 8, length))
        return {};

    const int depth = xmlDepth (text, length);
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
        auto [node, level] = stack.back();
        stack.pop_back();
        if (level > levels)
            return true;
        for (const auto& child : node)
            stack.emplace_back (child, level + 1);
    }
    return false;
}
} // namespace reverb::stateblock
