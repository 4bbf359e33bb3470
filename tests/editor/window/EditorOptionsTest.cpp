// The options menu: its entries and ids, what each choice stores and
// changes at once, and its two slider rows.

#include "EditorRig.h"
#include "editor/window/SettingRow.h"
#include "editor/window/SetupRow.h"

#include <gtest/gtest.h>

namespace
{
struct Entry
{
    int id;
    juce::String text;
    bool header, enabled, ticked;
    juce::PopupMenu::CustomComponent* custom;
};

std::vector<Entry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<Entry> entries;
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.itemID, item.text, item.isSectionHeader, item.isEnabled, item.isTicked,
                             item.customComponent.get() });
    }
    return entries;
}

template <typename Row>
Row* rowOf (const Entry& entry)
{
    return dynamic_cast<Row*> (entry.custom);
}

// The options menu as built for the editor, kept while a test uses its rows.
struct OpenMenu
{
    explicit OpenMenu (reverb::ReverbEditor& editor) : menu (editor.optionsMenu()), entries (entriesOf (menu)) {}

    template <typename Row>
    Row* row (size_t index) const
    {
        return index < entries.size() ? rowOf<Row> (entries[index]) : nullptr;
    }

    juce::PopupMenu menu;
    std::vector<Entry> entries;
};

// A row of the menu, sized and on a window so that mouse events reach it.
struct RowOnScreen
{
    RowOnScreen (juce::PopupMenu::CustomComponent& r, int width) : row (r)
    {
        window.addAndMakeVisible (row);
        row.setBounds (0, 0, width, 34);
    }
    ~RowOnScreen() { window.removeChildComponent (&row); }

    juce::PopupMenu::CustomComponent& row;
    gui::TestWindow window { { 0, 0, 400, 100 } };
};
} // namespace

TEST (Options, TheMenuListsItsEntriesWithTheirIds)
{
    rig::Editor e;
    const auto menu = e.editor->optionsMenu();
    const auto entries = entriesOf (menu);
    ASSERT_EQ (entries.size(), 16u);

    const auto section = [&] (size_t i, const char* text) {
        EXPECT_TRUE (entries[i].header) << i;
        EXPECT_EQ (entries[i].text, text);
    };
    const auto item = [&] (size_t i, int id, const char* text, bool ticked) {
        EXPECT_FALSE (entries[i].header) << i;
        EXPECT_EQ (entries[i].id, id) << text;
        EXPECT_EQ (entries[i].text, text);
        EXPECT_EQ (entries[i].ticked, ticked) << text;
    };

    section (0, "Tail");
    item (1, -1, "Density", false);
    item (2, -1, "Mod", false);
    section (3, "Mix");
    item (4, 21, "Show Mix lock (presets keep the Mix while it is locked)", false);
    item (5, 22, "Show WET ONLY (the reverb alone, no dry)", false);
    section (6, "Options");
    item (7, 20, "Wet / dry balance strip (along the graph's top)", true);
    item (8, 2, "Colourful modes (each its own colour)", true);
    item (9, -1, "The pick's curve spans at least", false);
    section (10, "Zoom");
    const char* zooms[] = { "75 %", "100 %", "125 %", "150 %", "200 %" };
    for (int z = 0; z < 5; ++z)
        item ((size_t)(11 + z), 40 + z, zooms[z], z == 1);
    EXPECT_FALSE (entries[14].enabled) << "150 % does not fit a 1920 x 1080 screen";
    EXPECT_TRUE (entries[13].enabled);

    ASSERT_NE (rowOf<reverb::ui::SetupRow> (entries[1]), nullptr);
    ASSERT_NE (rowOf<reverb::ui::SetupRow> (entries[2]), nullptr);
    ASSERT_NE (rowOf<reverb::ui::SettingRow> (entries[9]), nullptr);
    for (size_t i : { 1u, 2u, 9u })
        EXPECT_FALSE (entries[i].custom->isTriggeredAutomatically()) << "a drag keeps the menu open";
    EXPECT_EQ (rowOf<reverb::ui::SetupRow> (entries[1])->handle.getParameter()->paramID, "density");

    int w = 0, h = 0;
    entries[1].custom->getIdealSize (w, h);
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (330, 34));
    entries[9].custom->getIdealSize (w, h);
    EXPECT_EQ (juce::Point<int> (w, h), juce::Point<int> (300, 34));
}

TEST (Options, TheZoomEntryOfTheCurrentHeightIsTicked)
{
    rig::Editor e;
    const auto tickedAt = [&] (int height) {
        e.editor->setSize (1600, height);
        std::vector<int> ticked;
        const auto menu = e.editor->optionsMenu();
        for (const auto& entry : entriesOf (menu))
            if (entry.ticked && entry.id >= 40)
                ticked.push_back (entry.id);
        return ticked;
    };
    EXPECT_EQ (tickedAt (749), std::vector<int> { 42 });
    EXPECT_EQ (tickedAt (752), std::vector<int> { 42 });
    EXPECT_EQ (tickedAt (745), std::vector<int> {});
}

TEST (Options, EachChoiceIsStoredAndAppliedAtOnce)
{
    rig::Editor e;
    auto& ed = *e.editor;
    auto& w = e.plugin.workspace();

    const int generation = w.generation.load();
    ed.handleOption (21);
    EXPECT_TRUE (e.settings().getBoolValue ("mixLockButton"));
    EXPECT_TRUE (w.mixLockAvailable());
    EXPECT_GT (w.generation.load(), generation);
    EXPECT_TRUE (ed.mixColumn.lockArea().getHeight() > 0) << "the padlock shows at once";

    ed.handleOption (20);
    EXPECT_FALSE (e.settings().getBoolValue ("balanceStrip", true));
    EXPECT_FALSE (ed.spectrum.isBalanceStripShown());
    ed.handleOption (20);
    EXPECT_TRUE (ed.spectrum.isBalanceStripShown());

    ed.handleOption (0);  // dismissed
    ed.handleOption (99); // nothing
    EXPECT_TRUE (e.settings().getBoolValue ("balanceStrip", true));
}

TEST (Options, ShowingWetOnlyTurnsAStoredSwitchOnAndHidingTurnsItOff)
{
    rig::Editor e;
    auto& ed = *e.editor;
    auto& w = e.plugin.workspace();
    w.setWetOnly (true);
    EXPECT_FALSE (w.wetOnlyEffective.load()) << "the button is hidden";

    ed.handleOption (22);
    EXPECT_TRUE (e.settings().getBoolValue ("wetOnlyButton"));
    EXPECT_TRUE (w.wetOnlyEffective.load());

    ed.handleOption (22);
    EXPECT_FALSE (w.wetOnlyEffective.load());
    EXPECT_TRUE (w.wetOnly.load()) << "the stored switch stays";
}

TEST (Options, TheDecaySpanRowMapsItsTrackOntoHalfASecondToTenSeconds)
{
    rig::Editor e;
    auto& ed = *e.editor;
    const OpenMenu options (ed);
    auto* row = options.row<reverb::ui::SettingRow> (9);
    ASSERT_NE (row, nullptr);
    RowOnScreen shown (*row, 300);
    EXPECT_EQ (row->valueText(), "2.5 s");

    struct Case
    {
        float position;
        double seconds;
    };
    for (const auto c : { Case { 0.0f, 0.5 }, Case { 1.0f, 10.0 }, Case { 0.5f, 2.2 } })
    {
        row->setPosition (c.position);
        EXPECT_DOUBLE_EQ (e.settings().getDoubleValue ("glassMinSeconds"), c.seconds) << c.position;
        EXPECT_DOUBLE_EQ (ed.decayGlass.axes().minSeconds, c.seconds);
    }

    // Through the mouse: the track runs from x 12 to x 288.
    gui::Pointer pointer (*row);
    pointer.click ({ 12.0f + 276.0f, 20.0f });
    EXPECT_DOUBLE_EQ (e.settings().getDoubleValue ("glassMinSeconds"), 10.0);
    EXPECT_EQ (row->valueText(), "10.0 s");
    pointer.doubleClick ({ 100.0f, 20.0f });
    EXPECT_DOUBLE_EQ (e.settings().getDoubleValue ("glassMinSeconds"), 2.5);
    EXPECT_NEAR (row->position(), std::log (5.0) / std::log (20.0), 1e-6);
}

TEST (Options, AStoredSpanOutsideTheRangeIsClamped)
{
    for (const auto& [stored, shown] : { std::pair { 30.0, 10.0 }, std::pair { 0.1, 0.5 } })
    {
        rig::Editor e (1280, 600,
                       [stored = stored] (juce::PropertiesFile& s) { s.setValue ("glassMinSeconds", stored); });
        EXPECT_DOUBLE_EQ (e.editor->decayGlass.axes().minSeconds, shown);
        const OpenMenu options (*e.editor);
        auto* row = options.row<reverb::ui::SettingRow> (9);
        EXPECT_GE (row->position(), 0.0f);
        EXPECT_LE (row->position(), 1.0f);
        EXPECT_EQ (row->valueText(), juce::String (shown, 1) + " s");
    }
}

TEST (Options, WithoutASettingsFileTheSpanRowKeepsItsOwnValue)
{
    rig::Editor e;
    auto& ed = *e.editor;
    ed.settings = nullptr;
    const OpenMenu options (ed);
    auto* row = options.row<reverb::ui::SettingRow> (9);
    row->setPosition (1.0f);
    EXPECT_DOUBLE_EQ (ed.decayGlass.axes().minSeconds, 10.0);
    EXPECT_EQ (row->valueText(), "10.0 s");
    EXPECT_FLOAT_EQ (row->position(), 1.0f) << "the knob stays where it was put";

    // The toggles and switches need the file; without it they do nothing.
    ed.handleOption (20);
    EXPECT_TRUE (ed.spectrum.isBalanceStripShown());
    ed.setFaceShown ("density", true);
    EXPECT_FALSE (ed.controls[0].pot->isVisible());
    EXPECT_FALSE (ed.faceShown ("density"));
}

TEST (Options, ARowsSwitchShowsTheFooterKnobAndLeavesTheParameterAlone)
{
    rig::Editor e;
    auto& ed = *e.editor;
    const OpenMenu options (ed);
    auto* row = options.row<reverb::ui::SetupRow> (1);
    ASSERT_NE (row, nullptr);
    RowOnScreen shown (*row, 330);
    gui::Pointer pointer (*row);
    const float before = e.plugin.real ("density");
    ASSERT_FALSE (ed.controls[0].pot->isVisible());

    EXPECT_EQ (row->switchBox(), juce::Rectangle<int> (12, 9, 16, 16));
    EXPECT_TRUE (row->inSwitch ({ 8, 5 }));
    EXPECT_TRUE (row->inSwitch ({ 31, 28 }));
    EXPECT_FALSE (row->inSwitch ({ 32, 17 }));
    EXPECT_FALSE (row->inSwitch ({ 20, 29 }));

    pointer.click ({ 20.0f, 17.0f });
    EXPECT_TRUE (ed.controls[0].pot->isVisible());
    EXPECT_TRUE (e.settings().getBoolValue ("face.density"));
    EXPECT_FLOAT_EQ (e.plugin.real ("density"), before);
    pointer.doubleClick ({ 20.0f, 17.0f });
    EXPECT_FLOAT_EQ (e.plugin.real ("density"), before) << "a double-click on the switch sets no default";
    EXPECT_TRUE (ed.controls[0].pot->isVisible());

    // A drag on the track is one gesture: one undo step labelled with the parameter's name.
    e.plugin.settle();
    const auto steps = e.plugin.history().activeHistory().undo.size();
    const float start = row->trackStart(), length = row->trackLength();
    EXPECT_FLOAT_EQ (start, 38.0f);
    EXPECT_FLOAT_EQ (length, 280.0f);
    pointer.down ({ start + 0.25f * length, 20.0f });
    pointer.drag ({ start + 0.5f * length, 20.0f });
    pointer.drag ({ start + 0.75f * length, 20.0f });
    pointer.up ({ start + 0.75f * length, 20.0f });
    EXPECT_NEAR (e.processor().parameters.getParameter ("density")->getValue(), 0.75f, 0.005f);
    e.plugin.settle();
    EXPECT_EQ (e.plugin.history().activeHistory().undo.size(), steps + 1);
    EXPECT_EQ (e.plugin.history().undoLabel(), "Density");
    EXPECT_EQ (e.plugin.workspace().activeGestures, 0);
}

TEST (Options, TheDensityRowsDoubleClickRestoresTheDefault)
{
    rig::Editor e;
    const OpenMenu options (*e.editor);
    auto* row = options.row<reverb::ui::SetupRow> (2);
    RowOnScreen shown (*row, 330);
    e.plugin.setReal ("mod", 20.0f);
    gui::Pointer pointer (*row);
    pointer.doubleClick ({ 200.0f, 20.0f });
    auto* mod = e.processor().parameters.getParameter ("mod");
    EXPECT_FLOAT_EQ (mod->getValue(), mod->getDefaultValue());
}
