// The VST3 module's editor installer (see deliverables/EditorEntry.cpp):
// its editor holds the plug-in instance for as long as it exists.

#include "deliverables/vst3/HeldEditor.h"
#include "plugin/EditorFactory.h"

namespace
{
juce::AudioProcessorEditor* createHeldEditor (reverb::ReverbProcessor& processor)
{
    return new reverb::vst3::HeldEditor (processor);
}

[[maybe_unused]] const bool editorInstalled = (reverb::setEditorFactory (&createHeldEditor), true);
} // namespace
