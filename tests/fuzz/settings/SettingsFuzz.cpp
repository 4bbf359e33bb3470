// Feeds arbitrary bytes to the settings files' check, as a file on disk may
// hold them. What the check lets through reaches the framework's reader, which
// must come back with a document no deeper than the check allows.

#include "plugin/SettingsFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
int depthOf (const juce::XmlElement& root)
{
    int deepest = 0;
    std::vector<std::pair<const juce::XmlElement*, int>> open { { &root, 1 } };
    while (! open.empty())
    {
        const auto [element, level] = open.back();
        open.pop_back();
        deepest = std::max (deepest, level);
        for (const auto* child : element->getChildIterator())
            open.emplace_back (child, level + 1);
    }
    return deepest;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (! reverb::settingsfile::isAcceptable (reinterpret_cast<const char*> (data), size))
        return 0;

    // As the framework reads the file: its text, a byte-order mark dropped.
    const auto text = juce::String::createStringFromData (data, (int)size);
    // The framework's text nodes are elements of their own, one level down.
    if (auto xml = juce::parseXML (text))
        if (depthOf (*xml) > reverb::settingsfile::maxDepth + 1)
            std::abort();
    return 0;
}
