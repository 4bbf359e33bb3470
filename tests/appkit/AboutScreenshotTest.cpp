// The top bar and the open about panel as a user sees them, checked at
// positions computed from the layout; the picture is kept for people to look at.

#include "BadgeTestSupport.h"

#include "appkit/ColourRules.h"
#include "appkit/Palette.h"
#include "appkit/VersionStamp.h"
#include "appkit/chrome/ProductHeader.h"

using namespace quorvane::appkit;
using namespace tarnwick::test;
namespace palette = reverb::ui::palette;

namespace
{
// What the dimming overlay makes of an opaque colour: black at alpha 0x38 over it.
juce::Colour dimmed (juce::Colour c) { return c.overlaidWith (juce::Colour (0x38000000)); }

bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}

using AboutScreenshot = BadgeTest;
} // namespace

TEST_F (AboutScreenshot, TopBarAndOpenAboutPanel)
{
    settings.get().setValue ("updateLastSeenLatest", "0.2.0");
    TestWindow window (1280, 600, palette::bgDeep);

    chrome::ChromeTheme theme;
    theme.background = palette::bgPanel;
    theme.line = palette::accentWash;
    theme.accent = palette::accent;
    theme.warn = palette::warn;
    theme.text = palette::text;
    theme.textDim = palette::textDim;
    chrome::ProductHeader header (testProduct, theme, { 30, 50, false }, 4);
    header.setBounds (0, 0, 1280, 50);
    window.addAndMakeVisible (header);

    VersionStamp stamp (*checker, "VST3");
    header.setSlot (0, &stamp, juce::roundToInt (stamp.preferredWidth (stamp.getFullText())) + 20);
    presetmenu::Model model;
    model.categories = { "Plates" };
    model.factory = { { 0, "Vocal Plate" } };
    model.kind = 2;
    model.index = 0;
    model.name = "Vocal Plate";
    model.modified = true;
    header.preset.setModel (model);
    chrome::CompareState state;
    state.active = 1;
    state.filled = { true, true, false, false };
    state.canUndo = true;
    header.compare.setState (state);
    header.setAccent (palette::warn);
    header.resized();

    makeBadge();
    badge->showAbout (window);
    auto* panel = badge->currentPanel();
    ASSERT_NE (panel, nullptr);
    pumpFor (100);

    const auto image = window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f);
    const auto file = saveSnapshot (image, "about-panel");
    SCOPED_TRACE (file.getFullPathName());

    // The panel sits in the middle of the window.
    const auto p = panel->getBoundsInParent();
    EXPECT_NEAR (p.getCentreX(), 640, 1);
    EXPECT_NEAR (p.getCentreY(), 300, 1);

    // Around it the window and the bar are dimmed.
    EXPECT_TRUE (near (image.getPixelAt (20, 400), dimmed (palette::bgDeep)))
        << image.getPixelAt (20, 400).toDisplayString (true);
    EXPECT_TRUE (near (image.getPixelAt (p.getX() - 20, 12), dimmed (palette::bgPanel)))
        << image.getPixelAt (p.getX() - 20, 12).toDisplayString (true);

    // Inside, the panel's own background; the table's backdrop darker still.
    const auto inPanel = p.getTopLeft() + juce::Point<int> (20, panel->getTableArea().getY() - 4);
    EXPECT_TRUE (near (image.getPixelAt (inPanel.x, inPanel.y), palette::bgPanel))
        << image.getPixelAt (inPanel.x, inPanel.y).toDisplayString (true);
    const auto table = panel->getTableArea() + p.getPosition();
    const auto tableBackdrop = image.getPixelAt (table.getRight() - 12, table.getY() + 5 + 9); // first row, no text
    EXPECT_TRUE (near (tableBackdrop, dimmed (palette::bgPanel))) << tableBackdrop.toDisplayString (true);

    // The stored release shows the download link in the action colour.
    ASSERT_TRUE (panel->downloadLink.isVisible());
    const auto link = panel->downloadLink.getBounds() + p.getPosition();
    int orange = 0;
    for (int x = link.getX(); x < link.getX() + 200; ++x)
        for (int y = link.getY(); y < link.getBottom(); ++y)
        {
            const auto c = image.getPixelAt (x, y);
            orange += c.getRed() > 200 && c.getGreen() > 100 && c.getGreen() < 170 && c.getBlue() < 100 ? 1 : 0;
        }
    EXPECT_GT (orange, 40);

    // The brand mark's logo is white on the panel, left of the names.
    const auto mark = panel->mark->getBounds() + p.getPosition();
    const auto logo = panel->mark->layout (static_cast<float> (mark.getHeight())).logo + mark.getPosition().toFloat();
    int white = 0;
    for (int x = static_cast<int> (logo.getX()); x < static_cast<int> (logo.getRight()); ++x)
        for (int y = static_cast<int> (logo.getY()); y < static_cast<int> (logo.getBottom()); ++y)
            white += image.getPixelAt (x, y).getBrightness() > 0.95f ? 1 : 0;
    EXPECT_GT (white, 200);

    // The support icon's paw, in the action colour.
    const auto icon = panel->getSupportIcon() + p.getPosition();
    const auto paw =
        image.getPixelAt (icon.getCentreX(), icon.getY() + juce::roundToInt (26.0f * icon.getHeight() / 40.0f));
    EXPECT_GT (paw.getRed(), 200) << paw.toDisplayString (true);
    EXPECT_LT (paw.getBlue(), 120) << paw.toDisplayString (true);

    badge->closeAbout();
    window.removeChildComponent (&header);
}
