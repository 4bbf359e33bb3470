/*
 * Draws the compare buttons and turns clicks, right-clicks and drags into calls to the owner.
 * CompareCell creates the buttons once and binds each to its index; the handlers look up callbacks
 * when they run, so the owner may install them after construction. A click by itself does not
 * change which register is lit or marked: that comes back through setState. A drag starts in the
 * source button's mouseDrag as a text holding its index, is decoded and checked by the button
 * under it, and ends in callbacks.copy with both indices.
 */
#include "appkit/chrome/CompareCell.h"

#include "appkit/ColourRules.h"

#include <cmath>
#include <cstring>

namespace quorvane::appkit::chrome
{
using reverb::ui::atAlpha;

namespace
{
juce::Rectangle<float> inset (juce::Rectangle<float> b, float by)
{
    // The size stops at zero, so a button smaller than its margins does not produce a negative
    // rectangle.
    return { b.getX() + by, b.getY() + by, juce::jmax (b.getWidth() - 2.0f * by, 0.0f),
             juce::jmax (b.getHeight() - 2.0f * by, 0.0f) };
}

juce::Font letterFont (const ChromeTheme& theme, float height)
{
    if (theme.typeface == nullptr)
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), "Bold", height);
    return juce::Font (theme.typeface).withHeight (height);
}

void paintWash (juce::Graphics& g, const ChromeTheme& theme, juce::Rectangle<float> b, bool down)
{
    g.setColour (atAlpha (theme.text, down ? 0.16 : 0.08));
    g.fillRoundedRectangle (inset (b, 1.0f), 4.0f);
}

// These keys supply the text in the tooltips; nothing here listens for them. The command modifier
// is Cmd on macOS and Ctrl elsewhere.
const juce::KeyPress undoKey { 'z', juce::ModifierKeys::commandModifier, 0 };
const juce::KeyPress redoKey { 'z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0 };
} // namespace

//==============================================================================
juce::String detail::historyTooltip (const juce::String& verb, bool enabled, const juce::String& label,
                                     const juce::KeyPress& key)
{
    auto text = verb;
    if (enabled && label.isNotEmpty())
        text << " " << label;
    return text + " (" + key.getTextDescription() + ")";
}

detail::HistoryArrowButton::HistoryArrowButton (const ChromeTheme& t, bool isRedo) : theme (t), redo (isRedo)
{
    setName (isRedo ? "Redo" : "Undo");
    setWantsKeyboardFocus (false);
}

void detail::HistoryArrowButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    if ((highlighted || down) && isEnabled())
        paintWash (g, theme, b, down);

    const float cx = b.getCentreX(), cy = b.getCentreY();
    const float r = 0.26f * juce::jmin (b.getWidth(), b.getHeight());
    // Arc angles run clockwise from the top in radians, so the arc's end at 1.0 lies at (sin,
    // -cos) from the centre. There (c, s) is the direction of travel and (-s, c) points to the
    // centre. The head therefore reaches 0.85 r ahead of the arc and spans 0.55 r to either side
    // of it. If the arc's end angle changes, this angle must change with it.
    const float s = std::sin (1.0f), c = std::cos (1.0f);
    const juce::Point<float> end (cx + r * s, cy - r * c);

    juce::Path arc;
    arc.addCentredArc (cx, cy, r, r, 0.0f, -2.4f, 1.0f, true);
    juce::Path head;
    head.addTriangle (end + juce::Point<float> (c, s) * (0.85f * r), end + juce::Point<float> (-s, c) * (0.55f * r),
                      end - juce::Point<float> (-s, c) * (0.55f * r));

    // The shape is built as redo, and undo is its mirror image about the vertical centre line.
    if (! redo)
    {
        const auto mirror = juce::AffineTransform::scale (-1.0f, 1.0f, cx, cy);
        arc.applyTransform (mirror);
        head.applyTransform (mirror);
    }

    g.setColour (atAlpha (highlighted ? theme.text : theme.textDim, isEnabled() ? 1.0 : 0.35));
    g.strokePath (arc, juce::PathStrokeType (1.7f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (head);
}

//==============================================================================
RegisterButton::RegisterButton (const ChromeTheme& t, int i) : theme (t), index (i)
{
    setButtonText (juce::String::charToString (static_cast<juce::juce_wchar> ('A' + i)));
    setWantsKeyboardFocus (false);
}

std::optional<int> RegisterButton::draggedRegister (const juce::var& description)
{
    const auto text = description.toString();
    if (! text.startsWith (registerDragPrefix))
        return std::nullopt;

    const auto number = text.substring (static_cast<int> (std::strlen (registerDragPrefix)));
    // The index must be one or two plain digits, so a sign, a space or a longer number is refused
    // and getIntValue cannot overflow. A "3" after the prefix gives 3; "12" passes here but fails
    // the range check below, as the highest index is 7.
    if (number.isEmpty() || number.length() > 2 || ! number.containsOnly ("0123456789"))
        return std::nullopt;

    const int n = number.getIntValue();
    if (n < 0 || n >= maxRegisters)
        return std::nullopt;
    return n;
}

void RegisterButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto b = getLocalBounds().toFloat();
    const bool active = getToggleState();

    if (active)
    {
        g.setColour (atAlpha (theme.accent, down ? 0.7 : 1.0));
        g.drawRoundedRectangle (inset (b, 1.5f), 4.0f, 1.5f);
    }
    else if (highlighted || down)
    {
        paintWash (g, theme, b, down);
    }

    if (active)
        g.setColour (activeText.value_or (theme.textBright));
    else if (highlighted)
        g.setColour (hoverText.value_or (theme.text));
    else
        g.setColour (idleText.value_or (theme.textDim));
    g.setFont (letterFont (theme, fontHeight));
    g.drawText (getButtonText(), b, juce::Justification::centred, true);

    if (filled)
    {
        g.setColour (atAlpha (theme.warn, isEnabled() ? 0.95 : 0.4));
        g.fillEllipse (b.getRight() - 7.0f, b.getY() + 3.0f, 4.0f, 4.0f);
    }

    if (dragHover)
    {
        g.setColour (atAlpha (theme.warn, 0.9));
        g.drawRoundedRectangle (inset (b, 1.0f), 4.0f, 2.0f);
    }
}

void RegisterButton::mouseDown (const juce::MouseEvent& e)
{
    // The base class never sees a popup press, so a right-click cannot select the register.
    // mouseUp leaves out the matching release for the same reason.
    if (e.mods.isPopupMenu())
    {
        if (onRegisterMenu)
            onRegisterMenu();
        return;
    }
    TextButton::mouseDown (e);
}

void RegisterButton::mouseDrag (const juce::MouseEvent& e)
{
    // The drag begins once the pointer is more than 6 pixels from the press, and the dragging flag
    // keeps it from being started twice. Without a parent drag container, the movement falls
    // through to the base class and the press stays an ordinary click.
    if (! dragging && ! e.mods.isPopupMenu() && e.getDistanceFromDragStart() > dragThreshold)
    {
        if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
        {
            dragging = true;
            // The base class will not get the release that ends this drag, so the pressed look has
            // to be cleared here.
            setState (buttonNormal);
            container->startDragging (juce::String (registerDragPrefix) + juce::String (index), this,
                                      juce::ScaledImage(), false);
            return;
        }
    }
    if (! dragging)
        TextButton::mouseDrag (e);
}

void RegisterButton::mouseUp (const juce::MouseEvent& e)
{
    // Swallowing this release keeps a finished drag from also counting as a click, which would
    // select the source register.
    if (dragging)
    {
        dragging = false;
        return;
    }
    if (! e.mods.isPopupMenu())
        TextButton::mouseUp (e);
}

// Only a register button of this same cell may drop here, and only with the
// register it carries: a stray drag from elsewhere in the window copies nothing.
bool RegisterButton::isInterestedInDragSource (const SourceDetails& details)
{
    const auto from = draggedRegister (details.description);
    if (! from || *from == index)
        return false;

    const auto* source = dynamic_cast<RegisterButton*> (details.sourceComponent.get());
    // The text alone does not prove where a drag came from, so the source must also be a register
    // button with the same parent, and its own index must match the one in the text.
    return source != nullptr && source != this && source->getParentComponent() == getParentComponent() &&
           source->index == *from;
}

void RegisterButton::itemDragEnter (const SourceDetails&) { setDragHover (true); }

void RegisterButton::itemDragExit (const SourceDetails&) { setDragHover (false); }

void RegisterButton::itemDropped (const SourceDetails& details)
{
    // The outline is cleared before the check, so a refused drop does not leave it behind. The
    // dereference below relies on that check having decoded a register.
    setDragHover (false);
    if (! isInterestedInDragSource (details))
        return;
    if (onDrop)
        onDrop (*draggedRegister (details.description), index);
}

void RegisterButton::setDragHover (bool on)
{
    if (dragHover == on)
        return;
    dragHover = on;
    repaint();
}

//==============================================================================
CompareCell::CompareCell (int registerCount, const ChromeTheme& t)
    : count (juce::jlimit (1, maxRegisters, registerCount)), theme (t), undoArrow (t, false), redoArrow (t, true)
{
    addAndMakeVisible (undoArrow);
    addAndMakeVisible (redoArrow);
    undoArrow.onClick = [this] {
        if (callbacks.undo)
            callbacks.undo();
    };
    redoArrow.onClick = [this] {
        if (callbacks.redo)
            callbacks.redo();
    };

    // The initialiser list has limited count to 1 to 8: a request for 0 makes one button and a
    // request for 12 makes eight. This keeps each index within state.filled.
    for (int i = 0; i < count; ++i)
    {
        auto button = std::make_unique<RegisterButton> (theme, i);
        button->onClick = [this, i] {
            if (callbacks.select)
                callbacks.select (i);
        };
        button->onRegisterMenu = [this, i] {
            if (callbacks.registerMenu)
                callbacks.registerMenu (i);
        };
        button->onDrop = [this] (int from, int to) {
            if (callbacks.copy)
                callbacks.copy (from, to);
        };
        addAndMakeVisible (*button);
        registers.push_back (std::move (button));
    }
    // Applying the default state gives the buttons a defined look before the owner's first push:
    // no register lit, both arrows disabled and their tooltips set.
    setState (state);
}

void CompareCell::setState (const CompareState& newState)
{
    state = newState;
    for (int i = 0; i < count; ++i)
    {
        auto& button = *registers[static_cast<std::size_t> (i)];
        // Sending no notification matters: otherwise showing a state would run the button's
        // onClick and call select again. An active index of -1 matches no button, so none is lit.
        button.setToggleState (i == state.active, juce::dontSendNotification);
        const bool filled = state.filled[static_cast<std::size_t> (i)];
        // The mark is a plain field, so the button does not know it changed and has to be
        // repainted by hand.
        if (button.filled != filled)
        {
            button.filled = filled;
            button.repaint();
        }
    }

    undoArrow.setEnabled (state.canUndo);
    redoArrow.setEnabled (state.canRedo);
    undoArrow.setTooltip (detail::historyTooltip ("Undo", state.canUndo, state.undoLabel, undoKey));
    redoArrow.setTooltip (detail::historyTooltip ("Redo", state.canRedo, state.redoLabel, redoKey));
}

void CompareCell::resized()
{
    // The arrows fill 0 to 44, a gap of 12 follows, and the registers start at 56 with 26 each.
    // These numbers must stay in step with wantedWidth: four registers end at 56 + 4 * 26 = 160,
    // the width it returns.
    const int h = juce::jmax (getHeight() - 10, 0);
    undoArrow.setBounds (0, 5, 22, h);
    redoArrow.setBounds (22, 5, 22, h);
    for (int i = 0; i < count; ++i)
        registers[static_cast<std::size_t> (i)]->setBounds (56 + 26 * i, 5, 26, h);
}

} // namespace quorvane::appkit::chrome
