#pragma once

// A slider row of the options menu over a parameter, with an optional
// switch at its left that shows or hides the matching control elsewhere.
// A drag on the track is one gesture; the menu stays open meanwhile.

#include "editor/shared/ParameterHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace reverb::ui
{
class SetupRow : public juce::PopupMenu::CustomComponent
{
public:
    // Without isShown the row has no switch.
    SetupRow (params::Handle handle, juce::String label, juce::Colour colour, std::function<bool()> isShown,
              std::function<void (bool)> setShown);
    ~SetupRow() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void getIdealSize (int& idealWidth, int& idealHeight) override;

    bool hasSwitch() const { return static_cast<bool> (isShown); }
    // The switch's box and its larger hit area, in local coordinates.
    juce::Rectangle<int> switchBox() const;
    bool inSwitch (juce::Point<int> p) const;
    // Where the track starts and how long it is.
    float trackStart() const;
    float trackLength() const;

    params::Handle handle;
    juce::String label;
    juce::Colour colour;
    std::function<bool()> isShown;
    std::function<void (bool)> setShown;
    bool hovered = false, dragging = false, boxHover = false;

private:
    void setFromMouse (int x);
};
} // namespace reverb::ui
