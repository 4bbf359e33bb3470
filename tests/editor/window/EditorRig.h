#pragma once

// The whole editor on a real processor, in a window on the test's own
// display. Nothing runs between the test's own steps: the editor's timer
// fires only while a test pumps messages.

#include "editor/shared/GuiRig.h"
#include "editor/shared/ProcessorRig.h"
#include "editor/window/ReverbEditor.h"
#include "support/MessagePump.h"

#include <memory>

namespace rig
{
using testing_support::pumpUntil;

struct Editor
{
    // Settings to start from; the shared settings file is emptied first.
    using Prepare = std::function<void (juce::PropertiesFile&)>;

    explicit Editor (int width = 1280, int height = 600, const Prepare& prepare = {})
        : window ({ 0, 0, std::max (width, 400), std::max (height, 300) })
    {
        settings().clear();
        if (prepare)
            prepare (settings());
        settings().saveIfNeeded();
        open();
        editor->setSize (width, height);
    }

    ~Editor() { close(); }

    void open()
    {
        editor = std::make_unique<reverb::ReverbEditor> (*plugin.processor);
        window.addAndMakeVisible (*editor);
        editor->setTopLeftPosition (0, 0);
    }

    void close()
    {
        if (editor != nullptr)
            window.removeChildComponent (editor.get());
        editor.reset();
    }

    // One tick of the editor's timer, with the time step given.
    void tick (double dt = 1.0 / 30.0) { editor->refresh (false, dt); }

    reverb::ReverbProcessor& processor() { return *plugin.processor; }
    juce::PropertiesFile& settings() { return processor().settings->file(); }

    // Where a widget lies on the canvas, in canvas units.
    juce::Rectangle<int> onCanvas (const juce::Component& c) const
    {
        return editor->canvas.getLocalArea (c.getParentComponent(), c.getBounds());
    }

    Plugin plugin;
    gui::TestWindow window;
    std::unique_ptr<reverb::ReverbEditor> editor;
};

// Plays noise at that level through the processor for a while, one block
// per pump of the message loop.
inline void play (reverb::ReverbProcessor& processor, double seconds, float level)
{
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    juce::Random random (3);
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, level * (random.nextFloat() * 2.0f - 1.0f));
        processor.processBlock (buffer, midi);
        testing_support::pumpMessages (10);
    }
}
} // namespace rig
