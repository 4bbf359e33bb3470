#pragma once

// The DSP load panel that the footer's readout opens in a callout: the mean
// and worst load of each stage of the audio block, the total load's history
// over the last 12 seconds, the overrun count, a RESET and a COPY button.
// It reads the processor's load figures directly, 15 times a second.

#include <juce_gui_basics/juce_gui_basics.h>

namespace reverb
{
class ReverbProcessor;

class LoadPanel : public juce::Component, private juce::Timer
{
public:
    static constexpr int panelWidth = 340;
    static constexpr int panelHeight = 264;
    static constexpr int copiedTicks = 24; // 1.6 s at 15 Hz

    // Where everything lies for a panel of a size.
    struct Layout
    {
        int inner = 0;                // width from x 12
        juce::Rectangle<int> title;   // "DSP LOAD" and "MEAN / WORST"
        juce::Rectangle<int> history; // 120 bars
        int rowsTop = 0, rowHeight[4] {};
        juce::Rectangle<int> overruns;
        int nameWidth = 0, worstX = 0, worstWidth = 0, meanX = 0, meanWidth = 0, barX = 0, barWidth = 0;
        juce::Rectangle<int> reset, copy;

        int rowTop (int row) const;
    };

    static Layout layoutFor (int width, int height);

    // Sized and started; the callout takes ownership.
    explicit LoadPanel (ReverbProcessor& processor);
    ~LoadPanel() override;

    // The plain-text report the COPY button puts on the clipboard.
    juce::String report() const;

    // The editor closes before its callout is gone: the panel stops and
    // reads nothing from then on.
    void release();

    // While the editor's window is out of view nothing of the panel can be
    // seen: it stops, and shows the figures of the moment when it is back.
    void setInView (bool inView);

    int copiedCountdown = 0;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    static void drawButton (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);

    // 15 times a second: the COPIED countdown and a repaint.
    void timerCallback() override;

private:
    void paintHistory (juce::Graphics& g, const Layout& layout);
    void paintStage (juce::Graphics& g, const Layout& layout, int stage);

    ReverbProcessor* processor;

    JUCE_DECLARE_NON_COPYABLE (LoadPanel)
};
} // namespace reverb
