#include "editor/controls/MixColumn.h"

#include "appkit/Look.h"
#include "editor/controls/BareValueText.h"
#include "editor/controls/ControlGestures.h"
#include "editor/controls/LockShapes.h"
#include "editor/controls/RaisedThumb.h"
#include "editor/shared/TooltipTable.h"

#include <cmath>
#include <utility>

namespace reverb::ui
{
namespace
{
constexpr float jumpDistance = 5.0f; // a click further from the handle moves it there
constexpr float clipDb = -0.1f;

bool differs (float a, float b) { return a != b || std::isnan (a) || std::isnan (b); }

juce::Rectangle<float> widenedX (juce::Rectangle<float> r, float by)
{
    return r.withX (r.getX() - by).withWidth (r.getWidth() + 2.0f * by);
}

// In the handle's colour, with a dark stripe.
ThumbLook handleLook (juce::Colour colour, bool lit)
{
    ThumbLook look;
    look.corner = 3.5f;
    look.nearShadow = 0.4;
    look.farShadow = 0.2;
    look.top = brightened (colour, lit ? 0.35 : 0.12);
    look.bottom = colour.darker (lit ? 0.25f : 0.45f);
    look.sheen = lit ? 0.45 : 0.32;
    look.sheenInset = 3.0f;
    look.stripe = atAlpha (juce::Colours::black, 0.55);
    look.stripeInset = 5.0f;
    return look;
}
} // namespace

MixColumn::MixColumn (params::Handle h)
    : mix (std::move (h)), scheme { palette::accent, palette::accentLight, palette::cyan, palette::pink,
                                    palette::green }
{}

MixColumn::~MixColumn() = default;

// ---- geometry

juce::Rectangle<float> MixColumn::pillArea() const
{
    const float w = (float)juce::jmin (40, getWidth() - 4);
    const float top = 2.0f + (float)(juce::jmin (getHeight(), 22) - 16) / 2.0f;
    return { ((float)getWidth() - w) / 2.0f, top, w, 16.0f };
}

juce::Rectangle<float> MixColumn::lockArea() const
{
    const int s = pillHeight();
    const float top = (float)s + 1.0f + (float)juce::jmin (juce::jmax (getHeight() - s, 0), 24) / 2.0f - 8.5f;
    return { (float)getWidth() / 2.0f - 6.5f, top, 13.0f, 17.0f };
}

juce::Rectangle<float> MixColumn::captionArea() const
{
    return { 0.0f, (float)(pillHeight() + lockHeight()), (float)getWidth(), 18.0f };
}

juce::Rectangle<float> MixColumn::barArea() const
{
    const int head = juce::jmin (getHeight(), pillHeight() + 22 + lockHeight());
    const int bw = juce::jmin (40, getWidth());
    const int rest = getHeight() - head;
    return { (float)(getWidth() - bw) / 2.0f, (float)head, (float)bw, (float)(rest - juce::jmin (rest, 24)) };
}

juce::Rectangle<float> MixColumn::meterArea (int i) const
{
    const auto bar = barArea();
    const float c = (juce::jmax (bar.getWidth() - 16.0f, 0.0f) - 6.0f) / 2.0f;
    const float t = juce::jmax (bar.getHeight() - 12.0f, 0.0f);
    return { bar.getX() + 8.0f + (float)i * (c + 6.0f), bar.getY() + 6.0f, juce::jmax (c, 0.0f),
             t - juce::jmin (t, 11.0f) };
}

juce::Rectangle<float> MixColumn::meterLabelArea (int i) const
{
    const auto m = meterArea (i);
    return { m.getX() - 3.0f, m.getBottom() + 1.0f, m.getWidth() + 6.0f, 10.0f };
}

juce::Rectangle<float> MixColumn::barHitArea() const
{
    const auto bar = barArea();
    return { bar.getX() - 6.0f, bar.getY(), juce::jmax (bar.getWidth() + 12.0f, 0.0f),
             juce::jmax (bar.getHeight(), 0.0f) };
}

juce::Rectangle<int> MixColumn::valueStrip() const
{
    const int s = juce::jmin (getHeight(), valueStripHeight);
    return { 0, getHeight() - s, getWidth(), s };
}

float MixColumn::mixTravel() const { return juce::jmax (barArea().getHeight() - 12.0f, 0.0f); }

float MixColumn::mixY (float m) const
{
    const float t = mixTravel();
    return barArea().getY() + 6.0f + t - t * m / 100.0f;
}

bool MixColumn::inPill (juce::Point<float> p) const { return pillShown && pillArea().expanded (2.0f).contains (p); }

bool MixColumn::inLock (juce::Point<float> p) const { return lockShown && lockArea().expanded (4.0f).contains (p); }

bool MixColumn::inMeter (int i, juce::Point<float> p) const
{
    return widenedX (meterArea (i), 2.0f).contains (p) || widenedX (meterLabelArea (i), 2.0f).contains (p);
}

// ---- state

void MixColumn::setFlags (bool lockNowShown, bool nowLocked, bool pillNowShown, bool wetOnlyOn)
{
    const bool wetOnlyActive = pillNowShown && wetOnlyOn;
    const bool lit = lockNowShown && nowLocked && ! wetOnlyActive;
    const bool layoutChanged = lockNowShown != lockShown || pillNowShown != pillShown;
    const bool repaintNeeded = layoutChanged || nowLocked != locked || lit != lockLit || wetOnlyActive != wetOnly;

    lockShown = lockNowShown;
    lockLit = lit;
    lockEnabled = lockNowShown && ! wetOnlyActive;
    pillShown = pillNowShown;
    wetOnly = wetOnlyActive;
    mixActive = ! wetOnlyActive;
    locked = nowLocked;

    if (wetOnlyActive)
    {
        endDrag();
        typer.close();
    }

    if (layoutChanged)
        resized();
    if (repaintNeeded)
        repaint();
}

namespace
{
// What a meter draws: its level, its hold line and its clip mark.
bool looksTheSame (const MeterState& a, const MeterState& b) noexcept
{
    return a.rms == b.rms && a.hold == b.hold && (a.peak > clipDb) == (b.peak > clipDb);
}

// The height of a level in a meter's area.
float levelY (juce::Rectangle<float> meter, float db) noexcept
{
    return meter.getY() + -juce::jlimit (-60.0f, 0.0f, db) / 60.0f * meter.getHeight();
}

constexpr float holdHeight = 1.5f, clipHeight = 4.0f, levelCorner = 2.5f;
} // namespace

juce::RectangleList<int> MixColumn::meterChange (int i, const MeterState& before, const MeterState& after) const
{
    // Below and above the level's top the meter looks the same at any
    // level: only the rows between the two tops (with the rounded corner),
    // the two hold lines and the clip mark are drawn again.
    const auto r = meterArea (i);
    juce::RectangleList<int> rows;
    const auto add = [&] (float top, float bottom) {
        const auto band = juce::Rectangle<float>::leftTopRightBottom (r.getX(), top, r.getRight(), bottom);
        rows.add (band.getIntersection (r).getSmallestIntegerContainer().expanded (1));
    };
    if (before.rms != after.rms)
    {
        const float a = levelY (r, before.rms), b = levelY (r, after.rms);
        add (std::min (a, b), std::max (a, b) + levelCorner);
    }
    if (before.hold != after.hold)
        for (const auto* m : { &before, &after })
            if (m->hold > meterFloorDb)
                add (levelY (r, m->hold), levelY (r, m->hold) + holdHeight);
    if ((before.peak > clipDb) != (after.peak > clipDb))
        add (r.getY(), r.getY() + clipHeight);
    return rows;
}

void MixColumn::updateMeters (const MeterFrame* frame, double dt)
{
    const float m = mix.real();
    const bool mixMoved = differs (m, shownMix);
    if (mixMoved)
    {
        shownMix = m;
        repaint();
    }
    if (frame == nullptr)
        return;

    // Only a meter that looks different now is drawn again.
    MeterState* meters[] = { &dry, &wet };
    const float rms[] = { frame->dryRmsDb, frame->wetRmsDb }, peaks[] = { frame->dryPeakDb, frame->wetPeakDb };
    for (int i = 0; i < 2; ++i)
    {
        const MeterState before = *meters[i];
        advanceMeter (*meters[i], rms[i], peaks[i], dt);
        if (! mixMoved && ! looksTheSame (before, *meters[i]))
            for (const auto& area : meterChange (i, before, *meters[i]))
                repaint (area);
    }
}

void MixColumn::setScheme (const Scheme& colours)
{
    if (colours != scheme)
    {
        scheme = colours;
        repaint();
    }
}

// ---- mouse

void MixColumn::mouseMove (const juce::MouseEvent& e)
{
    const bool bar = barHitArea().contains (e.position) && mixActive;
    const bool lock = lockEnabled && inLock (e.position);
    const bool pill = inPill (e.position);
    if (bar != barHover || lock != lockHover || pill != pillHover)
    {
        barHover = bar;
        lockHover = lock;
        pillHover = pill;
        repaint();
    }
}

void MixColumn::mouseExit (const juce::MouseEvent&)
{
    barHover = lockHover = pillHover = false;
    repaint();
}

void MixColumn::mouseDown (const juce::MouseEvent& e)
{
    if (inPill (e.position))
    {
        if (onWetOnly)
            onWetOnly();
        setFlags (lockShown, locked, true, ! wetOnly); // shows the new state at once
        return;
    }
    if (inLock (e.position))
    {
        if (! lockEnabled)
            return;
        if (onMixLock)
            onMixLock();
        setFlags (true, ! locked, pillShown, wetOnly);
        return;
    }
    if (! mixActive)
        return;

    if (valueStrip().contains (e.position.roundToInt()))
    {
        if (! typer.exists())
            typer.open (scheme[0], bareValueText (mix.valueText()));
        return;
    }

    if (barHitArea().contains (e.position))
        startDrag (e);
}

void MixColumn::startDrag (const juce::MouseEvent& e)
{
    const float t = mixTravel();
    if (t <= 0.0f || ! mix.isBound()) // no bar to drag along
        return;

    dragging = true;
    mix.beginGesture();
    drag.set (mix.real(), e.position.y, e.mods.isShiftDown());

    if (std::abs (e.position.y - mixY (drag.startValue)) > jumpDistance)
    {
        const float v = juce::jlimit (0.0f, 100.0f, (barArea().getY() + 6.0f + t - e.position.y) / t * 100.0f);
        drag.startValue = v;
        mix.setNormalised (mix.toNormalised (v));
    }
    repaint();
}

void MixColumn::mouseDrag (const juce::MouseEvent& e)
{
    const float t = mixTravel();
    if (! dragging || t <= 0.0f)
        return;

    const float v = drag.follow (mix.real(), e.position.y, e.mods.isShiftDown(), t, 100.0f);
    mix.setNormalised (mix.toNormalised (v));
    updateMeters (nullptr, 0.0);
}

void MixColumn::endDrag()
{
    if (dragging)
        mix.endGesture();
    dragging = false;
}

void MixColumn::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;
    endDrag();
    repaint();
}

void MixColumn::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (! mixActive || valueStrip().contains (e.position.roundToInt()))
        return;
    if (barHitArea().contains (e.position))
    {
        mix.setAsGesture (mix.toReal (mix.normalisedDefault()));
        updateMeters (nullptr, 0.0);
    }
}

// ---- typing

void MixColumn::textEditorReturnKeyPressed (juce::TextEditor&)
{
    const auto text = typer.text();
    typer.close();
    applyTypedText (mix, text);
    updateMeters (nullptr, 0.0);
}

void MixColumn::textEditorEscapeKeyPressed (juce::TextEditor&) { typer.close(); }

void MixColumn::textEditorFocusLost (juce::TextEditor&) { typer.close(); }

void MixColumn::resized()
{
    const auto strip = valueStrip();
    typer.place ({ strip.getX() + 6, strip.getY() + 1, strip.getWidth() - 12, strip.getHeight() - 2 });
}

// ---- tooltip

juce::String MixColumn::tip (juce::Point<float> p)
{
    if (inPill (p))
        return tipText (wetOnly ? tips::wetOnlyOn : tips::wetOnlyOff);
    if (inLock (p))
        return tipText (! lockEnabled ? tips::mixLockGreyed : (locked ? tips::mixLocked : tips::mixUnlocked));

    const auto overMeter = [&] (int i) { return widenedX (meterArea (i), 2.0f).contains (p); };
    if (! mixActive && ! overMeter (0) && ! overMeter (1))
        return tipText (tips::mixNotInPlay);
    if (inMeter (0, p))
        return tipText (tips::dryMeter);
    if (inMeter (1, p))
        return tipText (tips::wetMeter);
    if (valueStrip().toFloat().contains (p))
        return tipText (tips::mix) + " " + mix.valueText() + " - " + tipText (tips::clickToType);
    return tipText (tips::mixBar);
}

// ---- painting

void MixColumn::paint (juce::Graphics& g)
{
    // The meters repaint alone thirty times a second: only the parts that
    // reach into what is painted are drawn.
    const auto reached = [&g] (juce::Rectangle<float> area) {
        return g.clipRegionIntersects (area.getSmallestIntegerContainer().expanded (4));
    };
    g.setColour (palette::textDim);
    if (reached (captionArea()))
        drawTracked (g, "MIX", captionArea(), 11.0f, 0.12f, juce::Justification::centred);

    if (pillShown && reached (pillArea()))
        paintPill (g);
    if (lockShown && reached (lockArea()))
        paintLock (g);
    if (reached (barArea()))
    {
        paintBar (g);
        paintMeter (g, 0, dry, palette::greyLilac);
        paintMeter (g, 1, wet, scheme[0]);
    }

    g.setColour (palette::textDim);
    for (int i = 0; i < 2; ++i)
        if (reached (meterLabelArea (i)))
            drawTracked (g, i == 0 ? "D" : "W", meterLabelArea (i), 8.0f, 0.06f, juce::Justification::centred);

    paintHandle (g);
    if (reached (valueStrip().toFloat()))
        paintValue (g);
}

void MixColumn::paintPill (juce::Graphics& g)
{
    const auto pill = pillArea();
    const float height = fitHeight ("WET", 9.0f, 0.06f, pill.getWidth() - 6.0f, 8.0f);
    if (wetOnly)
    {
        g.setColour (pillHover ? brightened (palette::warn, 0.3) : palette::warn);
        g.fillRoundedRectangle (pill, 8.0f);
        g.setColour (palette::bgDeep);
    }
    else
    {
        g.setColour (pillHover ? palette::text : palette::textDim);
        g.drawRoundedRectangle (pill.getX() + 0.5f, pill.getY() + 0.5f, juce::jmax (pill.getWidth() - 1.0f, 0.0f),
                                juce::jmax (pill.getHeight() - 1.0f, 0.0f), 8.0f, 1.0f);
    }
    drawTracked (g, "WET", pill.translated (0.0f, -0.5f), height, 0.06f, juce::Justification::centred);
}

void MixColumn::paintLock (juce::Graphics& g)
{
    const auto shape = lockShape (lockArea(), locked);
    if (! lockEnabled)
        g.setColour (atAlpha (palette::textDim, 0.55));
    else if (lockHover)
        g.setColour (lockLit ? brightened (palette::warn, 0.3) : palette::text);
    else
        g.setColour (lockLit ? palette::warn : palette::textDim);

    g.strokePath (shape.shackle,
                  juce::PathStrokeType (shape.strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
    g.fillPath (shape.body);

    const auto centre = shape.body.getBounds().getCentre();
    g.setColour (palette::bgDeep);
    g.fillEllipse (centre.x - 1.2f, centre.y - 1.2f, 2.4f, 2.4f);
}

void MixColumn::paintBar (juce::Graphics& g)
{
    const auto bar = barArea();
    const float bx = bar.getX(), by = bar.getY(), bw = bar.getWidth(), bh = bar.getHeight();

    g.setColour (palette::bgWell);
    g.fillRoundedRectangle (bar, 6.0f);
    g.setGradientFill (juce::ColourGradient (atAlpha (juce::Colours::black, 0.45), 0.0f, by,
                                             juce::Colours::transparentBlack, 0.0f, by + 5.0f, false));
    g.fillRoundedRectangle (bx, by, bw, 8.0f, 6.0f);
    g.setColour (atAlpha (juce::Colours::white, 0.05));
    g.drawHorizontalLine ((int)(by + bh), bx + 6.0f, bx + bw - 6.0f);
    g.setColour (palette::accentWash);
    g.drawRoundedRectangle (bar, 6.0f, 1.0f);

    const auto meter = meterArea (0);
    for (int db = 0; db >= -60; db -= 12)
    {
        g.setColour (db == 0 ? atAlpha (juce::Colours::white, 0.16) : palette::accentWash);
        g.drawHorizontalLine ((int)(meter.getY() + (float)-db / 60.0f * meter.getHeight()), bx + 4.0f, bx + bw - 4.0f);
    }
}

void MixColumn::paintMeter (juce::Graphics& g, int i, const MeterState& levels, juce::Colour c)
{
    const auto r = meterArea (i);
    const auto yOf = [&r] (float db) { return levelY (r, db); };

    g.setColour (atAlpha (c, 0.1));
    g.fillRect (r);

    const bool isDry = i == 0;
    juce::ColourGradient gradient (isDry ? atAlpha (c, 0.12) : atAlpha (c.darker (0.8f), 0.55), 0.0f, r.getBottom(),
                                   isDry ? atAlpha (palette::warn, 0.7) : palette::warn, 0.0f, r.getY(), false);
    gradient.addColour (0.5, isDry ? atAlpha (c, 0.26) : atAlpha (c, 0.85));
    gradient.addColour (0.75, isDry ? atAlpha (c, 0.34) : brightened (c, 0.45));
    gradient.addColour (11.0 / 12.0, isDry ? atAlpha (palette::warn, 0.7) : palette::warn);
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (r.toNearestInt());
        g.setGradientFill (gradient);
        const float top = yOf (levels.rms);
        g.fillRoundedRectangle (r.getX(), top, r.getWidth(), r.getBottom() + 3.0f - top, levelCorner);
    }

    if (levels.peak > clipDb)
    {
        g.setColour (palette::clipRed);
        g.fillRect (r.withHeight (juce::jmin (clipHeight, r.getHeight())));
    }
    if (levels.hold > meterFloorDb)
    {
        g.setColour (atAlpha (juce::Colours::white, 0.85));
        g.fillRect (juce::Rectangle<float> (r.getX(), yOf (levels.hold), r.getWidth(), holdHeight));
    }
}

void MixColumn::paintHandle (juce::Graphics& g)
{
    const auto bar = barArea();
    const juce::Rectangle<float> r (bar.getX() - 4.0f, mixY (mix.real()) - 5.0f, bar.getWidth() + 8.0f, 10.0f);
    const bool lit = mixActive && (dragging || barHover);
    const auto c = wetOnly ? palette::textDim.darker (0.4f) : palette::warn;
    drawRaisedThumb (g, r, handleLook (c, lit));
}

void MixColumn::paintValue (juce::Graphics& g)
{
    g.setFont (textFont (13.0f));
    g.setColour (mixActive ? palette::text : palette::textDim);
    g.drawText (bareValueText (mix.valueText()), valueStrip(), juce::Justification::centred, true);
}

} // namespace reverb::ui
