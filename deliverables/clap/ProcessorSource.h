#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace reverb::clap
{
// The processor a module wraps. The product's module returns the one that the
// framework's factory function creates; a test module may supply its own.
std::unique_ptr<juce::AudioProcessor> createProcessor();
} // namespace reverb::clap
