#pragma once

// The vertical fader of the editor's main row: title, short track with fill
// and thumb, and the value as text, which a click turns into a field for
// typing a value. Drag (Shift for fine), wheel, double-click for the default.

#include "editor/controls/ControlGestures.h"
#include "editor/controls/InlineTyper.h"
#include "editor/shared/ParameterHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace reverb::ui
{
class Fader : public juce::Component, public juce::TooltipClient, private juce::TextEditor::Listener
{
public:
    Fader (params::Handle handle, const juce::String& title, juce::Colour colour);
    ~Fader() override;

    // Row of the tooltip table that names the fader; 49 names it by its title.
    int tipId = 49;

    // Called first on every mouse down, double-click and wheel turn, so the
    // owner can rebind the fader before it acts.
    std::function<void()> onTouch;

    // Repaints when the parameter's value or text changed since the last paint.
    void refresh();

    // Makes the fader control another parameter; a drag or typing under way ends.
    void rebind (params::Handle handle);

    void setAccent (juce::Colour colour);

    const params::Handle& getHandle() const noexcept { return handle; }
    bool isTyping() const noexcept { return typer.exists(); }
    // An open field takes the keyboard back when it was taken without a word.
    bool keepKeyboard() { return typer.keepKeyboard(); }

    // Geometry in local coordinates.
    float trackX() const;
    float trackTop() const;
    float trackLen() const;
    juce::Rectangle<int> valueStrip() const;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    juce::String getTooltip() override;

private:
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void openTyper();
    void paintTitle (juce::Graphics&, bool lit);
    void paintTrack (juce::Graphics&, float value);
    void paintValue (juce::Graphics&, bool lit);

    params::Handle handle;
    juce::String title;
    juce::Colour colour;
    float shownValue = -1.0f;
    HandleDrag drag;
    juce::String shownText;
    bool hover = false;
    InlineTyper typer { *this, *this };

    JUCE_DECLARE_NON_COPYABLE (Fader)
};

} // namespace reverb::ui
