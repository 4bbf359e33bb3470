#pragma once

// The about panel's support link: the maker's page with the product, the
// platform and the plug-in format in its query.

#include <juce_core/juce_core.h>

namespace quorvane::appkit
{

// Lower case; only a-z, 0-9 and "-"; no leading, doubled or trailing "-".
juce::String slugOf (const juce::String& name);

// base?from=<slug>&platform=<this platform>&format=<format, lower case, a-z0-9 only>;
// "from" and "format" are left out when they come out empty.
juce::URL makeSupportUrl (const juce::String& baseLink, const juce::String& name, const juce::String& format);

// The "platform" value: the system this build runs on.
const char* platformName();

} // namespace quorvane::appkit
