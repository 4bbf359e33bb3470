#pragma once

// The grid of an audio interface's inputs inside the standalone program's
// input menu: one cell per input with its name, a live level bar, a tag for
// its role in the current choice (L, R, LR or +) and a highlight on the
// chosen inputs. A click in a cell reports the input and the modifier keys.
// Everything shown comes from the callbacks at each repaint.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace quorvane::appkit
{

struct InputListStyle
{
    std::uint32_t backgroundColour = 0xFF111119;
    std::uint32_t titleColour = 0xFF6F6B86;
    std::uint32_t textColour = 0xFFA6A2BD;
    std::uint32_t selectedColour = 0xFFFF8A3D;
    std::uint32_t selectedFillColour = 0xFF15151F;
    std::uint32_t meterTrackColour = 0xFF050509;
    std::uint32_t meterColour = 0xFF9778FF;
    std::uint32_t meterHotColour = 0xFFFF8A3D;
    float floorDb = -60.0f; // shown as an empty bar
    float hotDb = -3.0f;    // from here up the bar is hot
    float fontHeight = 13.0f;

    std::function<juce::Font (float height)> font = [] (float height) { return juce::Font (height); };
    std::function<void (juce::Graphics&, const juce::String&, juce::Rectangle<float>, const juce::Font&, int)>
        drawText = defaultDrawText;
    std::function<float (const juce::String&, const juce::Font&)> textWidth = defaultTextWidth;

    static void defaultDrawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                                 const juce::Font& font, int justification);
    static float defaultTextWidth (const juce::String& text, const juce::Font& font);
};

class InputList : public juce::Component, private juce::Timer
{
public:
    struct Callbacks
    {
        std::function<bool (int input)> ticked;
        std::function<juce::String (int input)> tag;
        std::function<float (int input)> level; // linear peak, 1 = full scale
        std::function<void (int input, juce::ModifierKeys)> click;
    };

    static constexpr int cellWidth = 156;
    static constexpr int cellHeight = 28;
    static constexpr int titleHeight = 38;

    // Sizes itself; the owner only positions it.
    InputList (juce::String title, int count, InputListStyle style, Callbacks callbacks);

    int inputCount() const noexcept { return count; }
    int columnCount() const noexcept { return columns; }
    int rowCount() const noexcept { return rows; }

    // The cell of input i (from 0): the inputs run down a column, then the next.
    juce::Rectangle<int> cellBounds (int input) const noexcept;

    // The input whose cell holds the point, or -1.
    int inputAt (juce::Point<int> position) const noexcept;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override { repaint(); }
    void paintCell (juce::Graphics& g, int input, const juce::Font& font);

    juce::String title;
    int count = 1;
    int columns = 1, rows = 1;
    int leftPad = 0;
    InputListStyle style;
    Callbacks callbacks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InputList)
};

} // namespace quorvane::appkit
