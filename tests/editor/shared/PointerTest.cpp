#include "GuiRig.h"
#include "appkit/Palette.h"
#include "editor/shared/TipParts.h"
#include "editor/shared/TooltipLook.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

using reverb::ui::TipParts;

namespace
{
// Left half "left", right half empty.
class TwoParts : public juce::Component, public TipParts
{
public:
    juce::String tip (juce::Point<float> p) override
    {
        lastPoint = p;
        return p.x < (float)getWidth() / 2 ? "left" : "";
    }
    juce::Point<float> lastPoint;
};

struct NotAComponent : TipParts
{
    juce::String tip (juce::Point<float>) override { return "never"; }
};
} // namespace

TEST (TipParts, AnswersForThePointUnderTheMouse)
{
    gui::TestWindow window ({ 100, 100, 300, 200 });
    TwoParts parts;
    window.addAndMakeVisible (parts);
    parts.setBounds (20, 30, 200, 100);

    juce::Desktop::setMousePosition ({ 100 + 20 + 40, 100 + 30 + 10 });
    EXPECT_EQ (parts.getTooltip(), "left");
    EXPECT_EQ (parts.lastPoint, juce::Point<float> (40.0f, 10.0f));

    juce::Desktop::setMousePosition ({ 100 + 20 + 150, 100 + 30 + 10 });
    EXPECT_EQ (parts.getTooltip(), "");

    NotAComponent alone;
    EXPECT_EQ (alone.getTooltip(), "");
}

TEST (TipParts, TheTooltipWindowShowsTheTipAfterHalfASecondInItsLook)
{
    gui::TestWindow window ({ 100, 100, 600, 400 });
    TwoParts parts;
    window.addAndMakeVisible (parts);
    parts.setBounds (20, 30, 400, 200);
    reverb::ui::TooltipLook look;
    juce::TooltipWindow tips (&window, 500);
    tips.setLookAndFeel (&look);

    // Tips show only while the program is active: its window takes the focus.
    window.setWantsKeyboardFocus (true);
    window.grabKeyboardFocus();
    testing_support::pumpMessages (100);

    gui::Pointer mouse (parts);
    const juce::Point<int> rest (60, 50);
    juce::Desktop::setMousePosition (parts.localPointToGlobal (rest));
    mouse.move (rest.toFloat());
    testing_support::pumpMessages (250);
    EXPECT_FALSE (tips.isVisible());

    testing_support::pumpMessages (750);
    ASSERT_TRUE (tips.isVisible());
    EXPECT_EQ (tips.getBounds(),
               look.getTooltipBounds ("left", window.getLocalPoint (&parts, rest), window.getLocalBounds()));
    EXPECT_EQ (window.snapshot().getPixelAt (tips.getX() + 3, tips.getBottom() - 3), reverb::ui::palette::bgRaised);

    // Where the widget has no text, the tip goes.
    const juce::Point<int> empty (300, 50);
    juce::Desktop::setMousePosition (parts.localPointToGlobal (empty));
    mouse.move (empty.toFloat());
    testing_support::pumpMessages (400);
    EXPECT_FALSE (tips.isVisible());

    tips.setLookAndFeel (nullptr);
}
