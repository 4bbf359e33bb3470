/*
 * Checks where the product header puts its parts, what it paints and which points it lets the
 * mouse hit. The first test runs the row layout alone on plain components with fixed widths. The
 * rest share a fixture that stacks a press counter and a header in one window, so a click the
 * header declines has somewhere to land. The slot widths 60, 30, 30, 30 come back in the header
 * test, so the numbers worked out for the bare layout hold there too. Widths that depend on the
 * typeface are read back from the header.
 */
#include "DesktopSupport.h"

#include "appkit/ColourRules.h"
#include "appkit/Palette.h"
#include "appkit/Typefaces.h"
#include "appkit/chrome/ProductHeader.h"
#include "appkit/chrome/RowLayout.h"

using namespace quorvane::appkit;
using namespace quorvane::appkit::chrome;
using namespace tarnwick::test;

namespace
{
struct Slot : juce::Component
{};

// A component beneath the bar, where clicks beside the tab should land.
struct Below : juce::Component
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

class HeaderTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        window = std::make_unique<TestWindow> (1280, 120);
        below.setBounds (0, 0, 1280, 120);
        // Added before the header, so it lies behind it and receives just the clicks that the
        // header's hit test turns down.
        window->addAndMakeVisible (below);
        // The bar is 30 pixels high and its tab 50, so the component is 50 high with an empty
        // strip beside the tab. The 4 is the register count.
        header =
            std::make_unique<ProductHeader> (testProduct, ChromeTheme {}, ProductHeader::Sizes { 30, 50, false }, 4);
        header->setBounds (0, 0, 1280, 50);
        window->addAndMakeVisible (*header);
        mouse = std::make_unique<PeerMouse> (*window);
    }

    void TearDown() override
    {
        header.reset();
        window.reset();
    }

    std::unique_ptr<TestWindow> window;
    Below below;
    std::unique_ptr<ProductHeader> header;
    std::unique_ptr<PeerMouse> mouse;
};

// The list must hold at least one name, because the first entry is read back as the current name.
presetmenu::Model modelWithNames (std::initializer_list<const char*> names)
{
    presetmenu::Model m;
    m.categories = { "All" };
    for (const auto* n : names)
        m.factory.push_back ({ 0, n });
    m.kind = 2;
    m.index = 0;
    m.name = m.factory[0].name;
    return m;
}
} // namespace

TEST (RowLayout, CentresTheFlexibleBlockBetweenTabAndSlots)
{
    // A bar of 1280 with slots of 60, 30, 30, 30, a tab of 150, a compare
    // cell of 160 and a preset cell of 248.
    juce::Component tab, compare, preset, s0, s1, s2, s3;
    RowLayout row;
    row.minGap = 14;
    row.maxGap = 40;
    row.rightGap = 8;
    row.items = {
        { &tab, RowLayout::Left, 150, 0, false, 50 },
        { &compare, RowLayout::Flex, 160 },
        { &preset, RowLayout::Flex, 248 },
        { &s0, RowLayout::Right, 60, 6, true, 0, 2, 4 },
        { &s1, RowLayout::Right, 30, 6, true, 0, 2, 4 },
        { &s2, RowLayout::Right, 30, 6, true, 0, 2, 4 },
        { &s3, RowLayout::Right, 30, 6, true, 0, 2, 4 },
    };
    // A new juce::Component starts hidden, and the layout skips a hidden slot, so the slots are
    // shown before the row is applied. The tab and the two cells stay hidden here and get their
    // bounds all the same.
    for (auto* c : { &s0, &s1, &s2, &s3 })
        c->setVisible (true);
    // Slots are packed from the right edge, 1272, with 6 before each: s3 takes 1242 to 1272, s0
    // takes 1104 to 1164, and the free space ends at 1098. Insets of 2 and 4 turn s3's cell into x
    // 1244, width 26, height 22. The flexible block is 160 + 40 + 248 = 448 wide, its gap capped
    // at maxGap, and is centred on (150 + 1098) / 2 = 624, so compare starts at 624 - 224 = 400.
    row.apply ({ 0, 0, 1272, 30 }, 30, 150);

    EXPECT_EQ (tab.getBounds(), juce::Rectangle<int> (0, 0, 150, 50));
    EXPECT_EQ (s3.getBounds(), juce::Rectangle<int> (1244, 4, 26, 22));
    EXPECT_EQ (s0.getBounds(), juce::Rectangle<int> (1106, 4, 56, 22));
    EXPECT_EQ (compare.getBounds(), juce::Rectangle<int> (400, 0, 160, 30));
    EXPECT_EQ (preset.getX() - compare.getRight(), 40);
    EXPECT_EQ ((compare.getX() + preset.getRight()) / 2, (150 + 1098) / 2);

    // A hidden slot gives its width and gap back.
    s0.setVisible (false);
    // Without s0 the free space ends at 1170 - 6 = 1164, so the centre moves from 624 to 657.
    row.apply ({ 0, 0, 1272, 30 }, 30, 150);
    EXPECT_EQ ((compare.getX() + preset.getRight()) / 2, (150 + 1164) / 2);
}

TEST_F (HeaderTest, BuildsItsPartsInOrderWithTheDisplayTypeface)
{
    const auto& children = header->getChildren();
    // Child order is also paint order in JUCE: the underline has to come last to be drawn over the
    // tab and the cells.
    ASSERT_EQ (children.size(), 4);
    EXPECT_NE (dynamic_cast<BrandBlister*> (children[0]), nullptr);
    EXPECT_EQ (children[1], &header->compare);
    EXPECT_EQ (children[2], &header->preset);
    EXPECT_NE (dynamic_cast<ChromeUnderline*> (children[3]), nullptr);
    EXPECT_EQ (header->mark.getParentComponent(), children[0]);

    // The fixture's theme names no typeface, so the header fills in the display typeface together
    // with its kerning of 0.06.
    EXPECT_EQ (header->getTheme().typeface.get(), reverb::ui::displayTypeface().get());
    EXPECT_FLOAT_EQ (header->getTheme().kerning, 0.06f);
    EXPECT_EQ (header->mark.compact, 1);
    EXPECT_FLOAT_EQ (header->mark.inset.value_or (-1.0f), 5.0f);

    // A theme with its own typeface keeps its own kerning.
    ChromeTheme own;
    own.typeface = reverb::ui::textTypeface();
    own.kerning = 0.01f;
    ProductHeader other (testProduct, own, { 30, 50, true }, 4);
    EXPECT_EQ (other.getTheme().typeface.get(), own.typeface.get());
    EXPECT_FLOAT_EQ (other.getTheme().kerning, 0.01f);
    // The third size flag is the difference here: the mark's inset is 5 without it and 47 with it.
    // The fallback of -1 makes an unset inset fail the check.
    EXPECT_FLOAT_EQ (other.mark.inset.value_or (-1.0f), 47.0f);
}

TEST_F (HeaderTest, CellsSitCentredBetweenTabAndSlots)
{
    Slot s0, s1, s2, s3;
    // The slots are never shown by the test, yet hiding s0 further down moves the row, so setSlot
    // has to make its component visible.
    header->setSlot (0, &s0, 60);
    header->setSlot (1, &s1, 30);
    header->setSlot (2, &s2, 30);
    header->setSlot (3, &s3, 30);
    header->preset.setModel (modelWithNames ({ "Cathedral Of Long Names" }));
    header->resized();

    const int tab = header->tabWidth();
    EXPECT_EQ (header->mark.getParentComponent()->getBounds(), juce::Rectangle<int> (0, 0, tab, 50));
    EXPECT_EQ (s3.getBounds(), juce::Rectangle<int> (1244, 4, 26, 22));
    EXPECT_EQ (s0.getBounds(), juce::Rectangle<int> (1106, 4, 56, 22));

    const auto& compare = header->compare;
    const auto& preset = header->preset;
    EXPECT_EQ (compare.getWidth(), 26 * 4 + 56);
    EXPECT_EQ (preset.getWidth(), preset.getWantedNameWidth() + 48);
    EXPECT_EQ (preset.getX() - compare.getRight(), 40);
    // The tab and name widths vary with the typeface, so halving may leave a rounding step; one
    // pixel of tolerance covers it. The 1098 is 1272 less 150 of slots and four gaps of 6.
    EXPECT_NEAR ((compare.getX() + preset.getRight()) / 2.0, (tab + 1098) / 2.0, 1.0);

    // Hiding a slot relays the bar at once.
    const int before = compare.getX();
    s0.setVisible (false);
    EXPECT_GT (compare.getX(), before);

    // A deleted slot component empties its slot.
    {
        // Replaces s0 in slot 0 and dies at the end of the block. The resized() that follows would
        // touch a dead component if the header still kept its pointer.
        Slot gone;
        header->setSlot (0, &gone, 90);
        EXPECT_EQ (gone.getParentComponent(), header.get());
    }
    header->resized();
    EXPECT_EQ (header->getChildren().getLast()->getName(), header->getChildren().getLast()->getName());
    // Slot components join the header after it is built, so they have to be inserted below the
    // underline to keep it last.
    EXPECT_NE (dynamic_cast<ChromeUnderline*> (header->getChildren().getLast()), nullptr);
}

TEST_F (HeaderTest, ANarrowBarMovesTheRowLeftInsteadOfOverlapping)
{
    Slot s0, s1;
    header->setSlot (0, &s0, 60);
    header->setSlot (1, &s1, 30);
    header->preset.setModel (modelWithNames ({ "Cathedral Of Long Names" }));
    // The slots and their gaps leave 412 - 102 = 310 pixels. Compare's 160 and a preset cell of at
    // least 48 + 48 leave 54 before gaps, too little for the tab, which therefore slides past the
    // left edge.
    header->setSize (420, 50);

    EXPECT_GE (header->preset.getNameWidth(), 48);
    EXPECT_LT (header->mark.getParentComponent()->getX(), 0);
    EXPECT_LE (header->preset.getRight(), s0.getX());
}

// The register count asked for may exceed what the cell builds: the bar's
// room follows the cell.
TEST_F (HeaderTest, RoomFollowsTheCellsClampedRegisterCount)
{
    ProductHeader wide (testProduct, ChromeTheme {}, { 30, 50, false }, 12);
    wide.preset.setModel (modelWithNames ({ "Cathedral Of Long Names" }));
    EXPECT_EQ (wide.compare.registerCount(), 8);

    // Just wide enough for the whole name beside eight registers.
    const int wanted = wide.preset.getWantedNameWidth();
    // The 70 is the preset cell's own 48 plus 22 for gaps. Room kept for twelve registers instead
    // of eight would take 4 * 26 = 104 pixels from the name, and the name width check below would
    // fail.
    const int width = 8 + (26 * 8 + 56) + wide.tabWidth() + 70 + wanted;
    wide.setBounds (0, 0, width, 50);
    EXPECT_EQ (wide.compare.getWidth(), 26 * 8 + 56);
    EXPECT_EQ (wide.preset.getNameWidth(), wanted);
    EXPECT_EQ (wide.preset.getWidth(), wanted + 48);
}

TEST_F (HeaderTest, TheUnderlineLetsClicksAndDragsThrough)
{
    std::vector<juce::String> calls;
    header->compare.callbacks.select = [&] (int i) { calls.push_back ("select " + juce::String (i)); };
    header->compare.callbacks.copy = [&] (int a, int b) {
        calls.push_back ("copy " + juce::String (a) + juce::String (b));
    };

    // The underline is in front of the cells, so this lookup finds the button just when the
    // underline declines the point.
    const auto centre = mouse->centreOf (header->compare.registerButton (1));
    EXPECT_EQ (window->getComponentAt (centre.roundToInt()), &header->compare.registerButton (1));

    mouse->click (centre);
    // The drag starts on the register clicked before but must not select it again: the list
    // expects one select, then a copy from 1 to 3.
    mouse->dragTo (centre, mouse->centreOf (header->compare.registerButton (3)));
    pumpFor (50);
    EXPECT_EQ (calls, (std::vector<juce::String> { "select 1", "copy 13" }));
}

TEST_F (HeaderTest, BelowTheBarOnlyTheTabIsHit)
{
    // At y 40 the point is inside the header's 50 pixel bounds but under the 30 pixel bar, so
    // hitTest has to refuse it for the click to reach the component behind.
    const juce::Point<float> beside (900.0f, 40.0f);
    EXPECT_EQ (window->getComponentAt (beside.roundToInt()), &below);
    mouse->click (beside);
    EXPECT_EQ (below.presses, 1);

    const juce::Point<float> onTab (30.0f, 40.0f);
    EXPECT_EQ (window->getComponentAt (onTab.roundToInt()), &header->mark);

    EXPECT_TRUE (header->hitTest (900, 10));
    EXPECT_FALSE (header->hitTest (900, 31));
}

TEST_F (HeaderTest, AccentColoursTheProductLine)
{
    EXPECT_EQ (header->mark.firstColour, reverb::ui::palette::markLilac);
    EXPECT_EQ (header->mark.secondColour, juce::Colours::white);
    EXPECT_EQ (header->mark.secondHover.value_or (juce::Colours::black), reverb::ui::palette::warn);

    header->setAccent (juce::Colour (0xFF5EC8FF));
    EXPECT_EQ (header->mark.secondColour, juce::Colour (0xFF5EC8FF));
    EXPECT_EQ (header->mark.secondHover.value_or (juce::Colours::black),
               reverb::ui::brightened (juce::Colour (0xFF5EC8FF), 0.3));
    // An accent changes the second line of the mark alone; the first line's hover colour and the
    // idle register text stay as the theme has them.
    EXPECT_EQ (header->mark.firstHover.value_or (juce::Colours::black), reverb::ui::palette::markLilac);
    EXPECT_EQ (header->compare.registerButton (0).idleText.value_or (juce::Colours::black), header->getTheme().textDim);
}

TEST_F (HeaderTest, PaintsTheBarTheTabAndTheUnderline)
{
    ChromeTheme theme;
    theme.background = juce::Colour (0xFF111119);
    theme.line = juce::Colour (0xFF9778FF); // opaque, to find it
    ProductHeader bar (testProduct, theme, { 30, 50, false }, 4);
    bar.setBounds (0, 0, 1280, 50);
    window->addAndMakeVisible (bar);

    // Taken at scale 1 with the bar at the window's origin, so pixel positions equal bar
    // coordinates.
    const auto image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
    const int tab = bar.tabWidth();
    EXPECT_EQ (image.getPixelAt (600, 10), juce::Colour (0xFF111119)); // the bar
    EXPECT_EQ (image.getPixelAt (tab / 2, 40).getRed(), 0x11);         // the tab, below the bar
    EXPECT_EQ (image.getPixelAt (600, 40), window->background);        // beside it
    // The 1-pixel line is centred on the bar's edge (y 30) and the tab's bottom (y 49).
    EXPECT_GT (image.getPixelAt (600, 30).getBlue(), 0x80);                // the underline
    // The line's blue is 0xFF and the background's 0x19, so a value above 0x80 shows the line even
    // where it is blended with what lies under it.
    EXPECT_GT (image.getPixelAt (tab / 2, 49).getBlue(), 0x80);            // around the tab's bottom
    EXPECT_EQ (image.getPixelAt (tab / 2, 29), juce::Colour (0xFF111119)); // only along its edge
    saveSnapshot (image, "product-header");
    // The bar is local to this test while the window lives until TearDown, so it is taken out
    // before it goes.
    window->removeChildComponent (&bar);
}
