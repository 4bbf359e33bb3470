#pragma once

// The top bar's preset slot: previous and next arrows and the preset's name,
// with a small mark after it when the preset was changed. Clicking the name
// opens the owner's preset menu; the arrows step through the presets. The
// owner pushes the menu model and installs the callbacks.

#include "appkit/PresetMenu.h"
#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace quorvane::appkit::chrome
{

// Each may be empty.
struct PresetCallbacks
{
    std::function<void (juce::Component& anchor)> showMenu;
    std::function<void (presetmenu::Step)> step;
};

// A flat text button drawn with the theme's letter spacing; long texts can
// end in "...".
class FlatItem : public juce::TextButton
{
public:
    FlatItem (const ChromeTheme& theme, float fontHeight, bool elide);

    juce::Font itemFont() const;
    float measure (const juce::String& label) const;
    int preferredWidth (int extra) const;
    juce::String shownText() const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    ChromeTheme theme;
    float fontHeight = 12.0f;
    bool elide = false;
    std::optional<juce::Colour> idleText, hoverText; // unset: the theme's
};

class StepArrow : public juce::Button
{
public:
    StepArrow (const ChromeTheme& theme, bool next);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    ChromeTheme theme;
    bool next = false;
};

class PresetSlotCell : public juce::Component
{
public:
    explicit PresetSlotCell (const ChromeTheme& theme);

    // True when the wanted name width changed: the owner lays out again.
    bool setModel (const presetmenu::Model& m);
    const presetmenu::Model& getModel() const noexcept { return model; }

    int getWantedNameWidth() const noexcept { return wantedNameWidth; }
    int getNameWidth() const noexcept { return nameWidth; }
    void setNameWidth (int width); // lays out when it changed

    FlatItem& nameItem() noexcept { return name; }
    StepArrow& previousArrow() noexcept { return prevArrow; }
    StepArrow& nextStepArrow() noexcept { return nextArrow; }

    void layout();
    void resized() override;
    void paint (juce::Graphics& g) override;

    // The name is as wide as its text, but never narrower than this while the
    // given width allows: a name of spaces or marks alone still leaves a
    // target to click.
    static constexpr int minimumNameWidth = 36;

    PresetCallbacks callbacks;

private:
    bool needsMeasuring (const presetmenu::Model& m) const;
    int widthOf (const juce::String& text) const;

    ChromeTheme theme;
    StepArrow prevArrow, nextArrow;
    FlatItem name;
    presetmenu::Model model;
    bool measured = false;
    int wantedNameWidth = 0;
    int textWidth = 0;
    int nameWidth = 48;
    int prevX = 0, nextX = 18, nameX = 40, shownNameWidth = 0, markX = 0;
};

} // namespace quorvane::appkit::chrome
