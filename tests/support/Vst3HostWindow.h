#pragma once

// A VST3 host's window for the plug-in's view, as the test host and the
// benchmark open it: a plain desktop window holding the view at its top left
// and following the view's size.

#include <juce_audio_processors/juce_audio_processors.h>

namespace test_support
{
struct Vst3HostWindow : juce::Component
{
    explicit Vst3HostWindow (juce::Component& v) : view (v)
    {
        setOpaque (true);
        addAndMakeVisible (view);
        view.setTopLeftPosition (0, 0);
        childBoundsChanged (&view);
        addToDesktop (0);
        setVisible (true);
    }

    ~Vst3HostWindow() override
    {
        removeChildComponent (&view);
        removeFromDesktop();
    }

    void childBoundsChanged (juce::Component*) override { setSize (view.getWidth(), view.getHeight()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    juce::Component& view;
};
} // namespace test_support
