#include "editor/controls/InlineTyper.h"

#include "appkit/Look.h"

namespace reverb::ui
{
InlineTyper::InlineTyper (juce::Component& o, juce::TextEditor::Listener& l) : owner (o), listener (l) {}

InlineTyper::~InlineTyper() { closeNow(); }

void InlineTyper::open (juce::Colour outline, const juce::String& text)
{
    auto editor = std::make_unique<juce::TextEditor> (juce::String());
    editor->setFont (textFont (13.0f));
    editor->setJustification (juce::Justification::centred);
    editor->setColour (juce::TextEditor::backgroundColourId, palette::bgDeep);
    editor->setColour (juce::TextEditor::textColourId, palette::text);
    editor->setColour (juce::TextEditor::outlineColourId, outline);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, outline);
    editor->setText (text, false);
    editor->selectAll();
    editor->addListener (&listener);

    closeNow();
    field = std::move (editor);
    owner.addAndMakeVisible (*field);
    owner.resized();
    field->grabKeyboardFocus();
}

void InlineTyper::place (juce::Rectangle<int> area)
{
    if (field != nullptr)
        field->setBounds (area.getX(), area.getY(), juce::jmax (area.getWidth(), 0), juce::jmax (area.getHeight(), 0));
}

void InlineTyper::close()
{
    if (field == nullptr)
        return;

    field->removeListener (&listener);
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
    if (field != nullptr)
        field->removeListener (&listener);
    field.reset();
}

juce::String InlineTyper::text() const { return field != nullptr ? field->getText() : juce::String(); }

} // namespace reverb::ui
