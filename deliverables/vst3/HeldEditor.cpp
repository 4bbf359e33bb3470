#include "deliverables/vst3/HeldEditor.h"

#include "deliverables/XErrorGuard.h"
#include "plugin/ReverbProcessor.h"

#include <pluginterfaces/vst/ivstcomponent.h>

namespace reverb::vst3
{
namespace
{
// The interface id under which the client's component and controller hand
// out the object that owns the processor: the client's fixed words and the
// product's manufacturer and plug-in codes.
const Steinberg::TUID instanceId =
    INLINE_UID (0x0101ABAB, 0xABCDEF01, JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

// The client's component is the processor's play head from its construction
// to its destruction; it answers for the owning object.
Steinberg::FUnknown* takeInstance (juce::AudioProcessor& processor)
{
    auto* component = dynamic_cast<Steinberg::Vst::IComponent*> (processor.getPlayHead());
    void* instance = nullptr;
    if (component == nullptr || component->queryInterface (instanceId, &instance) != Steinberg::kResultOk)
        return nullptr;
    return static_cast<Steinberg::FUnknown*> (instance);
}
} // namespace

InstanceHold::InstanceHold (juce::AudioProcessor& processor) : instance (takeInstance (processor)) {}

InstanceHold::~InstanceHold()
{
    // The last count ends the processor here, after the whole editor.
    if (instance != nullptr)
        instance->release();
}

HeldEditor::HeldEditor (ReverbProcessor& owner) : InstanceHold (owner), ReverbEditor (owner)
{
    // The client embeds the editor in the host's window once it is built.
    xerrors::guard();
}
} // namespace reverb::vst3
