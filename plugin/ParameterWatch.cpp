#include "plugin/ParameterWatch.h"

#include <cstring>

namespace reverb
{
ParameterWatch::ParameterWatch (juce::AudioProcessor& p) : processor (p) {}

bool ParameterWatch::moved()
{
    const auto& parameters = processor.getParameters();
    bool changed = ! looked || seen.size() != (size_t)parameters.size();
    seen.resize ((size_t)parameters.size());
    for (int i = 0; i < parameters.size(); ++i)
    {
        const float value = parameters[i]->getValue();
        // Bitwise, so that a NaN counts as still when it stays.
        if (std::memcmp (&value, &seen[(size_t)i], sizeof (float)) != 0)
        {
            seen[(size_t)i] = value;
            changed = true;
        }
    }
    looked = true;
    return changed;
}
} // namespace reverb
