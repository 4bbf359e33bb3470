#include "editor/controls/RaisedThumb.h"

#include "appkit/Look.h"

namespace reverb::ui
{
void drawRaisedThumb (juce::Graphics& g, juce::Rectangle<float> r, const ThumbLook& look)
{
    g.setColour (atAlpha (juce::Colours::black, look.nearShadow));
    g.fillRoundedRectangle (r.translated (0.0f, 1.0f), look.corner);
    g.setColour (atAlpha (juce::Colours::black, look.farShadow));
    g.fillRoundedRectangle (r.translated (0.0f, 3.0f), look.corner);

    g.setGradientFill (juce::ColourGradient (look.top, 0.0f, r.getY(), look.bottom, 0.0f, r.getBottom(), false));
    g.fillRoundedRectangle (r, look.corner);

    g.setColour (atAlpha (juce::Colours::white, look.sheen));
    g.drawHorizontalLine ((int)r.getY() + 1, r.getX() + look.sheenInset, r.getRight() - look.sheenInset);

    g.setColour (look.stripe);
    g.fillRect (juce::Rectangle<float> (r.getX() + look.stripeInset, r.getY() + (r.getHeight() - 2.0f) / 2.0f,
                                        r.getWidth() - 2.0f * look.stripeInset, 2.0f));
}

} // namespace reverb::ui
