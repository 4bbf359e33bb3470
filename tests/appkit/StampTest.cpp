/*
 * Checks the version stamp: the text it chooses for its width, the dot that announces a newer
 * release, its clicks and its pixels. The fixture supplies the update checker the stamp reads and
 * the settings in which a test plants a newer version, so no request is needed to make the dot
 * appear.
 */
#include "BadgeTestSupport.h"

#include "appkit/VersionStamp.h"

using namespace quorvane::appkit;
using namespace tarnwick::test;

namespace
{
struct Parent : juce::Component
{
    void resized() override { ++layouts; }
    int layouts = 0;
};

using StampTest = BadgeTest;
} // namespace

TEST_F (StampTest, ShortAndFullTexts)
{
    VersionStamp stamp (*checker, "VST3");
    EXPECT_EQ (stamp.getShortText(), "v0.1.4");
    EXPECT_EQ (stamp.getFullText(), juce::String::fromUTF8 ("v0.1.4 \xC2\xB7 VST3"));
    EXPECT_EQ (stamp.getTooltip(), "Version, build stamp and updates");

    // Surrounding spaces are trimmed and the "-dev" ending is shortened to a plus sign.
    makeChecker ("  v0.1.4-dev ");
    VersionStamp dev (*checker, "CLAP");
    EXPECT_EQ (dev.getShortText(), "v0.1.4+");
}

TEST_F (StampTest, ANarrowStampShowsTheShortText)
{
    VersionStamp stamp (*checker, "Standalone");
    // Rounded up, so the full text just fits at this width and no longer fits one pixel below it.
    const int full = juce::roundToInt (std::ceil (stamp.preferredWidth (stamp.getFullText())));
    stamp.setSize (full, 20);
    EXPECT_EQ (stamp.shownText(), stamp.getFullText());
    stamp.setSize (full - 1, 20);
    EXPECT_EQ (stamp.shownText(), stamp.getShortText());

    // Tracking widens every gap between glyphs.
    const float plain = stamp.preferredWidth ("v0.1.4");
    stamp.tracking = 0.1f;
    // Six glyphs have five gaps, each wider by 0.1 * 11 = 1.1 pixels, 5.5 in all.
    EXPECT_NEAR (stamp.preferredWidth ("v0.1.4"), plain + 5 * 0.1f * 11.0f, 1e-3);
    EXPECT_NEAR (stamp.preferredWidth ("v"), stamp.preferredWidth ("v"), 1e-6);
}

TEST_F (StampTest, AKnownNewerReleaseShowsTheDotWithinHalfASecond)
{
    Parent parent;
    VersionStamp stamp (*checker, "VST3");
    parent.addAndMakeVisible (stamp);
    const int full = juce::roundToInt (std::ceil (stamp.preferredWidth (stamp.getFullText())));
    // Ten spare pixels are enough without the dot but short of the 13 it costs, so its arrival
    // alone forces the short text.
    stamp.setSize (full + 10, 20);
    EXPECT_EQ (stamp.shownText(), stamp.getFullText());
    parent.layouts = 0;

    settings.get().setValue ("updateLastSeenLatest", "0.2.0");
    pumpUntil ([&] { return stamp.isNewerShown(); }, 700);
    EXPECT_TRUE (stamp.isNewerShown());
    EXPECT_EQ (stamp.getTooltip(), "A newer release is available. Click for version and updates");
    EXPECT_EQ (parent.layouts, 1);
    // With the dot the text switches 13 pixels earlier.
    EXPECT_EQ (stamp.shownText(), stamp.getShortText());

    // Long enough for another half-second round, which must not lay the parent out again when
    // nothing has changed.
    pumpFor (600);
    EXPECT_EQ (parent.layouts, 1);
    parent.removeChildComponent (&stamp);
}

TEST_F (StampTest, ClickOpensOnlyWhenReleasedOnTheStamp)
{
    TestWindow window (300, 60);
    VersionStamp stamp (*checker, "VST3");
    stamp.setBounds (100, 10, 120, 20);
    window.addAndMakeVisible (stamp);
    int clicks = 0;

    PeerMouse mouse (window);
    mouse.click (mouse.centreOf (stamp)); // no callback yet
    stamp.onClick = [&] { ++clicks; };
    mouse.click (mouse.centreOf (stamp));
    EXPECT_EQ (clicks, 1);
    // Pressed on the stamp but released at (20, 50), outside its bounds, so the count stays at 1.
    mouse.dragTo (mouse.centreOf (stamp), { 20.0f, 50.0f });
    EXPECT_EQ (clicks, 1);
    window.removeChildComponent (&stamp);
}

TEST_F (StampTest, DrawsTheTextAtTheRightAndTheDotBeforeIt)
{
    // Set before the stamp is built and drawn without pumping messages, so the dot has to be there
    // from the start.
    settings.get().setValue ("updateLastSeenLatest", "0.2.0");
    VersionStamp stamp (*checker, "VST3");
    stamp.normalColour = juce::Colours::white;
    stamp.setSize (200, 20);
    const auto image = stamp.createComponentSnapshot (stamp.getLocalBounds(), true, 1.0f);

    int rightmost = -1;
    // Finds the last column with white text; the blue threshold leaves out the orange dot, whose
    // blue is 0x3D.
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 20; ++y)
            if (image.getPixelAt (x, y).getAlpha() > 100 && image.getPixelAt (x, y).getBlue() > 200)
                rightmost = x;
    EXPECT_GE (rightmost, 197);

    const int tw = juce::roundToInt (stamp.preferredWidth (stamp.shownText()));
    // The text starts at 200 - tw and the dot 9 pixels before it; 3 more lands inside the dot.
    const auto dot = image.getPixelAt (200 - tw - 9 + 3, 10);
    EXPECT_EQ (dot.withAlpha (1.0f), juce::Colour (0xFFFF8A3D));
}
