#pragma once
// The compiled-in, pre-parsed form of a document (the factory presets ship
// in it) and its conversion into the ordinary form.

#include "presets/toml/Document.h"

#include <cstdint>

namespace reverb::toml
{

// A piece of string data; every key and string of one document lies in one.
struct FrozenChunk
{
    const char* data;
    uint32_t size;
};

// A reference into the chunk pool: low 32 bits the chunk, high 32 bits the
// byte offset in it.
struct FrozenString
{
    uint64_t ref = 0;
    uint32_t length = 0;
};

struct FrozenNode
{
    uint8_t kind = 0; // ValueKind
    uint8_t isInline = 0;
    uint8_t literal = 0;
    uint8_t scale = 0;
    uint8_t negativeZero = 0;
    int64_t payload = 0; // integer, decimal mantissa, or boolean (non-zero is true)
    FrozenString key;
    FrozenString text;
    uint32_t firstChild = 0;
    uint32_t childCount = 0;
    uint32_t line = 0, column = 0;
    uint32_t keyLine = 0, keyColumn = 0;
};

// Node 0 is the root table; the children of a container are the childCount
// nodes from firstChild on.
struct FrozenDocument
{
    const FrozenNode* nodes;
    uint32_t nodeCount;
    const FrozenChunk* strings;
    uint32_t chunkCount;
};

constexpr uint32_t frozenSource = 1;

// Every reference is bounds-checked: what points outside the document
// converts to an empty value instead of being read.
Table thaw (const FrozenDocument& document);

} // namespace reverb::toml
