#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace reverb
{
// The name of the plug-in format a processor runs in ("VST3", "Standalone",
// "CLAP"), for every place that shows it to users or sends it in a link.
// Use this in place of the framework's wrapper-type description: the
// framework's wrapper types end before CLAP.
juce::String formatName (const juce::AudioProcessor& processor);

// Called once by a wrapper that the framework has no wrapper type for, before
// it creates processors; the name then holds for every processor of the
// loaded module.
void setWrapperFormatName (const char* name);
} // namespace reverb
