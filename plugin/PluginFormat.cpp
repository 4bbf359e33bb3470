/*
 * Picks the format name: one set by a wrapper wins over the framework's description.
 */
#include "plugin/PluginFormat.h"

#include <atomic>

namespace reverb
{
namespace
{
std::atomic<const char*> wrapperFormatName { nullptr };
}

juce::String formatName (const juce::AudioProcessor& processor)
{
    if (auto* name = wrapperFormatName.load())
        return name;

    return juce::AudioProcessor::getWrapperTypeDescription (processor.wrapperType);
}

// Keeps only the pointer, so the text must outlive every later formatName call.
void setWrapperFormatName (const char* name) { wrapperFormatName.store (name); }
} // namespace reverb
