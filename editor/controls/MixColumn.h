#pragma once

// The narrow column at the editor's right that shows and edits the wet/dry
// mix: an optional WET pill (wet only), an optional padlock (mix lock), the
// caption, a bar with the dry and wet meters on a 0 to -60 dB scale, the mix
// handle across it, and the mix value, which a click turns into a field.

#include "editor/controls/ControlGestures.h"
#include "editor/controls/InlineTyper.h"
#include "editor/controls/MeterBallistics.h"
#include "editor/shared/ParameterHandle.h"
#include "editor/shared/TipParts.h"
#include "plugin/MeterFeed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace reverb::ui
{
class MixColumn : public juce::Component, public TipParts, private juce::TextEditor::Listener
{
public:
    using Scheme = std::array<juce::Colour, 5>;

    explicit MixColumn (params::Handle mix);
    ~MixColumn() override;

    // Clicks on the padlock and on the pill.
    std::function<void()> onMixLock, onWetOnly;

    // What the buttons show; the editor tells it on every refresh.
    void setFlags (bool lockShown, bool locked, bool pillShown, bool wetOnlyOn);

    // A new meter frame, or none when none was published, dt seconds after
    // the last call.
    void updateMeters (const MeterFrame* frame, double dt);

    // The editor's widget colours; only the first is used here (the wet meter
    // and the field's outline). Repaints when it changed.
    void setScheme (const Scheme& colours);
    const Scheme& getScheme() const noexcept { return scheme; }

    const MeterState& dryMeter() const noexcept { return dry; }
    const MeterState& wetMeter() const noexcept { return wet; }
    bool isMixActive() const noexcept { return mixActive; }
    bool isLockEnabled() const noexcept { return lockEnabled; }
    bool isTyping() const noexcept { return typer.exists(); }
    // An open field takes the keyboard back when it was taken without a word.
    bool keepKeyboard() { return typer.keepKeyboard(); }
    bool isDragging() const noexcept { return dragging; }

    // Geometry in local coordinates.
    juce::Rectangle<float> pillArea() const;
    juce::Rectangle<float> lockArea() const;
    juce::Rectangle<float> captionArea() const;
    juce::Rectangle<float> barArea() const;
    juce::Rectangle<float> meterArea (int i) const; // 0 dry, 1 wet
    juce::Rectangle<float> meterLabelArea (int i) const;
    // The parts of meter i that look different between the two states.
    juce::RectangleList<int> meterChange (int i, const MeterState& before, const MeterState& after) const;
    juce::Rectangle<float> barHitArea() const;
    juce::Rectangle<int> valueStrip() const;
    float mixTravel() const;
    float mixY (float mix) const;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String tip (juce::Point<float> point) override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    int pillHeight() const { return pillShown ? 22 : 0; }
    int lockHeight() const { return lockShown ? 24 : 0; }
    bool inPill (juce::Point<float> p) const;
    bool inLock (juce::Point<float> p) const;
    bool inMeter (int i, juce::Point<float> p) const;
    void startDrag (const juce::MouseEvent& e);
    void endDrag();

    void paintPill (juce::Graphics&);
    void paintLock (juce::Graphics&);
    void paintBar (juce::Graphics&);
    void paintMeter (juce::Graphics&, int i, const MeterState& levels, juce::Colour colour);
    void paintHandle (juce::Graphics&);
    void paintValue (juce::Graphics&);

    bool lockShown = false, lockLit = false, lockEnabled = false, pillShown = false, wetOnly = false;
    bool mixActive = true, locked = false, lockHover = false, pillHover = false;
    InlineTyper typer { *this, *this };
    params::Handle mix;
    MeterState dry, wet;
    float shownMix = -1.0f;
    bool dragging = false, barHover = false;
    DragAnchor drag;
    Scheme scheme;

    JUCE_DECLARE_NON_COPYABLE (MixColumn)
};

} // namespace reverb::ui
