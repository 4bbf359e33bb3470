#pragma once

// The small field in which a value is typed, over a widget's value strip. It
// exists only while the user types; closing stops its events at once and
// deletes it from the message loop, never inside one of its own events.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace reverb::ui
{
class InlineTyper
{
public:
    InlineTyper (juce::Component& owner, juce::TextEditor::Listener& listener);
    ~InlineTyper();

    // A new field holding text, all selected, outlined in outline, with the
    // keyboard focus; an older one is deleted. The owner's resized places it.
    void open (juce::Colour outline, const juce::String& text);

    // Gives an existing field its area (not below zero size).
    void place (juce::Rectangle<int> area);

    // Stops listening now; the field goes from the message loop, while the
    // owner still exists.
    void close();

    // Stops listening and deletes the field at once.
    void closeNow();

    bool exists() const noexcept { return field != nullptr; }
    juce::String text() const;

private:
    juce::Component& owner;
    juce::TextEditor::Listener& listener;
    std::unique_ptr<juce::TextEditor> field;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InlineTyper)
    JUCE_DECLARE_NON_COPYABLE (InlineTyper)
};

} // namespace reverb::ui
