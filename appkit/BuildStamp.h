#pragma once

// The about panel's build-stamp table as text: its rows, the widths of its
// columns in a font, and the aligned plain text the clipboard gets.

#include "appkit/VersionBadge.h"

#include <array>
#include <vector>

namespace quorvane::appkit::buildstamp
{

struct Row
{
    juce::String name;
    VersionBadge::Description shown;
};

// The product row, the core row (when the Config names a core version) and
// one row per build part.
std::vector<Row> rowsFor (const VersionBadge::Config& config, const juce::String& currentVersion);

inline constexpr int columnCount = 5; // name, version, tag, hash, time

struct Columns
{
    std::array<int, columnCount> x {};
    std::array<int, columnCount> width {}; // 0 for a column without text
    int tableWidth = 0;
};

Columns measure (const std::vector<Row>& rows, const juce::Font& font);

// One line per row, each column padded to its longest text plus two spaces.
juce::StringArray copyLines (const std::vector<Row>& rows);

const juce::String& cell (const Row& row, int column);

} // namespace quorvane::appkit::buildstamp
