#include "DesktopSupport.h"

#include "appkit/Typefaces.h"
#include "appkit/chrome/PresetSlotCell.h"

using namespace quorvane::appkit;
using namespace quorvane::appkit::chrome;
using namespace tarnwick::test;

namespace
{
presetmenu::Model factoryModel()
{
    presetmenu::Model m;
    m.categories = { "Plates", "Halls" };
    // One factory name is much longer than the others, and the user name is longer still, so the
    // width shows which names were measured.
    m.factory = { { 0, "Small" }, { 1, "A Very Long Cathedral Name" }, { 1, "Mid" } };
    m.user = { "An Extraordinarily Long User Preset Name" };
    m.kind = presetmenu::factoryPreset;
    m.index = 0;
    m.name = "Small";
    return m;
}

ChromeTheme themed()
{
    ChromeTheme t;
    t.typeface = reverb::ui::displayTypeface();
    t.kerning = 0.06f;
    return t;
}

class PresetSlotTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        window = std::make_unique<TestWindow> (600, 40);
        slot = std::make_unique<PresetSlotCell> (themed());
        slot->setBounds (10, 0, 400, 30);
        window->addAndMakeVisible (*slot);
        mouse = std::make_unique<PeerMouse> (*window);
    }

    void TearDown() override
    {
        // The slot is owned here, not by the window it was added to, so it goes first, while its
        // parent still exists.
        slot.reset();
        window.reset();
    }

    int widthOf (const juce::String& text)
    {
        FlatItem scratch (themed(), 12.0f, true);
        scratch.setButtonText (text);
        return scratch.preferredWidth (0) + 4;
    }

    std::unique_ptr<TestWindow> window;
    std::unique_ptr<PresetSlotCell> slot;
    std::unique_ptr<PeerMouse> mouse;
};
} // namespace

TEST_F (PresetSlotTest, WantedWidthIsTheWidestFactoryName)
{
    EXPECT_TRUE (slot->setModel (factoryModel()));
    EXPECT_EQ (slot->getWantedNameWidth(), widthOf ("A Very Long Cathedral Name"));
    // Default is measured too, so this makes sure that the width above comes from the factory
    // name.
    EXPECT_GT (widthOf ("A Very Long Cathedral Name"), widthOf ("Default"));

    // Switching presets, or only the modified flag, keeps the width.
    auto m = factoryModel();
    m.index = 2;
    m.name = "Mid";
    EXPECT_FALSE (slot->setModel (m));
    m.modified = true;
    EXPECT_FALSE (slot->setModel (m));
    // User names are not measured.
    m.kind = presetmenu::userPreset;
    m.name = m.user[0];
    EXPECT_FALSE (slot->setModel (m));
    EXPECT_EQ (slot->getWantedNameWidth(), widthOf ("A Very Long Cathedral Name"));

    // A changed factory list measures again.
    m.factory.pop_back();
    // With Mid dropped and the long name replaced, the wanted width shrinks to the widest of what
    // is left.
    m.factory[1].name = "Hall";
    EXPECT_TRUE (slot->setModel (m));
    EXPECT_EQ (slot->getWantedNameWidth(), juce::jmax (widthOf ("Small"), widthOf ("Hall"), widthOf ("Default")));
}

TEST_F (PresetSlotTest, LayoutClampsTheNameToItsTextAndTheGivenWidth)
{
    slot->setModel (factoryModel());
    slot->setNameWidth (300);
    EXPECT_EQ (slot->previousArrow().getBounds(), juce::Rectangle<int> (0, 0, 18, 30));
    EXPECT_EQ (slot->nextStepArrow().getBounds(), juce::Rectangle<int> (18, 0, 18, 30));
    // Two arrows of 18 end at 36 and the name starts at 40. It takes only the width of its text,
    // not the 300 on offer, and being 22 high in a slot of 30 it sits at y = 4.
    EXPECT_EQ (slot->nameItem().getBounds(), juce::Rectangle<int> (40, 4, widthOf ("Small"), 22));

    slot->setNameWidth (10);
    EXPECT_EQ (slot->nameItem().getWidth(), 10);
    // No letter fits in 10, and the ellipsis stays even on its own.
    EXPECT_EQ (slot->nameItem().shownText(), "...");
}

// Names that draw little or nothing (one space, combining marks alone, one
// narrow letter) still leave a target to click, within the given width.
TEST_F (PresetSlotTest, ANameThatDrawsLittleKeepsATargetToClick)
{
    auto m = factoryModel();
    m.kind = presetmenu::userPreset;
    for (const char* name : { " ", "\xcc\x81\xcc\x88\xcc\xa7", "i", "" })
    {
        m.name = name;
        slot->setModel (m);
        slot->setNameWidth (200);
        EXPECT_EQ (slot->nameItem().getWidth(), PresetSlotCell::minimumNameWidth) << name;

        int opened = 0;
        slot->callbacks.showMenu = [&] (juce::Component&) { ++opened; };
        // Near the right end of the smallest target.
        mouse->click (mouse->at (slot->nameItem(), { (float)PresetSlotCell::minimumNameWidth - 4.0f, 11.0f }));
        EXPECT_EQ (opened, 1) << name;
        slot->callbacks = {};

        slot->setNameWidth (20);
        EXPECT_EQ (slot->nameItem().getWidth(), 20) << "never wider than the given width";
    }
    m.name = "Small";
    slot->setModel (m);
    slot->setNameWidth (200);
    EXPECT_EQ (slot->nameItem().getWidth(), juce::jmax (widthOf ("Small"), PresetSlotCell::minimumNameWidth));
}

TEST_F (PresetSlotTest, LongNamesEndInAnEllipsis)
{
    auto m = factoryModel();
    m.kind = presetmenu::userPreset;
    m.name = m.user[0];
    slot->setModel (m);
    slot->setNameWidth (120);

    const auto shown = slot->nameItem().shownText();
    EXPECT_TRUE (shown.endsWith ("..."));
    EXPECT_TRUE (juce::String (m.name).startsWith (shown.dropLastCharacters (3)));
    EXPECT_LE (slot->nameItem().measure (shown), 120.0f);
    // The index is that of the first character cut off: if "An Ex..." is shown, 8 - 3 = 5 is the
    // t. Putting it back must overflow 120, so the cut comes no earlier than needed.
    EXPECT_GT (slot->nameItem().measure (shown.dropLastCharacters (3) + m.name[shown.length() - 3] + "..."), 120.0f);
}

TEST_F (PresetSlotTest, ClicksOpenTheMenuAndStep)
{
    slot->setModel (factoryModel());
    slot->setNameWidth (200);

    juce::Component* anchor = nullptr;
    std::vector<presetmenu::Step> steps;
    slot->callbacks.showMenu = [&] (juce::Component& c) { anchor = &c; };
    // The step is only recorded and the model stays on Small, so both arrows count from there:
    // forwards to index 1, backwards to the default.
    slot->callbacks.step = [&] (presetmenu::Step s) { steps.push_back (s); };

    mouse->click (mouse->centreOf (slot->nameItem()));
    mouse->click (mouse->centreOf (slot->nextStepArrow()));
    mouse->click (mouse->centreOf (slot->previousArrow()));

    EXPECT_EQ (anchor, &slot->nameItem());
    ASSERT_EQ (steps.size(), 2u);
    // The cycle: default, Small (0), A Very Long Cathedral Name (1), Mid (2).
    EXPECT_EQ (steps[0], (presetmenu::Step { 2, 1 }));
    EXPECT_EQ (steps[1], (presetmenu::Step { 1, -1 }));

    slot->callbacks = {};
    // With the callbacks cleared, a click must do nothing rather than call an empty one.
    mouse->click (mouse->centreOf (slot->nameItem()));
    mouse->click (mouse->centreOf (slot->nextStepArrow()));
    EXPECT_EQ (steps.size(), 2u);
}

TEST_F (PresetSlotTest, ModifiedMarkFollowsTheName)
{
    auto m = factoryModel();
    m.modified = true;
    slot->setModel (m);
    slot->setNameWidth (200);

    // At scale 1 a component coordinate is an image pixel, so the mark can be probed at one point
    // just right of the name: much red, little blue. Clearing the flag leaves the name and its
    // width alone, so the same point serves for the second picture.
    const auto image = slot->createComponentSnapshot (slot->getLocalBounds(), true, 1.0f);
    const int markX = slot->nameItem().getRight() + 1;
    const auto nb = slot->nameItem().getBounds();
    const int markY =
        juce::roundToInt (nb.getY() + nb.getHeight() / 2.0f - juce::Font (12.0f).getAscent() / 2.0f + 1.0f);
    const auto pixel = image.getPixelAt (markX + 2, markY);
    EXPECT_GT (pixel.getRed(), 200) << pixel.toDisplayString (true);
    EXPECT_LT (pixel.getBlue(), 120) << pixel.toDisplayString (true);

    m.modified = false;
    slot->setModel (m);
    const auto clean = slot->createComponentSnapshot (slot->getLocalBounds(), true, 1.0f);
    EXPECT_LT (clean.getPixelAt (markX + 2, markY).getAlpha(), 30);
}

TEST_F (PresetSlotTest, StepArrowsAreNamedAndTakeNoFocus)
{
    EXPECT_EQ (slot->previousArrow().getName(), "Previous preset");
    EXPECT_EQ (slot->nextStepArrow().getName(), "Next preset");
    // Without keyboard focus, a click here leaves typing with the component that had it.
    EXPECT_FALSE (slot->nextStepArrow().getWantsKeyboardFocus());
    EXPECT_FALSE (slot->nameItem().getWantsKeyboardFocus());
}
