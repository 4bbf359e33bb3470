/*
 * Checks how a preset model becomes a menu and how stepping walks through its presets. Menus are
 * compared as text: buildItems makes a tree of items and describe flattens it to one line per
 * entry. In a model, kind 1 is the default, 2 a factory preset found by its index and 3 a user
 * preset found by its name. Commands have small fixed ids, while presets get 100 + index from the
 * factory list and 100000 + index from the user list.
 */
#include "appkit/PresetMenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvane::appkit::presetmenu;

namespace
{
// One line per entry: kind mark, text, id, flags; submenus indent their children.
void describe (const std::vector<Item>& items, std::vector<std::string>& lines, const std::string& indent = {})
{
    for (const auto& i : items)
    {
        std::string line = indent;
        switch (i.kind)
        {
            case Item::separatorLine: line += "---"; break;
            case Item::sectionHeader: line += "## " + i.text; break;
            case Item::submenu: line += "> " + i.text; break;
            default: line += i.text + " #" + std::to_string (i.id); break;
        }
        if (! i.enabled)
            line += " (off)";
        if (i.ticked)
            line += " [x]";
        lines.push_back (line);
        // An item without children ends the recursion, since the loop then has nothing to walk.
        describe (i.children, lines, indent + "  ");
    }
}

std::vector<std::string> menuOf (const Model& m)
{
    std::vector<std::string> lines;
    describe (buildItems (m), lines);
    return lines;
}

Model sampleModel()
{
    Model m;
    m.categories = { "Plates", "Halls", "Empty" };
    // The number is an index into categories. Plates holds presets 0 and 2 with 1 between them, so
    // the order by category differs from the list order. Lost points at a category that does not
    // exist and so appears in no menu; Empty keeps its submenu without children.
    m.factory = { { 0, "Bright Plate" }, { 1, "Big Hall" }, { 0, "Dark Plate" }, { 7, "Lost" } };
    m.user = { "Mine", "Vocal" };
    return m;
}

using Lines = std::vector<std::string>;
} // namespace

TEST (PresetMenu, EmptyModel)
{
    // Empty lists keep their place in the menu with a disabled entry of id -1. Default is not
    // ticked, because a fresh model does not have the default's kind.
    EXPECT_EQ (menuOf (Model {}), (Lines {
                                      "Default #1",
                                      "---",
                                      "## Factory",
                                      "(none yet) #-1 (off)",
                                      "---",
                                      "> User",
                                      "  (none saved yet) #-1 (off)",
                                      "---",
                                      "Revert #5 (off)",
                                      "Save as... #2",
                                      "Delete #3 (off)",
                                      "Show the presets folder #4",
                                  }));
}

TEST (PresetMenu, TableOfCurrentPresets)
{
    // The submenu that holds the current preset is ticked along with it. Revert follows the
    // modified flag alone, whatever the kind, while Delete needs a user preset that is still in
    // the list.
    const struct
    {
        const char* what;
        int kind;
        int index;
        const char* name;
        bool modified;
        Lines expected;
    } cases[] = {
        { "factory preset, modified",
          2,
          2,
          "Dark Plate",
          true,
          { "Default #1", "---", "## Factory", "> Plates [x]", "  Bright Plate #100", "  Dark Plate #102 [x]",
            "> Halls", "  Big Hall #101", "> Empty", "---", "> User", "  Mine #100000", "  Vocal #100001", "---",
            "Revert to \"Dark Plate\" #5", "Save as... #2", "Delete \"Dark Plate\" #3 (off)",
            "Show the presets folder #4" } },
        { "default, unmodified",
          1,
          -1,
          "Default",
          false,
          { "Default #1 [x]", "---", "## Factory", "> Plates", "  Bright Plate #100", "  Dark Plate #102", "> Halls",
            "  Big Hall #101", "> Empty", "---", "> User", "  Mine #100000", "  Vocal #100001", "---",
            "Revert to \"Default\" #5 (off)", "Save as... #2", "Delete \"Default\" #3 (off)",
            "Show the presets folder #4" } },
        { "user preset",
          3,
          -1,
          "Vocal",
          false,
          { "Default #1", "---", "## Factory", "> Plates", "  Bright Plate #100", "  Dark Plate #102", "> Halls",
            "  Big Hall #101", "> Empty", "---", "> User [x]", "  Mine #100000", "  Vocal #100001 [x]", "---",
            "Revert to \"Vocal\" #5 (off)", "Save as... #2", "Delete \"Vocal\" #3", "Show the presets folder #4" } },
        // The file was deleted meanwhile: named, but neither ticked nor deletable.
        { "user preset gone",
          3,
          -1,
          "Gone",
          true,
          { "Default #1", "---", "## Factory", "> Plates", "  Bright Plate #100", "  Dark Plate #102", "> Halls",
            "  Big Hall #101", "> Empty", "---", "> User", "  Mine #100000", "  Vocal #100001", "---",
            "Revert to \"Gone\" #5", "Save as... #2", "Delete \"Gone\" #3 (off)", "Show the presets folder #4" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto m = sampleModel();
        m.kind = c.kind;
        m.index = c.index;
        m.name = c.name;
        m.modified = c.modified;
        EXPECT_EQ (menuOf (m), c.expected);
    }
}

TEST (PresetMenu, DefaultNameIsTheModels)
{
    Model m;
    m.defaultName = "Init";
    EXPECT_EQ (buildItems (m).front().text, "Init");
}

TEST (PresetMenu, StepsCycleThroughDefaultFactoryByCategoryAndUser)
{
    auto m = sampleModel();
    // The cycle: default, Bright Plate (0), Dark Plate (2), Big Hall (1), Mine, Vocal.
    const struct
    {
        int kind, index;
        const char* name;
        int direction;
        Step expected;
    } cases[] = {
        { 1, -1, "", +1, { 2, 0 } },       { 1, -1, "", -1, { 3, 1 } },      { 2, 0, "", +1, { 2, 2 } },
        { 2, 2, "", +1, { 2, 1 } },        { 2, 1, "", +1, { 3, 0 } },       { 2, 1, "", -1, { 2, 2 } },
        { 3, -1, "Vocal", +1, { 1, -1 } }, { 3, -1, "Mine", -1, { 2, 1 } },  { 0, -1, "", +1, { 1, -1 } },
        { 0, -1, "", -1, { 1, -1 } },      { 3, -1, "Gone", +1, { 1, -1 } }, { 2, 3, "", +1, { 1, -1 } },
        { 2, 0, "", 0, { 2, 2 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.kind) + "/" + std::to_string (c.index) + "/" + c.name + " by " +
                      std::to_string (c.direction));
        m.kind = c.kind;
        m.index = c.index;
        m.name = c.name;
        const auto s = step (m, c.direction);
        EXPECT_EQ (s.kind, c.expected.kind);
        EXPECT_EQ (s.index, c.expected.index);
    }
}

TEST (PresetMenu, FullFactoryListCyclesThroughEveryPreset)
{
    Model m;
    for (int c = 0; c < 7; ++c)
        m.categories.push_back ("C" + std::to_string (c));
    for (int j = 0; j < 48; ++j)
        m.factory.push_back ({ j % 7, "P" + std::to_string (j) });
    m.user = { "a", "b", "c" };

    m.kind = 1;
    int steps = 0;
    // The condition comes after the step because the walk starts on the default, where it must
    // also end. The bound of 100 stops a walk that never comes back.
    do
    {
        const auto s = step (m, +1);
        m.kind = s.kind;
        m.index = s.kind == 2 ? s.index : -1;
        // The step holds an index, but the model finds a user preset by name, so the index is
        // turned back into a name before the next round.
        m.name = s.kind == 3 ? m.user[static_cast<std::size_t> (s.index)] : std::string();
        ++steps;
    } while (m.kind != 1 && steps < 100);
    // 1 default + 48 factory + 3 user = 52; a skipped preset would make it fewer.
    EXPECT_EQ (steps, 52);

    // The two ends meet: forwards from the last user preset is the default, and backwards from the
    // default is that preset again.
    m.kind = 3;
    m.name = "c";
    EXPECT_EQ (step (m, +1).kind, 1);
    m.kind = 1;
    const auto back = step (m, -1);
    EXPECT_EQ (back.kind, 3);
    EXPECT_EQ (back.index, 2);
}
