#pragma once

// A slider row of the options menu over a setting (not a parameter): its
// label and value text above a thin track with a knob. The menu stays open
// while the row is dragged.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace reverb::ui
{
// Both slider rows of the options menu: their content's inset from either
// side, and their height.
constexpr int sliderRowInset = 12;
constexpr int sliderRowHeight = 34;

// What both slider rows of the options menu draw, for a row of height H:
// the text strip (x0, 4, length, S) and the track below it.
struct RowTrack
{
    float x0 = 12.0f, length = 0.0f;
    float stripHeight = 0.0f; // S = min(max(H − 8, 0), 16)
    float trackY = 0.0f;      // 4 + S + (R − 4) / 2, R the height below the strip

    static RowTrack forRow (float x0, float length, int height);
    juce::Rectangle<float> strip() const { return { x0, 4.0f, length, stripHeight }; }

    // The track in bgWell, its filled part up to position (0 … 1) and the knob.
    void draw (juce::Graphics& g, float position, juce::Colour fill) const;
};

class SettingRow : public juce::PopupMenu::CustomComponent
{
public:
    SettingRow (juce::String label, std::function<float()> position, std::function<void (float)> setPosition,
                std::function<juce::String()> valueText, float defaultPosition);
    ~SettingRow() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override { mouseDown (e); }
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    // The position under a mouse x, 0 … 1.
    float positionAt (int x) const;

    juce::String label;
    std::function<float()> position;
    std::function<void (float)> setPosition;
    std::function<juce::String()> valueText;
    float defaultPosition;
    bool hovered = false;
};
} // namespace reverb::ui
