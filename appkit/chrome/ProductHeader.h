#pragma once

// The kit's top bar: the brand mark on a tab that hangs below the bar, the
// compare cell, the preset slot and up to four components of the owner in
// right-hand slots, with a thin underline along the bar and around the tab.
// It knows nothing of presets or history: the owner wires the cells'
// callbacks and pushes their state.

#include "appkit/ProductRecord.h"
#include "appkit/chrome/BrandMark.h"
#include "appkit/chrome/ChromeTheme.h"
#include "appkit/chrome/CompareCell.h"
#include "appkit/chrome/MenuLook.h"
#include "appkit/chrome/PresetSlotCell.h"
#include "appkit/chrome/TabOutline.h"

#include <array>

namespace quorvane::appkit::chrome
{

class ProductHeader : public juce::Component, private juce::ComponentListener
{
public:
    using Sizes = HeaderSizes;

    static constexpr int slotCount = 4;

    // Without a typeface in the theme the bar uses the display typeface with
    // a letter spacing of 0.06.
    ProductHeader (const ProductRecord& product, const ChromeTheme& theme, const Sizes& sizes, int registerCount);
    ~ProductHeader() override;

    // Puts a component of the owner (not owned) into a right-hand slot; null empties it.
    void setSlot (int index, juce::Component* component, int width);

    // The product line of the mark takes the colour; its hover colour is
    // the colour brightened by 0.3.
    void setAccent (juce::Colour colour);

    void setPresetCallbacks (std::function<void (juce::Component&)> showMenu,
                             std::function<void (presetmenu::Step)> step);

    const ChromeTheme& getTheme() const noexcept { return theme; }
    int tabWidth() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool hitTest (int x, int y) override;

private:
    struct Slot
    {
        juce::Component* component = nullptr;
        int width = 0;
    };

    enum StyleIndex
    {
        markFirst,
        markSecond,
        markFirstHover,
        markSecondHover,
        registerIdle,
        registerHover,
        registerActive,
        presetIdle,
        presetHover,
        markLogo,
        styleCount
    };

    static ChromeTheme withFallback (ChromeTheme theme);
    void pushStyle();

    void componentVisibilityChanged (juce::Component&) override;
    void componentBeingDeleted (juce::Component&) override;

    ChromeTheme theme;
    Sizes sizes;

public:
    BrandMark mark;

private:
    BrandBlister blister;

public:
    CompareCell compare;
    PresetSlotCell preset;

private:
    ChromeUnderline underline;

public:
    MenuLook look;

private:
    std::array<juce::Colour, styleCount> style;
    std::array<Slot, slotCount> slots;
};

} // namespace quorvane::appkit::chrome
