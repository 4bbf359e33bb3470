#pragma once
// The canonical writer: one document, one text. The reader reads that text
// back into an equal document.

#include "presets/toml/Document.h"
#include "presets/toml/Limits.h"

#include <string>

namespace reverb::toml
{

// Canonical text of root; the empty text when the document cannot be written.
std::string write (const Table& root, const Limits& limits);

struct CanonicalSize
{
    uint64_t bytes = 0;
    bool failed = false;
};

// The length write() would produce, failing exactly where write() fails.
CanonicalSize canonicalSize (const Table& root, const Limits& limits);

// Key as written: bare when it can be, else a quoted basic string.
std::string keyText (std::string_view key);

} // namespace reverb::toml
