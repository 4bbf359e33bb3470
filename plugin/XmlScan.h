#pragma once

#include <cstddef>

namespace reverb::xmlscan
{
// What a document may hold before the framework's recursive reader sees it.
struct Limits
{
    int maxChildren = 256;
    int maxAttributes = 256;
    int maxElements = 4096;
    // Comments, character data and a byte-order mark, which hand edits of a
    // file may bring; the framework's reader takes them without recursion.
    bool handEdits = false;
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no NUL.
bool isStrictUtf8 (const char* text, size_t length);

// Element nesting depth of XML text, scanned without recursion; -1 when the
// text is not strict UTF-8 or not of the framework writer's subset (a document type declaration,
// whose entities the framework's parser would expand recursively, for one) or
// holds more children, attributes or elements than the limits allow.
int depth (const char* text, size_t length, const Limits& limits);
} // namespace reverb::xmlscan
