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
} // namespace

void write (const juce::ValueTree& tree, juce::MemoryBlock& destination)
{
    // An invalid tree creates no XML, so the destination is then left empty rather than holding
    // old bytes.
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
    if (length > maxTextBytes)
        return {};
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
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
