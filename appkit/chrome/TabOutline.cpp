/*
 * Draws the tab that hangs below the bar: one component fills its shape and another strokes the
 * line along the bar and around it. Both get the contour from addTabEdge and use the same top and
 * bottom, so fill and line stay aligned. Each listens to a component it does not own and forgets
 * it when that is deleted.
 */
#include "appkit/chrome/TabOutline.h"

namespace quorvane::appkit::chrome
{
namespace
{
constexpr int curvePoints = 30;
constexpr float curveWidth = 30.0f;
constexpr float cornerReach = 42.0f; // the curve and its flat run at the top

// Level at both ends, so the curve meets the straight runs without a kink: 0.25 gives about 0.16,
// 0.5 gives 0.5 and 0.75 about 0.84.
float smoothstep (float u)
{
    u = juce::jlimit (0.0f, 1.0f, u);
    return u * u * (3.0f - 2.0f * u);
}
} // namespace

// Continues a path the caller has already started and ends at the tab's top right corner. With x =
// 0 and w = 200, the bottom runs to 158, the curve rises to 188 and a flat piece closes the last
// 12.
void addTabEdge (juce::Path& path, float x, float w, float t, float b, bool roundedLeft)
{
    if (roundedLeft)
    {
        path.lineTo (x + 12.0f, t);
        for (int i = 1; i <= curvePoints; ++i)
        {
            const float u = static_cast<float> (i) / curvePoints;
            path.lineTo (x + 12.0f + curveWidth * u, t + smoothstep (u) * (b - t));
        }
    }
    else
    {
        path.lineTo (x, b);
    }

    path.lineTo (x + w - cornerReach, b);
    for (int i = 1; i <= curvePoints; ++i)
    {
        const float u = static_cast<float> (i) / curvePoints;
        // Running u backwards mirrors the left curve, from b up to t.
        path.lineTo (x + w - cornerReach + curveWidth * u, t + smoothstep (1.0f - u) * (b - t));
    }
    path.lineTo (x + w, t);
}

//==============================================================================
BrandBlister::BrandBlister (const HeaderSizes& s, const ChromeTheme& t) : sizes (s), theme (t) {}

BrandBlister::~BrandBlister()
{
    if (target != nullptr)
        target->removeComponentListener (this);
}

void BrandBlister::adopt (juce::Component& mark)
{
    if (target != nullptr)
        target->removeComponentListener (this);
    target = &mark;
    mark.addComponentListener (this);
    addAndMakeVisible (mark);
    // The blister may already have its size, so the mark is fitted at once and not only at the
    // next resize.
    resized();
}

void BrandBlister::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (getWidth());
    const float t = sizes.barHeight;
    // One pixel above the lower edge, so that the 1-wide line stroked along the same contour is
    // not cut off.
    const float b = static_cast<float> (getHeight()) - 1.0f;

    juce::Path tab;
    tab.startNewSubPath (0.0f, t);
    addTabEdge (tab, 0.0f, w, t, b, sizes.tabRoundedLeft);
    // The shape is closed along the top of the component, so the part of the bar above the tab is
    // filled as well.
    tab.lineTo (w, 0.0f);
    tab.lineTo (0.0f, 0.0f);
    tab.closeSubPath();

    g.setColour (theme.background);
    g.fillPath (tab);
}

void BrandBlister::resized()
{
    if (target != nullptr)
        target->setBounds (getLocalBounds());
}

void BrandBlister::componentBeingDeleted (juce::Component& c)
{
    // Keeps resized and the destructor from using the deleted component.
    if (&c == target)
        target = nullptr;
}

//==============================================================================
ChromeUnderline::ChromeUnderline (const HeaderSizes& s, const ChromeTheme& t) : sizes (s), theme (t)
{
    // The underline covers the whole header, so it has to let clicks through to the cells beneath
    // it.
    setInterceptsMouseClicks (false, false);
}

ChromeUnderline::~ChromeUnderline() { watch (nullptr); }

void ChromeUnderline::watch (juce::Component* tab)
{
    if (watched != nullptr)
        watched->removeComponentListener (this);
    watched = tab;
    if (watched != nullptr)
        watched->addComponentListener (this);
    repaint();
}

void ChromeUnderline::paint (juce::Graphics& g)
{
    if (watched == nullptr)
        return;

    // The tab's bounds are relative to its parent and are converted before they are used for
    // drawing here.
    const auto tab = getLocalArea (watched->getParentComponent(), watched->getBounds()).toFloat();
    const float x = tab.getX(), w = tab.getWidth();
    const float t = sizes.barHeight;
    const float b = tab.getBottom() - 1.0f;

    juce::Path line;
    // A plain tab at the left edge starts at its bottom corner, so no vertical line is drawn along
    // that edge. Otherwise the line begins at the bar's lower edge, at 0 or, for a rounded tab
    // shifted out to the left, at its negative x.
    if (sizes.tabRoundedLeft || x > 0.0f)
    {
        line.startNewSubPath (juce::jmin (x, 0.0f), t);
        if (x > 0.0f)
            line.lineTo (x, t);
    }
    else
    {
        line.startNewSubPath (x, b);
    }
    addTabEdge (line, x, w, t, b, sizes.tabRoundedLeft);
    line.lineTo (static_cast<float> (getWidth()), t);

    g.setColour (theme.line);
    g.strokePath (line, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
}

void ChromeUnderline::componentBeingDeleted (juce::Component& c)
{
    if (&c == watched)
    {
        c.removeComponentListener (this);
        watched = nullptr;
    }
}

} // namespace quorvane::appkit::chrome
