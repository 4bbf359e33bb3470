#pragma once

// The small field in which a value is typed, over a widget's value strip. It
// exists only while the user types; closing stops its events at once and
// deletes it from the message loop, never inside one of its own events.
//
// While it is open it keeps the keyboard: the framework can hand the focus
// back to where it was before (when its window learns late that it has the
// display's input focus again, after a popup window took it) without telling
// the field; the field then takes it back. Return and Escape act within
// their own key event, and closing hands the keyboard to the window's
// editor, so that the next key already reaches the editor.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace reverb::ui
{
class InlineTyper : private juce::FocusChangeListener
{
public:
    InlineTyper (juce::Component& owner, juce::TextEditor::Listener& listener);
    ~InlineTyper() override;

    // A new field holding text, all selected, outlined in outline, with the
    // keyboard focus; an older one is deleted. The owner's resized places it.
    void open (juce::Colour outline, const juce::String& text);

    // Gives an existing field its area (not below zero size).
    void place (juce::Rectangle<int> area);

    // Stops listening now; the field goes from the message loop, while the
    // owner still exists. The keyboard, when the field held it, goes to the
    // nearest component above the owner that takes it.
    void close();

    // Stops listening and deletes the field at once.
    void closeNow();

    // Gives the keyboard back to a field that is open and was not told that
    // it lost it; true when it did.
    bool keepKeyboard();

    bool exists() const noexcept { return field != nullptr; }
    bool isOpen() const noexcept { return field != nullptr && listening; }
    juce::String text() const;

private:
    class Field;

    void globalFocusChanged (juce::Component* focused) override;
    void stopListening();

    juce::Component& owner;
    juce::TextEditor::Listener& listener;
    std::unique_ptr<Field> field;
    bool listening = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (InlineTyper)
    JUCE_DECLARE_NON_COPYABLE (InlineTyper)
};

} // namespace reverb::ui
