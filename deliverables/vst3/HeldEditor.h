#pragma once

#include "editor/window/ReverbEditor.h"

namespace Steinberg
{
class FUnknown;
} // namespace Steinberg

namespace reverb::vst3
{
// The framework's VST3 client keeps the editor in the view, which the host
// counts, and the processor in an object that only the component and the
// controller count. A host that releases those two while its view is open
// would free the processor under the editor (and under the client's own
// farewell to it when the view goes). The editor holds a count on that
// object, taken before the editor is built and given back after the last
// of it is gone, so the processor always outlives its editor.
class InstanceHold
{
protected:
    explicit InstanceHold (juce::AudioProcessor& processor);
    ~InstanceHold();

private:
    Steinberg::FUnknown* instance = nullptr;
};

// The VST3 module's editor: it holds the instance, and X errors of its own
// window never end the host (see XErrorGuard).
class HeldEditor final : private InstanceHold, public ReverbEditor
{
public:
    explicit HeldEditor (ReverbProcessor& owner);
};
} // namespace reverb::vst3
