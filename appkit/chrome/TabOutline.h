#pragma once

// The brand tab that hangs below the top bar (the blister) and the thin
// underline that runs around the tab and along the bar's bottom edge.

#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvane::appkit::chrome
{

struct HeaderSizes
{
    float barHeight = 30.0f;
    float tabHeight = 50.0f; // from the top
    bool tabRoundedLeft = false;
};

// Adds the tab's lower edge for a tab at x of width w between the bar's
// bottom t and the tab's bottom b to a path whose current point is at the
// tab's left end, finishing at (x + w, t).
void addTabEdge (juce::Path& path, float x, float w, float t, float b, bool roundedLeft);

class BrandBlister : public juce::Component, private juce::ComponentListener
{
public:
    BrandBlister (const HeaderSizes& sizes, const ChromeTheme& theme);
    ~BrandBlister() override;

    // The tab's one child, kept at its full bounds.
    void adopt (juce::Component& mark);

    void paint (juce::Graphics& g) override;
    void resized() override;

    HeaderSizes sizes;
    ChromeTheme theme;
    juce::Component* target = nullptr;

private:
    void componentBeingDeleted (juce::Component& c) override;
};

// Draws over the whole bar and takes no mouse events: clicks and drags go
// to what lies below.
class ChromeUnderline : public juce::Component, private juce::ComponentListener
{
public:
    ChromeUnderline (const HeaderSizes& sizes, const ChromeTheme& theme);
    ~ChromeUnderline() override;

    void watch (juce::Component* tab);
    void paint (juce::Graphics& g) override;

    juce::Component* watched = nullptr;
    HeaderSizes sizes;
    ChromeTheme theme;

private:
    void componentMovedOrResized (juce::Component&, bool, bool) override { repaint(); }
    void componentBeingDeleted (juce::Component& c) override;
};

} // namespace quorvane::appkit::chrome
