#pragma once

#include "deliverables/clap/ClapAbi.h"

#include <juce_core/juce_core.h>

namespace reverb::clap
{
// Hosts' streams may take or give only part of a request per call.
bool writeAll (const clap_ostream& stream, const void* data, size_t size);

// Reads to the end of the stream; false on a stream error or a stream longer
// than the largest block the processor takes, of which it reads one byte more.
bool readAll (const clap_istream& stream, juce::MemoryBlock& out);

// A restored block must be of the kind the processor writes: the framework's
// XML state with the same root element, or, for a processor without state,
// empty. Blocks of a processor's own binary format cannot be judged here and
// pass on to the processor.
bool isSameKindOfState (const juce::MemoryBlock& restored, const juce::MemoryBlock& current);
} // namespace reverb::clap
