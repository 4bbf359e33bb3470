#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace reverb::stateblock
{
// Deepest element nesting a state block may hold. The real format nests six
// levels (ReverbState, Workspace, Snaps, Snap, Reverb, PARAM); anything much
// deeper is not ours and is refused before any recursive parsing.
constexpr int maxDepth = 10;

// What else a block may hold, each a generous multiple of what the product
// writes (at most about 12 KB of text, 28 children and 30 attributes per
// element, 124 elements in all), so that a newer version's state still loads
// while junk, which would cost time on every save and timer tick, is refused.
constexpr size_t maxTextBytes = 1u << 20;
constexpr int maxChildren = 256;
constexpr int maxAttributes = 256;
constexpr int maxElements = 4096;

// The largest block read takes: the magic, the length, the text, the zero.
constexpr size_t maxBlockBytes = 8 + maxTextBytes + 1;

// Writes the tree in the framework's binary XML form: "VC2!", the 32-bit
// little-endian length of the XML text, the text on one line, a zero byte.
void write (const juce::ValueTree& tree, juce::MemoryBlock& destination);

// The bytes the block at data spans by its own header: the magic, the length,
// the text and its terminating zero. 0 when the header is not ours or the
// block does not fit in size. Reads nothing beyond the block, so a size that
// claims more than the data holds is harmless while the block itself fits.
size_t extent (const void* data, size_t size);

// Reads a block written by write, within its extent. Returns an invalid tree,
// having parsed nothing recursively, when the block is not one: no extent,
// text that is not UTF-8, beyond any of the limits above, a document type
// declaration, or XML the framework cannot read.
juce::ValueTree read (const void* data, size_t size);

// Whether the tree nests deeper than levels (the tree itself is level 1).
// Iterative, so it is safe on any tree.
bool deeperThan (const juce::ValueTree& tree, int levels);

// Element nesting depth of XML text, scanned without recursion; -1 when the
// text is not of the writer's subset (a document type declaration, whose
// entities the framework's parser would expand recursively, for one) or holds
// more children, attributes or elements than the limits above.
int xmlDepth (const char* text, size_t length);
} // namespace reverb::stateblock
