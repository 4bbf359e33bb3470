#pragma once

// The editor's two small buttons at the right end of the header: the gear
// that opens the options menu and the power symbol that switches bypass.
// Both act on a release inside the button.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace reverb::ui
{
// What both buttons share: a pointing hand, a hover state that repaints,
// and a click on release.
class HeaderButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    HeaderButton();
    ~HeaderButton() override;

    std::function<void()> onClick;
    bool hovered = false;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& e) override;
};

class GearButton : public HeaderButton
{
public:
    void paint (juce::Graphics& g) override;

    // Eight flat-topped teeth around a hole, centred in the bounds.
    static juce::Path gearPath (juce::Rectangle<float> bounds);
};

class PowerButton : public HeaderButton
{
public:
    bool on = false; // bypass engaged

    void paint (juce::Graphics& g) override;
};

// The click of the header's buttons: a release inside the bounds calls the
// callback; a press dragged off and released outside does nothing.
void clickOnRelease (const juce::Component& button, const juce::MouseEvent& e, const std::function<void()>& onClick);
} // namespace reverb::ui
