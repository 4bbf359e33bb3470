/*
 * Lays out a titled grid of input cells, paints it and turns clicks into input numbers. The
 * constructor derives columns, rows and size once; cellBounds is the single source of geometry for
 * both painting and hit testing. No input state is kept here: a 30 Hz timer repaints, and each
 * paint asks the callbacks again, where a missing callback counts as unticked, untagged or silent.
 */
#include "appkit/InputList.h"

#include "appkit/TrackedText.h"

#include <cmath>

namespace quorvane::appkit
{
namespace
{
constexpr int tagWidth = 18;
constexpr int barLeft = 58;
constexpr int barHeight = 6;

// Zero would give minus infinity, so silence gets a fixed value far below the default floor. A
// level of 0.5 gives about -6 dB.
float levelDb (float level) { return level > 0.0f ? 20.0f * std::log10 (level) : -200.0f; }
} // namespace

// Sets no colour, so the caller must have set it on g. The last argument turns off the ellipsis
// for text that is too long.
void InputListStyle::defaultDrawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                      const juce::Font& font, int justification)
{
    g.setFont (font);
    g.drawText (text, area, juce::Justification (justification), false);
}

float InputListStyle::defaultTextWidth (const juce::String& text, const juce::Font& font)
{
    return reverb::ui::textWidth (font, text);
}

InputList::InputList (juce::String titleText, int inputs, InputListStyle styleToUse, Callbacks callbacksToUse)
    : title (std::move (titleText)), count (juce::jlimit (1, 64, inputs)), style (std::move (styleToUse)),
      callbacks (std::move (callbacksToUse))
{
    // At most 8 rows, as few columns as possible, the rows spread evenly.
    columns = (count + 7) / 8;
    // Both divisions round up: 9 inputs give 2 columns of 5 rows, 18 give 3 columns of 6.
    rows = (count + columns - 1) / columns;

    const auto titleWidth = juce::roundToInt (style.textWidth (title.toUpperCase(), style.font (style.fontHeight)));
    // The 36 matches the 18 units that paint leaves free on each side of the title. A long title
    // widens the list, and leftPad then centres the cells.
    const int width = juce::jmax (columns * cellWidth + 20, titleWidth + 36);
    leftPad = (width - columns * cellWidth) / 2;
    setSize (width, rows * cellHeight + titleHeight + 10);

    startTimerHz (30);
}

juce::Rectangle<int> InputList::cellBounds (int input) const noexcept
{
    // With 5 rows, input 7 is in column 1 and row 2, so its y is 2 * 28 + 38 = 94.
    return { (input / rows) * cellWidth + leftPad, (input % rows) * cellHeight + titleHeight, cellWidth, cellHeight };
}

int InputList::inputAt (juce::Point<int> position) const noexcept
{
    // Walks only real inputs, so free places in the last column give -1 like the title and the
    // margins.
    for (int i = 0; i < count; ++i)
        if (cellBounds (i).contains (position))
            return i;
    return -1;
}

void InputList::mouseDown (const juce::MouseEvent& event)
{
    const int input = inputAt (event.position.roundToInt());
    if (input < 0 || ! callbacks.click)
        return;

    // The click may rebuild the menu that owns this list.
    juce::Component::SafePointer<InputList> alive (this);
    callbacks.click (input, event.mods);
    if (alive != nullptr)
        repaint();
}

void InputList::paint (juce::Graphics& g)
{
    const auto font = style.font (style.fontHeight);
    g.fillAll (juce::Colour (style.backgroundColour));

    const auto bounds = getLocalBounds().toFloat();
    g.setColour (juce::Colour (style.titleColour));
    style.drawText (g, title.toUpperCase(),
                    { bounds.getX() + 18.0f, bounds.getY(), juce::jmax (bounds.getWidth() - 36.0f, 0.0f),
                      juce::jmin (bounds.getHeight(), (float)titleHeight) },
                    font, juce::Justification::centredLeft);

    for (int i = 0; i < count; ++i)
        paintCell (g, i, font);
}

void InputList::paintCell (juce::Graphics& g, int input, const juce::Font& font)
{
    const auto cell = cellBounds (input).toFloat();
    const float cx = cell.getX(), cy = cell.getY();

    const bool ticked = callbacks.ticked && callbacks.ticked (input);
    if (ticked)
    {
        const juce::Rectangle<float> highlight (cx + 2.0f, cy + 2.0f, cellWidth - 4.0f, cellHeight - 4.0f);
        g.setColour (juce::Colour (style.selectedFillColour));
        g.fillRoundedRectangle (highlight, 4.0f);
        g.setColour (juce::Colour (style.selectedColour));
        g.drawRoundedRectangle (highlight, 4.0f, 1.0f);
    }
    const juce::Colour textColour (ticked ? style.selectedColour : style.textColour);

    g.setColour (textColour);
    style.drawText (g, "IN " + juce::String (input + 1), { cx + 10.0f, cy, 44.0f, (float)cellHeight }, font,
                    juce::Justification::centredLeft);

    const auto tag = callbacks.tag ? callbacks.tag (input) : juce::String();
    // The bar starts at 58 and ends at 144. With a tag it ends at 120, which leaves room for the
    // tag from 126 to 144.
    float barWidth = 86.0f;
    if (tag.isNotEmpty())
    {
        style.drawText (g, tag, { cx + 126.0f, cy, (float)tagWidth, (float)cellHeight }, font,
                        juce::Justification::centredRight);
        barWidth = 62.0f;
    }

    const juce::Rectangle<float> track (cx + barLeft, cy + 11.0f, barWidth, barHeight);
    g.setColour (juce::Colour (style.meterTrackColour));
    g.fillRoundedRectangle (track, 3.0f);

    const float db = levelDb (callbacks.level ? callbacks.level (input) : 0.0f);
    // Maps floorDb to 0 and full scale to 1: with a floor of -60, a level of -15 dB fills 0.75 of
    // the bar.
    float fill = (db - style.floorDb) / (0.0f - style.floorDb);
    // Written as a negated test so that NaN, which fails every comparison, also leaves the bar
    // empty.
    if (! (fill >= 0.0f))
        return;
    fill = juce::jmin (fill, 1.0f);
    if (fill > 0.0f)
    {
        g.setColour (juce::Colour (db >= style.hotDb ? style.meterHotColour : style.meterColour));
        // At least as wide as it is high, so the rounded ends keep their shape: a fill of 0.05
        // would be 4.3 wide and is drawn 6 wide.
        g.fillRoundedRectangle (track.withWidth (juce::jmax (barWidth * fill, (float)barHeight)), 3.0f);
    }
}

} // namespace quorvane::appkit
