#pragma once
// The 48 factory presets in seven categories, compiled in as pre-parsed
// documents and decoded once, on first use, by the strict preset decoder.

#include "presets/PresetSchema.h"
#include "presets/toml/Frozen.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace reverb::factory
{

constexpr size_t documentCount = 48;

struct Document
{
    int32_t category;      // index into categories()
    std::string_view path; // "<category>/<nn>-<words>.toml"
    toml::FrozenDocument document;
};

extern const std::array<Document, documentCount> documents;

struct Entry
{
    int32_t category;
    std::string path;
    PresetRecord preset;
};

// The decoded list, in the order of documents; built on the first call, from
// any thread, then read-only. A document that fails to decode is left out.
const std::vector<Entry>& entries();

// The seven category names, in order.
const std::vector<std::string>& categories();

int count();
// Category of the entry at index, or -1 outside the list.
int categoryOf (int index);
// Preset name of the entry at index, or empty outside the list.
std::string nameOf (int index);
std::vector<std::string> categoryNames();

} // namespace reverb::factory
