/*
 * Turns a Model into menu entries and finds the neighbour of the current preset. buildItems and
 * step both read the model afresh and keep no state. They walk the presets in the same order: the
 * default, the factory presets grouped by category, then the user presets. Factory and user ids
 * are a fixed base plus the position in the model's list, so an id has meaning only against the
 * model it was built from.
 */
#include "appkit/PresetMenu.h"

namespace quorvane::appkit::presetmenu
{
namespace
{
std::string quoted (const std::string& name) { return "\"" + name + "\""; }

bool isUserName (const Model& m, const std::string& name)
{
    for (const auto& u : m.user)
        if (u == name)
            return true;
    return false;
}

// Looks at the given items only, not at their children.
bool anyTicked (const std::vector<Item>& items)
{
    for (const auto& i : items)
        if (i.ticked)
            return true;
    return false;
}

Item submenuOf (std::string text, std::vector<Item> children)
{
    Item menu;
    menu.kind = Item::submenu;
    menu.text = std::move (text);
    // Must come before the move below, which leaves `children` unspecified. The tick lets a closed
    // submenu show that it holds the current preset.
    menu.ticked = anyTicked (children);
    menu.children = std::move (children);
    return menu;
}

void addFactory (const Model& m, std::vector<Item>& items)
{
    Item header;
    header.kind = Item::sectionHeader;
    header.text = "Factory";
    items.push_back (header);

    for (std::size_t c = 0; c < m.categories.size(); ++c)
    {
        std::vector<Item> entries;
        // The id follows the position in m.factory, not the place in the submenu. With categories
        // 0, 1, 0 the first submenu gets ids 100 and 102 and the second gets 101. A preset whose
        // category is not a valid index appears in no submenu.
        for (std::size_t j = 0; j < m.factory.size(); ++j)
            if (m.factory[j].category == static_cast<int> (c))
                entries.push_back (Item::item (m.factory[j].name, firstFactoryId + static_cast<int> (j), true,
                                               m.kind == factoryPreset && static_cast<int> (j) == m.index));
        items.push_back (submenuOf (m.categories[c], std::move (entries)));
    }

    if (m.categories.empty())
        items.push_back (Item::item ("(none yet)", placeholderId, false, false));
}

void addUser (const Model& m, std::vector<Item>& items)
{
    std::vector<Item> entries;
    // The current user preset is recognised by name; Model::index counts factory presets only.
    for (std::size_t i = 0; i < m.user.size(); ++i)
        entries.push_back (Item::item (m.user[i], firstUserId + static_cast<int> (i), true,
                                       m.kind == userPreset && m.user[i] == m.name));
    if (entries.empty())
        entries.push_back (Item::item ("(none saved yet)", placeholderId, false, false));
    items.push_back (submenuOf ("User", std::move (entries)));
}

void addActions (const Model& m, std::vector<Item>& items)
{
    // Revert is enabled only for a named kind with unsaved changes; without a current preset it
    // stays in the menu, greyed.
    if (m.kind != none)
        items.push_back (Item::item ("Revert to " + quoted (m.name), revertId, m.modified, false));
    else
        items.push_back (Item::item ("Revert", revertId, false, false));

    items.push_back (Item::item ("Save as...", saveAsId, true, false));

    // The kind alone is not enough: the name must still be in the user list. For a default or
    // factory preset the entry shows the name but is disabled.
    const bool deletable = m.kind == userPreset && isUserName (m, m.name);
    items.push_back (
        Item::item (m.kind == none ? std::string ("Delete") : "Delete " + quoted (m.name), deleteId, deletable, false));
    items.push_back (Item::item ("Show the presets folder", showFolderId, true, false));
}

std::vector<Step> cycleOf (const Model& m)
{
    // The default always comes first, so the cycle is never empty and step can fall back on its
    // front.
    std::vector<Step> cycle { Step { defaultPreset, -1 } };
    for (std::size_t c = 0; c < m.categories.size(); ++c)
        for (std::size_t j = 0; j < m.factory.size(); ++j)
            if (m.factory[j].category == static_cast<int> (c))
                cycle.push_back ({ factoryPreset, static_cast<int> (j) });
    for (std::size_t i = 0; i < m.user.size(); ++i)
        cycle.push_back ({ userPreset, static_cast<int> (i) });
    return cycle;
}

// Expects a step made by cycleOf from the same model, because a user step's index is used on
// m.user unchecked.
bool isCurrent (const Model& m, const Step& s)
{
    if (s.kind != m.kind)
        return false;
    if (s.kind == factoryPreset)
        return s.index == m.index;
    if (s.kind == userPreset)
        return m.user[static_cast<std::size_t> (s.index)] == m.name;
    return s.kind == defaultPreset;
}
} // namespace

Item Item::item (std::string text, int id, bool enabled, bool ticked)
{
    Item i;
    i.text = std::move (text);
    i.id = id;
    i.enabled = enabled;
    i.ticked = ticked;
    return i;
}

Item Item::separator()
{
    Item i;
    i.kind = separatorLine;
    return i;
}

bool operator== (const Step& a, const Step& b) { return a.kind == b.kind && a.index == b.index; }

std::vector<Item> buildItems (const Model& m)
{
    std::vector<Item> items;
    items.push_back (Item::item (m.defaultName, defaultId, true, m.kind == defaultPreset));
    items.push_back (Item::separator());
    addFactory (m, items);
    items.push_back (Item::separator());
    addUser (m, items);
    items.push_back (Item::separator());
    addActions (m, items);
    return items;
}

Step step (const Model& m, int direction)
{
    const auto cycle = cycleOf (m);
    const auto n = static_cast<int> (cycle.size());

    for (int p = 0; p < n; ++p)
    {
        if (! isCurrent (m, cycle[static_cast<std::size_t> (p)]))
            continue;
        // Zero counts as forward. The remainder of a negative number is negative in C++, so n is
        // added before the second one: with n = 4, going back from p = 0 gives -1, then 3, the
        // last preset.
        const int d = direction < 0 ? -1 : 1;
        return cycle[static_cast<std::size_t> (((p + d) % n + n) % n)];
    }
    // Reached when nothing matches, such as kind `none` or a user name no longer in the list; the
    // direction then makes no difference.
    return cycle.front();
}

} // namespace quorvane::appkit::presetmenu
