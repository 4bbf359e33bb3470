#include "plugin/ReverbProcessor.h"

// The one entry through which every wrapper creates the effect. The class is
// over-aligned, so this new takes the aligned allocation, and the wrappers'
// delete through the virtual destructor frees it the same way; a throwing
// constructor frees the storage before the exception passes on.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new reverb::ReverbProcessor(); }
