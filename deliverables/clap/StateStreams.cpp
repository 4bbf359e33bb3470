#include "deliverables/clap/StateStreams.h"

#include "plugin/StateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

namespace reverb::clap
{
namespace
{
// The largest block the processor takes. A stream is read one byte beyond it,
// so that a longer one is refused without reading the rest.
constexpr size_t largestState = reverb::stateblock::maxBlockBytes;

// The host's bytes are outside data: read them with our own strict block
// reader, which refuses truncated text and entity tricks before parsing.
juce::ValueTree treeOf (const juce::MemoryBlock& block)
{
    if (block.getSize() == 0)
        return {};

    return reverb::stateblock::read (block.getData(), block.getSize());
}
} // namespace

bool writeAll (const clap_ostream& stream, const void* data, size_t size)
{
    if (stream.write == nullptr)
        return false;

    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        const int64_t written = stream.write (&stream, bytes, size);

        // Zero counts as a failure, since a stream that accepts nothing would keep this loop
        // running forever.
        if (written <= 0 || (uint64_t)written > size)
            return false;

        bytes += written;
        size -= (size_t)written;
    }

    return true;
}

bool readAll (const clap_istream& stream, juce::MemoryBlock& out)
{
    if (stream.read == nullptr)
        return false;

    char chunk[4096];
    out.reset();

    for (;;)
    {
        const auto wanted = std::min (sizeof (chunk), largestState + 1 - out.getSize());
        const int64_t got = stream.read (&stream, chunk, wanted);

        if (got == 0)
            return true;

        if (got < 0 || (uint64_t)got > wanted)
            return false;

        out.append (chunk, (size_t)got);

        if (out.getSize() > largestState)
            return false;
    }
}

bool isSameKindOfState (const juce::MemoryBlock& restored, const juce::MemoryBlock& current)
{
    if (current.getSize() == 0)
        return restored.getSize() == 0;

    const auto currentTree = treeOf (current);

    // Current state that does not parse as a tree gives no type to compare, so any restored block
    // that is not empty is accepted.
    if (! currentTree.isValid())
        return restored.getSize() > 0;

    const auto restoredTree = treeOf (restored);
    return restoredTree.isValid() && restoredTree.getType() == currentTree.getType();
}
} // namespace reverb::clap
