#include "editor/controls/InlineTyper.h"

#include "appkit/Look.h"
#include "editor/shared/KeyboardFocus.h"

#include <functional>

namespace reverb::ui
{
// The framework's field posts Return and Escape to the message loop: a key
// typed right after them would still land in the closing field.
class InlineTyper::Field : public juce::TextEditor
{
public:
    Field() : juce::TextEditor (juce::String()) {}

    std::function<void()> onReturnNow, onEscapeNow;
    bool lostKeyboard = false; // told of a loss since it last had the keyboard

    void returnPressed() override
    {
        if (onReturnNow)
            onReturnNow();
    }

    void escapePressed() override
    {
        if (onEscapeNow)
            onEscapeNow();
    }

    void focusGained (FocusChangeType cause) override
    {
        lostKeyboard = false;
        juce::TextEditor::focusGained (cause);
    }

    void focusLost (FocusChangeType cause) override
    {
        lostKeyboard = true;
        juce::TextEditor::focusLost (cause);
    }
};

InlineTyper::InlineTyper (juce::Component& o, juce::TextEditor::Listener& l) : owner (o), listener (l) {}

InlineTyper::~InlineTyper() { closeNow(); }

void InlineTyper::open (juce::Colour outline, const juce::String& text)
{
    auto editor = std::make_unique<Field>();
    editor->setFont (textFont (13.0f));
    editor->setJustification (juce::Justification::centred);
    editor->setColour (juce::TextEditor::backgroundColourId, palette::bgDeep);
    editor->setColour (juce::TextEditor::textColourId, palette::text);
    editor->setColour (juce::TextEditor::outlineColourId, outline);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, outline);
    editor->setText (text, false);
    editor->selectAll();
    editor->addListener (&listener);

    auto* opened = editor.get();
    editor->onReturnNow = [this, opened] {
        if (listening && field.get() == opened)
            listener.textEditorReturnKeyPressed (*opened);
    };
    editor->onEscapeNow = [this, opened] {
        if (listening && field.get() == opened)
            listener.textEditorEscapeKeyPressed (*opened);
    };

    closeNow();
    field = std::move (editor);
    listening = true;
    juce::Desktop::getInstance().addFocusChangeListener (this);
    owner.addAndMakeVisible (*field);
    owner.resized();
    field->grabKeyboardFocus();
}

void InlineTyper::place (juce::Rectangle<int> area)
{
    if (field != nullptr)
        field->setBounds (area.getX(), area.getY(), juce::jmax (area.getWidth(), 0), juce::jmax (area.getHeight(), 0));
}

void InlineTyper::stopListening()
{
    if (field != nullptr)
        field->removeListener (&listener);
    if (listening)
        juce::Desktop::getInstance().removeFocusChangeListener (this);
    listening = false;
}

void InlineTyper::close()
{
    if (field == nullptr)
        return;

    const bool heldKeyboard = listening && field->hasKeyboardFocus (false);
    stopListening();
    if (heldKeyboard)
        keyboardAbove (owner);

    const auto* closing = field.get();
    juce::MessageManager::callAsync ([self = juce::WeakReference<InlineTyper> (this), closing] {
        // A field opened since then is not this one: it stays.
        if (self != nullptr && self->field.get() == closing)
        {
            self->field.reset();
            self->owner.repaint();
        }
    });
}

void InlineTyper::closeNow()
{
    stopListening();
    field.reset();
}

bool InlineTyper::keepKeyboard()
{
    if (! isOpen() || field->lostKeyboard || ! field->isShowing() || field->hasKeyboardFocus (false))
        return false;
    field->grabKeyboardFocus();
    return field != nullptr && field->hasKeyboardFocus (false);
}

// A focus change that the field was not told of (a real loss tells it at
// once and closes it soon after) is the framework handing the keyboard
// elsewhere behind its back. This comes from the message loop; the editor
// asks at once when the keyboard lands on it.
void InlineTyper::globalFocusChanged (juce::Component* focused)
{
    if (isOpen() && focused != nullptr && focused != field.get())
        keepKeyboard();
}

juce::String InlineTyper::text() const { return field != nullptr ? field->getText() : juce::String(); }

} // namespace reverb::ui
