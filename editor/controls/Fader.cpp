#include "editor/controls/Fader.h"

#include "appkit/Look.h"
#include "editor/controls/BareValueText.h"
#include "editor/controls/ControlGestures.h"
#include "editor/controls/RaisedThumb.h"
#include "editor/shared/TooltipTable.h"

#include <cmath>
#include <utility>

namespace reverb::ui
{
namespace
{
constexpr float trackWidth = 5.0f;
constexpr float minTravel = 40.0f;

bool differs (float a, float b) { return a != b || std::isnan (a) || std::isnan (b); }

// Dark, with a stripe in the fader's colour.
ThumbLook thumbLook (juce::Colour colour, bool lit)
{
    ThumbLook look;
    look.corner = 3.0f;
    look.nearShadow = 0.35;
    look.farShadow = 0.18;
    look.top = juce::Colour (lit ? 0xFF3E3B4B : 0xFF34323F);
    look.bottom = juce::Colour (0xFF1A1922);
    look.sheen = lit ? 0.32 : 0.22;
    look.sheenInset = 2.0f;
    look.stripe = lit ? brightened (colour, 0.3) : colour;
    look.stripeInset = 3.0f;
    return look;
}
} // namespace

Fader::Fader (params::Handle h, const juce::String& t, juce::Colour c) : handle (std::move (h)), title (t), colour (c)
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
}

Fader::~Fader() = default;

float Fader::trackX() const { return (float)(getWidth() - 5) / 2.0f; }

float Fader::trackTop() const { return (float)juce::jmin (getHeight(), 24); }

float Fader::trackLen() const
{
    const int h = getHeight(), a = juce::jmin (h, 24);
    return (float)(h - a - juce::jmin (h - a, 28));
}

juce::Rectangle<int> Fader::valueStrip() const
{
    const int s = juce::jmin (getHeight(), valueStripHeight);
    return { 0, getHeight() - s, getWidth(), s };
}

void Fader::refresh()
{
    if (! handle.isBound())
        return;

    const float value = handle.normalised();
    const auto text = handle.valueText();
    if (differs (value, shownValue) || text != shownText)
    {
        shownValue = value;
        shownText = text;
        repaint();
    }
}

void Fader::rebind (params::Handle h)
{
    drag.forget();
    typer.closeNow();
    if (&h != &handle)
        handle = std::move (h); // ends the old handle's open gestures
    shownValue = -1.0f;
    shownText.clear();
    refresh();
    repaint();
}

void Fader::setAccent (juce::Colour c)
{
    if (c != colour)
    {
        colour = c;
        repaint();
    }
}

juce::String Fader::getTooltip()
{
    if (! handle.isBound())
        return {};
    const auto name = tipId == tips::none ? title : tipText (tipId);
    return name + " " + handle.valueText();
}

void Fader::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    repaint();
}

void Fader::mouseExit (const juce::MouseEvent&)
{
    hover = false;
    repaint();
}

void Fader::mouseDown (const juce::MouseEvent& e)
{
    if (onTouch)
        onTouch();
    if (! handle.isBound())
        return;

    if (valueStrip().contains (e.position.roundToInt()))
    {
        openTyper();
        return;
    }

    if (getHeight() <= 0) // nothing to drag along
        return;

    drag.start (handle, e);
    repaint();
}

void Fader::mouseDrag (const juce::MouseEvent& e)
{
    if (drag.follow (handle, e, juce::jmax (trackLen(), minTravel)))
        refresh();
}

void Fader::mouseUp (const juce::MouseEvent&)
{
    if (drag.end (handle))
        repaint();
}

void Fader::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (onTouch)
        onTouch();
    if (! handle.isBound() || typer.exists())
        return;
    if (valueStrip().contains (e.position.roundToInt()))
        return;

    handle.setAsGesture (handle.toReal (handle.normalisedDefault()));
    refresh();
}

void Fader::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (onTouch)
        onTouch();
    wheelNudge (handle, e, wheel);
    refresh();
}

void Fader::openTyper() { typer.open (colour, bareValueText (handle.valueText())); }

void Fader::resized()
{
    const auto strip = valueStrip();
    typer.place ({ strip.getX() + 2, strip.getY() + 1, strip.getWidth() - 4, strip.getHeight() - 2 });
}

void Fader::textEditorReturnKeyPressed (juce::TextEditor&)
{
    const auto text = typer.text();
    typer.close();
    applyTypedText (handle, text);
    refresh();
}

void Fader::textEditorEscapeKeyPressed (juce::TextEditor&) { typer.close(); }

void Fader::textEditorFocusLost (juce::TextEditor&) { typer.close(); }

void Fader::paint (juce::Graphics& g)
{
    if (! handle.isBound())
        return;

    const bool lit = hover || drag.isDragging();
    paintTitle (g, lit);
    paintTrack (g, handle.normalised());
    if (! typer.exists())
        paintValue (g, lit);
}

void Fader::paintTitle (juce::Graphics& g, bool lit)
{
    if (title.isEmpty())
        return;

    const auto caption = title.toUpperCase();
    const float height = fitHeight (caption, 11.0f, 0.12f, (float)getWidth() - 4.0f, 8.5f);
    g.setColour (lit ? palette::text : palette::textDim);
    drawTracked (g, caption, juce::Rectangle<int> (0, 0, getWidth(), juce::jmin (getHeight(), 20)).toFloat(), height,
                 0.12f, juce::Justification::centred);
}

void Fader::paintTrack (juce::Graphics& g, float value)
{
    const float x = trackX(), top = trackTop(), len = trackLen();
    const juce::Rectangle<float> well (x - 3.0f, top - 3.0f, 11.0f, juce::jmax (len + 6.0f, 0.0f));

    g.setColour (palette::bgWell);
    g.fillRoundedRectangle (well, 5.0f);
    g.setColour (atAlpha (juce::Colours::black, 0.55));
    g.drawHorizontalLine ((int)(top - 2.0f), x - 1.0f, x + 6.0f);
    g.setColour (palette::accentWash);
    g.drawRoundedRectangle (well, 5.0f, 1.0f);

    const float valueY = top + len - len * value;
    if (value > 0.0f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path clip;
        clip.addRoundedRectangle (x, top, trackWidth, len, 3.0f);
        g.reduceClipRegion (clip);
        g.setGradientFill (juce::ColourGradient (atAlpha (colour, 0.55), 0.0f, top + len, colour, 0.0f, top, false));
        g.fillRect (juce::Rectangle<float> (x, valueY, trackWidth, juce::jmax (top + len - valueY, 0.0f)));
    }

    drawRaisedThumb (g, { x - 7.0f, valueY - 5.0f, 19.0f, 10.0f }, thumbLook (colour, hover || drag.isDragging()));
}

void Fader::paintValue (juce::Graphics& g, bool lit)
{
    const auto text = bareValueText (handle.valueText());
    float height = 13.0f;
    while (textWidth (textFont (height), text) > (float)getWidth() - 2.0f && height > 9.5f)
        height -= 0.5f;

    g.setFont (textFont (height));
    g.setColour (lit ? palette::text : palette::textDim);
    g.drawText (text, valueStrip(), juce::Justification::centred, true);
}

} // namespace reverb::ui
