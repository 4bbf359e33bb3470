#pragma once

// A real processor with its workspace, and a host that counts the change
// gestures the editor's handles open and close.

#include "editor/shared/ParameterHandle.h"
#include "plugin/ReverbProcessor.h"

#include <memory>
#include <vector>

namespace rig
{
class GestureHost : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        begins.push_back (index);
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ends.push_back (index); }

    std::vector<int> begins, ends;
};

struct Plugin
{
    Plugin() : processor (dynamic_cast<reverb::ReverbProcessor*> (createPluginFilter()))
    {
        processor->addListener (&host);
    }
    ~Plugin() { processor->removeListener (&host); }

    reverb::params::Handle handle (const juce::String& id)
    {
        return reverb::params::makeHandle (processor->parameters, processor->workspace, id);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->parameters.getParameter (id); }

    float real (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }

    void setReal (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    reverb::Workspace& workspace() { return processor->workspace; }
    quorvane::appkit::CompareHistory& history() { return processor->workspace.history; }

    // Lets the history settle edits made outside gestures into steps.
    void settle()
    {
        for (int i = 0; i < 8; ++i)
            history().tick();
    }

    GestureHost host;
    std::unique_ptr<reverb::ReverbProcessor> processor;
};

} // namespace rig
