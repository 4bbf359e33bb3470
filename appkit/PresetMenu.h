#pragma once

// The preset menu as data: what the owner knows about the presets goes in,
// the menu's entries and the previous and next preset come out. No
// framework menus and no files here.

#include <string>
#include <vector>

namespace quorvane::appkit::presetmenu
{

struct FactoryEntry
{
    int category = 0; // index into Model::categories
    std::string name;
};

// The kinds of the current preset.
enum Kind
{
    none = 0,
    defaultPreset = 1,
    factoryPreset = 2,
    userPreset = 3
};

struct Model
{
    std::vector<std::string> categories;
    std::vector<FactoryEntry> factory;
    std::vector<std::string> user;
    int kind = none;
    int index = -1; // the current factory preset (kind 2)
    std::string name;
    bool modified = false;
    std::string defaultName = "Default";
};

// Menu ids.
enum Id
{
    placeholderId = -1,
    defaultId = 1,
    saveAsId = 2,
    deleteId = 3,
    showFolderId = 4,
    revertId = 5,
    firstFactoryId = 100,
    firstUserId = 100000
};

struct Item
{
    enum Type
    {
        entry = 0,
        submenu = 1,
        separatorLine = 2,
        sectionHeader = 3
    };

    int kind = entry;
    std::string text;
    int id = 0;
    bool enabled = true;
    bool ticked = false;
    std::vector<Item> children;

    static Item item (std::string text, int id, bool enabled, bool ticked);
    static Item separator();
};

struct Step
{
    int kind = defaultPreset; // 1 default, 2 factory, 3 user
    int index = -1;           // factory or user index; -1 for the default
};

bool operator== (const Step& a, const Step& b);

std::vector<Item> buildItems (const Model& m);

// The preset before (direction < 0) or after the current one in the cycle
// default, factory presets by category, user presets; the default when the
// current preset is not in the cycle.
Step step (const Model& m, int direction);

} // namespace quorvane::appkit::presetmenu
