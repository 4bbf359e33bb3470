// The graph's changed parts sent straight to the window while sound plays:
// what the display then shows is what the framework paints of the same
// picture, and wherever the framework would draw something else there (a
// component over the graph, a picture off the window's pixels) nothing is
// sent and the framework paints as before.

#include "EditorRig.h"
#include "editor/shared/Screenshots.h"
#include "support/XInput.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Point<int>& first)
{
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y) && count++ == 0)
                first = { x, y };
    return count;
}

// A component that paints, to lay over the graph.
struct Patch : juce::Component
{
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }
};
} // namespace

TEST (PicturePresenter, WhatGoesStraightToTheScreenIsWhatTheFrameworkPaints)
{
    test_support::XInput input;
    ASSERT_TRUE (input.ready());
    for (const auto& [width, height] : { std::pair { 1280, 600 }, std::pair { 2560, 1200 } })
    {
        SCOPED_TRACE (std::to_string (width) + " x " + std::to_string (height));
        rig::Editor e (width, height);
        auto& processor = e.processor();
        processor.setRateAndBufferSizeDetails (48000.0, 512);
        processor.prepareToPlay (48000.0, 512);
        // The pointer away from the window: no tip over the graph.
        const auto away = e.window.getScreenBounds().getBottomRight() + juce::Point<int> (50, 50);
        input.moveTo (away.x, away.y);
        input.flush();
        ASSERT_TRUE (rig::pumpUntil ([&] { return e.editor->lastRefresh > 0.0; }, 5000));

        auto& presenter = e.editor->presenter;
        const int before = presenter.framesShown();
        rig::play (processor, 1.5, 0.3f);
        EXPECT_GT (presenter.framesShown() - before, 10) << "the spectra's changes went straight to the screen";

        // Held still (the refresh stopped), the screen as the last frames
        // sent it, then as the framework paints the whole graph again; of
        // the larger window, the part on the display.
        e.editor->refreshRunning = false;
        testing_support::pumpMessages (200);
        const auto area = e.editor->spectrum.getScreenBounds().getIntersection (
            juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea);
        const auto sent = shots::screen (area);
        e.editor->spectrum.repaint();
        testing_support::pumpMessages (400);
        const auto painted = shots::screen (area);
        juce::Point<int> first;
        const int differing = differingPixels (sent, painted, first);
        EXPECT_EQ (differing, 0) << "first at " << first.toString();
        if (differing != 0)
        {
            shots::save (sent, "graph-sent-" + juce::String (width) + ".png");
            shots::save (painted, "graph-painted-" + juce::String (width) + ".png");
        }
        processor.releaseResources();
    }
}

TEST (PicturePresenter, DeclinesWhereTheFrameworkWouldDrawSomethingElse)
{
    rig::Editor e;
    ASSERT_TRUE (rig::pumpUntil ([&] { return e.editor->lastRefresh > 0.0; }, 5000));
    auto& view = e.editor->spectrum;
    const juce::Image picture (juce::Image::RGB, view.getWidth(), view.getHeight(), true);
    reverb::ui::PicturePresenter presenter;

    Patch patch;
    juce::Component layer; // paints nothing itself
    Patch inLayer;
    layer.addChildComponent (inLayer);
    const auto graph = e.editor->getLocalArea (&view, view.getLocalBounds());
    const auto corner = juce::Rectangle<int> (20, 20).withPosition (graph.getBottomRight() - juce::Point<int> (10, 10));
    const auto aside = juce::Rectangle<int> (20, 20).withPosition (graph.getRight() + 40, graph.getY());

    const struct
    {
        const char* what;
        std::function<void()> arrange;
        float scale;
        bool ready;
    } cases[] = {
        { "nothing over the graph", [] {}, 1.0f, true },
        { "a picture at another scale than the window's", [] {}, 2.0f, false },
        { "a component painted over a corner of the graph",
          [&] {
              e.editor->addAndMakeVisible (patch);
              patch.setBounds (corner);
          },
          1.0f, false },
        { "an empty layer over the whole window",
          [&] {
              e.editor->addAndMakeVisible (layer);
              layer.setBounds (e.editor->getLocalBounds());
          },
          1.0f, true },
        { "the empty layer with a child away from the graph",
          [&] {
              e.editor->addAndMakeVisible (layer);
              layer.setBounds (e.editor->getLocalBounds());
              inLayer.setBounds (aside);
              inLayer.setVisible (true);
          },
          1.0f, true },
        { "the empty layer with a child over the graph",
          [&] {
              e.editor->addAndMakeVisible (layer);
              layer.setBounds (e.editor->getLocalBounds());
              inLayer.setBounds (corner);
              inLayer.setVisible (true);
          },
          1.0f, false },
        { "the graph hidden", [&] { view.setVisible (false); }, 1.0f, false },
        { "the canvas see-through", [&] { e.editor->canvas.setAlpha (0.5f); }, 1.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.arrange();
        const juce::Image scaled = c.scale == 1.0f ? picture
                                                   : juce::Image (juce::Image::RGB, (int)(view.getWidth() * c.scale),
                                                                  (int)(view.getHeight() * c.scale), true);
        EXPECT_EQ (presenter.ready (view, scaled, c.scale), c.ready);
        e.editor->removeChildComponent (&patch);
        e.editor->removeChildComponent (&layer);
        inLayer.setVisible (false);
        view.setVisible (true);
        e.editor->canvas.setAlpha (1.0f);
    }
}
