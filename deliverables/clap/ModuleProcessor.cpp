#include "deliverables/clap/ProcessorSource.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace reverb::clap
{
std::unique_ptr<juce::AudioProcessor> createProcessor()
{
    // Constructed with the framework's "undefined" wrapper type: it has none
    // for CLAP. The module names its format through reverb::formatName.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return std::unique_ptr<juce::AudioProcessor> (::createPluginFilter());
}
} // namespace reverb::clap
