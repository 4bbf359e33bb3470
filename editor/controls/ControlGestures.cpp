#include "editor/controls/ControlGestures.h"

#include <cmath>

namespace reverb::ui
{
namespace
{
constexpr float fineScale = 0.1f;

// Where the parameters' readers look for the number: after white space, the
// multiplier's x (only for a reader that skips it), a sign and a point.
bool startsWithNumber (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    auto rest = text.trimStart();
    if (rest.startsWithIgnoreCase ("x"))
    {
        const auto bare = rest.trimCharactersAtStart ("xX");
        if (parameter.getValueForText (bare) != parameter.getValueForText (rest))
            return false;
        rest = bare;
    }
    if (rest.startsWithChar ('+') || rest.startsWithChar ('-'))
        rest = rest.substring (1);
    if (rest.startsWithChar ('.'))
        rest = rest.substring (1);
    return juce::CharacterFunctions::isDigit (rest[0]);
}

// The framework's reader makes 0 of a text without a number ("abc"), which
// is not what the user asked for. A word that the parameter's own reader
// knows ("off") gives something else than an empty text does, and counts.
bool holdsValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    return startsWithNumber (parameter, text) || parameter.getValueForText (text) != parameter.getValueForText ({});
}
} // namespace

void DragAnchor::set (float value, float y, bool fineNow)
{
    startValue = value;
    startY = y;
    fine = fineNow;
}

float DragAnchor::follow (float current, float y, bool shift, float travel, float span)
{
    if (shift != fine)
        set (current, y, shift);
    const float scale = fine ? fineScale : 1.0f;
    return juce::jlimit (0.0f, span, startValue - (y - startY) / travel * span * scale);
}

void HandleDrag::start (params::Handle& handle, const juce::MouseEvent& e)
{
    dragging = true;
    anchor.set (handle.normalised(), e.position.y, e.mods.isShiftDown());
    handle.beginGesture();
}

bool HandleDrag::follow (params::Handle& handle, const juce::MouseEvent& e, float travel)
{
    if (! dragging)
        return false;
    handle.setNormalised (anchor.follow (handle.normalised(), e.position.y, e.mods.isShiftDown(), travel, 1.0f));
    return true;
}

bool HandleDrag::end (params::Handle& handle)
{
    if (! dragging)
        return false;
    dragging = false;
    handle.endGesture();
    return true;
}

void wheelNudge (params::Handle& handle, const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (wheel.deltaY == 0.0f || ! handle.isBound())
        return;

    const float direction = wheel.deltaY > 0.0f ? 1.0f : -1.0f;
    float step = e.mods.isShiftDown() ? 0.002f : 0.02f;
    if (wheel.isReversed)
        step = -step;

    handle.beginGesture();
    handle.setNormalised (juce::jlimit (0.0f, 1.0f, handle.normalised() + direction * step));
    handle.endGesture();
}

void applyTypedText (params::Handle& handle, const juce::String& text)
{
    if (text.trim().isEmpty() || ! handle.isBound() || ! holdsValue (*handle.getParameter(), text))
        return;

    const float value = handle.toReal (handle.getParameter()->getValueForText (text));
    if (! std::isfinite (value))
        return;

    handle.beginGesture();
    handle.setNormalised (handle.toNormalised (value));
    handle.endGesture();
}

} // namespace reverb::ui
