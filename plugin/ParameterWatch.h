#pragma once

// Whether any of a processor's parameter values moved since the last look:
// one load per parameter, so that what polls the settings on a timer can
// skip its real work while nothing moves. One reader thread.

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace reverb
{
class ParameterWatch
{
public:
    explicit ParameterWatch (juce::AudioProcessor& processor);

    // True on the first call and whenever a value differs from the last call.
    bool moved();

private:
    struct Watched
    {
        juce::AudioProcessorParameter* parameter;
        juce::AudioParameterFloat* real; // read without the range's conversion
        float seen;
        float read() const;
    };
    void collect();

    juce::AudioProcessor& processor;
    std::vector<Watched> watched;
    bool looked = false;
};
} // namespace reverb
