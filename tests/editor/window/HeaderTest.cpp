// The editor's header on a real workspace: the preset model and menus, the
// register menu, the save, replace and delete dialogs, failed loads and
// saves, the keys, and the poll that follows the workspace.

#include "editor/window/Header.h"
#include "editor/shared/GuiRig.h"
#include "editor/shared/ProcessorRig.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
struct Header
{
    Header()
    {
        reverb::Workspace::presetFolder().deleteRecursively();
        header = std::make_unique<reverb::ui::Header> (plugin.workspace());
        header->openFolder = [this] (const juce::File& folder) {
            opened.push_back (folder);
            return true;
        };
        window.addAndMakeVisible (*header);
        header->setBounds (0, 0, 1280, 54);
    }

    ~Header()
    {
        dismissAll();
        window.removeChildComponent (header.get());
        header.reset();
        reverb::Workspace::presetFolder().deleteRecursively();
    }

    // The dialog or alert in front, if any.
    static juce::AlertWindow* alert()
    {
        testing_support::drainMessages();
        return dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    }

    // Answers the dialog in front with a button's result.
    static void answer (int result)
    {
        auto* a = alert();
        ASSERT_NE (a, nullptr);
        a->exitModalState (result);
        testing_support::drainMessages();
    }

    static void dismissAll()
    {
        for (int i = 0; i < 8 && alert() != nullptr; ++i)
            answer (0);
    }

    // The alert keeps its message for screen readers, after its title and ". ".
    static juce::String message()
    {
        auto* a = alert();
        return a != nullptr ? a->getDescription().fromFirstOccurrenceOf (a->getName() + ". ", false, false)
                            : juce::String();
    }

    static juce::String title()
    {
        auto* a = alert();
        return a != nullptr ? a->getName() : juce::String();
    }

    juce::File presetFile (const juce::String& name) const
    {
        return reverb::Workspace::presetFolder().getChildFile (name + ".reverb");
    }

    rig::Plugin plugin;
    gui::TestWindow window { { 0, 0, 1280, 100 } };
    std::unique_ptr<reverb::ui::Header> header;
    std::vector<juce::File> opened;
};

struct Item
{
    int id;
    juce::String text;
    bool header, separator, submenu, enabled, ticked;
};

std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    juce::PopupMenu::MenuItemIterator it (menu);
    while (it.next())
    {
        const auto& i = it.getItem();
        items.push_back (
            { i.itemID, i.text, i.isSectionHeader, i.isSeparator, i.subMenu != nullptr, i.isEnabled, i.isTicked });
    }
    return items;
}
} // namespace

TEST (Header, BuildsThePresetModelFromTheWorkspace)
{
    Header h;
    ASSERT_TRUE (h.plugin.workspace().saveUser ("My Hall"));
    auto m = h.header->buildModel();
    EXPECT_EQ (m.categories.size(), 7u);
    EXPECT_EQ (m.factory.size(), 48u);
    EXPECT_EQ (m.user, std::vector<std::string> { "My Hall" });
    EXPECT_EQ (m.kind, 3);
    EXPECT_EQ (m.name, "My Hall");
    EXPECT_FALSE (m.modified);
    EXPECT_EQ (m.defaultName, "Default");

    h.plugin.workspace().loadFactory (5);
    m = h.header->buildModel();
    EXPECT_EQ (m.kind, 2);
    EXPECT_EQ (m.index, 5);
    h.plugin.setReal ("mix", 77.0f);
    EXPECT_TRUE (h.header->buildModel().modified);
    h.plugin.workspace().loadDefault();
    EXPECT_EQ (h.header->buildModel().kind, 1);
}

TEST (Header, ThePresetMenuCarriesTheModelsEntriesAndIds)
{
    Header h;
    const auto items = itemsOf (h.header->presetMenu (h.header->buildModel()));
    const auto find = [&] (int id) {
        for (const auto& i : items)
            if (i.id == id && ! i.submenu && ! i.header)
                return i;
        return Item { 0, "missing", false, false, false, false, false };
    };
    EXPECT_EQ (find (1).text, "Default");
    EXPECT_TRUE (find (1).ticked);
    EXPECT_EQ (find (2).text, "Save as...");
    EXPECT_EQ (find (4).text, "Show the presets folder");
    EXPECT_FALSE (find (3).enabled) << "the default cannot be deleted";
    EXPECT_FALSE (find (5).enabled) << "nothing to revert";
    int submenus = 0;
    for (const auto& i : items)
        submenus += i.submenu;
    EXPECT_EQ (submenus, 8) << "seven categories and the user presets";
}

TEST (Header, MenuChoicesLoadRevealAndRefresh)
{
    Header h;
    auto& w = h.plugin.workspace();
    h.header->presetChosen (100 + 3, {});
    EXPECT_EQ (w.currentPreset().kind, reverb::PresetKind::Factory);
    EXPECT_EQ (w.currentPreset().factoryIndex, 3);
    EXPECT_EQ (h.header->product.preset.getModel().index, 3) << "the slot shows it";

    h.header->presetChosen (1, {});
    EXPECT_EQ (w.currentPreset().kind, reverb::PresetKind::Default);

    h.header->presetChosen (4, {});
    ASSERT_EQ (h.opened.size(), 1u);
    EXPECT_EQ (h.opened[0], reverb::Workspace::presetFolder());

    ASSERT_TRUE (w.saveUser ("Room Two"));
    w.loadDefault();
    h.header->presetChosen (100000, { "Room Two" });
    EXPECT_EQ (w.presetName(), "Room Two");
    h.header->presetChosen (100001, { "Room Two" }) /* no such user index */;
    EXPECT_EQ (w.presetName(), "Room Two");
    EXPECT_EQ (Header::alert(), nullptr);
}

TEST (Header, AFailedRevertSaysWhichPresetAndWhy)
{
    Header h;
    auto& w = h.plugin.workspace();
    ASSERT_TRUE (w.saveUser ("My Hall"));
    h.plugin.setReal ("mix", 50.0f);
    ASSERT_TRUE (h.presetFile ("My Hall").deleteFile());
    h.header->presetChosen (5, {});
    EXPECT_EQ (Header::title(), "Preset not loaded");
    EXPECT_EQ (Header::message(), "\"My Hall\": cannot open the file");
    EXPECT_FLOAT_EQ (h.plugin.real ("mix"), 50.0f) << "nothing changed";
    Header::answer (0);

    // A user preset from the arrows that fails says the same.
    h.header->loadPreset ({ 3, 0 }, { "Gone" });
    EXPECT_EQ (Header::message(), "\"Gone\": cannot open the file");
}

TEST (Header, TheSaveDialogStartsFromTheCurrentName)
{
    Header h;
    h.header->savePresetAs();
    ASSERT_EQ (Header::title(), "Save preset");
    EXPECT_EQ (Header::alert()->getTextEditorContents ("name"), "") << "Default is no name to keep";
    Header::answer (0);

    ASSERT_TRUE (h.plugin.workspace().saveUser ("My Hall"));
    h.header->savePresetAs();
    EXPECT_EQ (Header::alert()->getTextEditorContents ("name"), "My Hall");
    Header::alert()->getTextEditor ("name")->setText ("Big Plate");
    Header::answer (1);
    EXPECT_EQ (h.plugin.workspace().presetName(), "Big Plate");
    EXPECT_TRUE (h.presetFile ("Big Plate").existsAsFile());
    EXPECT_EQ (Header::alert(), nullptr) << "a new name asks nothing";
}

// A preset file whose name is not UTF-8: the menu, the bar and the save
// dialog all show the name the workspace decoded from it.
TEST (Header, AFileNameThatIsNotUtf8ReachesTheSaveDialogDecoded)
{
    Header h;
    const auto raw = reverb::Workspace::presetFolder().getFullPathName().toStdString() + "/X\xff.reverb";
    std::ofstream (raw, std::ios::binary) << "mix_pct = 64.0\n";
    // Gone before the fixture empties the folder with the framework, which such names break.
    const std::unique_ptr<const std::string, void (*) (const std::string*)> removal (
        &raw, [] (const std::string* path) {
            std::error_code error;
            std::filesystem::remove (*path, error);
        });
    const auto shown = juce::String::fromUTF8 ("X\xef\xbf\xbd");

    const auto model = h.header->buildModel();
    ASSERT_EQ (model.user, std::vector<std::string> { shown.toStdString() });
    h.header->presetChosen (100000, model.user);
    EXPECT_EQ (h.plugin.workspace().presetName(), shown);
    EXPECT_FLOAT_EQ (h.plugin.real ("mix"), 64.0f);

    h.header->savePresetAs();
    ASSERT_EQ (Header::title(), "Save preset");
    EXPECT_EQ (Header::alert()->getTextEditorContents ("name"), shown);
    Header::answer (0);
}

// A name typed as soon as the dialog shows replaces the proposed one.
TEST (Header, TheSaveDialogsNameFieldHasTheKeyboard)
{
    Header h;
    ASSERT_TRUE (h.plugin.workspace().saveUser ("My Hall"));
    h.header->savePresetAs();
    auto* dialog = Header::alert();
    ASSERT_NE (dialog, nullptr);
    auto* name = dialog->getTextEditor ("name");
    ASSERT_NE (name, nullptr);
    EXPECT_TRUE (name->hasKeyboardFocus (false));
    EXPECT_EQ (name->getHighlightedText(), "My Hall");
    EXPECT_EQ (name->getExplicitFocusOrder(), 1) << "the dialog's first control";

    auto* peer = dialog->getPeer();
    ASSERT_NE (peer, nullptr);
    for (const char c : juce::String ("Dark Room"))
        peer->handleKeyPress (juce::KeyPress (c, 0, (juce::juce_wchar)c));
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    testing_support::drainMessages();
    EXPECT_EQ (h.plugin.workspace().presetName(), "Dark Room");
    EXPECT_TRUE (h.presetFile ("Dark Room").existsAsFile());
}

TEST (Header, SavingOverAPresetAsksFirst)
{
    Header h;
    auto& w = h.plugin.workspace();
    h.plugin.setReal ("mix", 40.0f);
    ASSERT_TRUE (w.saveUser ("Vocal"));
    const auto saved = h.presetFile ("Vocal").loadFileAsString();
    h.plugin.setReal ("mix", 60.0f);

    h.header->saveAs ("Vocal");
    EXPECT_EQ (Header::title(), "Replace preset");
    EXPECT_EQ (Header::message(), "A preset named \"Vocal\" exists. Replace it?");
    Header::answer (0);
    EXPECT_EQ (h.presetFile ("Vocal").loadFileAsString(), saved) << "cancelled: the file stays";

    h.header->saveAs ("Vocal");
    Header::answer (1);
    EXPECT_NE (h.presetFile ("Vocal").loadFileAsString(), saved);
    EXPECT_EQ (Header::alert(), nullptr);
}

TEST (Header, AFailedSaveIsReported)
{
    Header h;
    // A folder where the file would go: the write cannot succeed, whoever runs the test.
    ASSERT_TRUE (h.presetFile ("Blocked").createDirectory());
    const auto before = h.plugin.workspace().presetName();
    h.header->saveAs ("Blocked");
    if (Header::title() == "Replace preset")
        Header::answer (1);
    EXPECT_EQ (Header::title(), "Preset not saved");
    EXPECT_TRUE (Header::message().startsWith ("\"Blocked\": ")) << Header::message();
    EXPECT_EQ (h.plugin.workspace().presetName(), before);
}

TEST (Header, DeletingAPresetAsksFirst)
{
    Header h;
    auto& w = h.plugin.workspace();
    ASSERT_TRUE (w.saveUser ("Old Room"));
    h.header->presetChosen (3, {});
    EXPECT_EQ (Header::title(), "Delete preset");
    EXPECT_EQ (Header::message(), "Delete the preset \"Old Room\"? Its file is removed.");
    Header::answer (0);
    EXPECT_TRUE (h.presetFile ("Old Room").existsAsFile());

    h.header->presetChosen (3, {});
    Header::answer (1);
    EXPECT_FALSE (h.presetFile ("Old Room").existsAsFile());
    EXPECT_TRUE (h.header->buildModel().user.empty());
}

TEST (Header, TheRegisterMenuCopiesToTheOtherRegisters)
{
    Header h;
    const auto items = itemsOf (h.header->registerMenu (1));
    ASSERT_EQ (items.size(), 4u);
    EXPECT_TRUE (items[0].header);
    EXPECT_EQ (items[0].text, "Register B");
    EXPECT_EQ (items[1].id, 1);
    EXPECT_EQ (items[1].text, "Copy to A");
    EXPECT_EQ (items[2].id, 3);
    EXPECT_EQ (items[2].text, "Copy to C");
    EXPECT_EQ (items[3].id, 4);
    EXPECT_EQ (items[3].text, "Copy to D");

    // Register D holds a mix of 20 %, B one of 66 %.
    auto& history = h.plugin.history();
    history.selectRegister (3);
    h.plugin.setReal ("mix", 20.0f);
    h.plugin.settle();
    history.selectRegister (1);
    h.plugin.setReal ("mix", 66.0f);
    h.plugin.settle();
    const auto mixOfD = [&] {
        history.selectRegister (3);
        const float mix = h.plugin.real ("mix");
        history.selectRegister (1);
        return mix;
    };
    h.plugin.workspace().activeGestures = 1;
    h.header->registerChosen (1, 4);
    EXPECT_FLOAT_EQ (mixOfD(), 20.0f) << "refused while a control is held";
    h.plugin.workspace().activeGestures = 0;
    h.header->registerChosen (1, 0);
    EXPECT_FLOAT_EQ (mixOfD(), 20.0f) << "dismissed";
    h.header->registerChosen (1, 4);
    EXPECT_FLOAT_EQ (mixOfD(), 66.0f);
}

TEST (Header, KeysUndoRedoAndSelectRegisters)
{
    Header h;
    auto& history = h.plugin.history();
    h.plugin.settle();
    h.plugin.setReal ("mix", 55.0f);
    h.plugin.settle();
    ASSERT_TRUE (history.canUndo());

    const juce::KeyPress undo ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redo ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);

    h.plugin.workspace().activeGestures = 1;
    EXPECT_TRUE (h.header->handleKey (undo)) << "used, though refused";
    EXPECT_FLOAT_EQ (h.plugin.real ("mix"), 55.0f);
    h.plugin.workspace().activeGestures = 0;

    EXPECT_TRUE (h.header->handleKey (undo));
    EXPECT_FLOAT_EQ (h.plugin.real ("mix"), 30.0f);
    EXPECT_TRUE (h.header->handleKey (redo));
    EXPECT_FLOAT_EQ (h.plugin.real ("mix"), 55.0f);

    EXPECT_TRUE (h.header->handleKey (juce::KeyPress ('3')));
    EXPECT_EQ (history.activeRegister(), 2);
    EXPECT_EQ (h.header->product.compare.getState().active, 2);
    EXPECT_FALSE (h.header->handleKey (juce::KeyPress ('5'))) << "four registers";
    EXPECT_FALSE (h.header->handleKey (juce::KeyPress ('2', juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (h.header->handleKey (juce::KeyPress ('x')));
}

TEST (Header, PollRefreshesWhenTheWorkspaceChanged)
{
    Header h;
    auto& w = h.plugin.workspace();
    h.header->poll();
    const int seen = h.header->shownGeneration;
    EXPECT_EQ (seen, w.generation.load());

    // A state restored by the host counts as a change.
    juce::MemoryBlock state;
    w.loadFactory (7);
    w.getState (state);
    w.loadDefault();
    h.header->poll();
    EXPECT_EQ (h.header->product.preset.getModel().kind, 1);
    w.restore (state.getData(), state.getSize());
    testing_support::drainMessages();
    h.header->poll();
    EXPECT_EQ (h.header->product.preset.getModel().kind, 2);
    EXPECT_EQ (h.header->product.preset.getModel().index, 7);

    // So does an edit that modifies the preset.
    h.plugin.setReal ("mix", 90.0f);
    h.header->poll();
    EXPECT_TRUE (h.header->shownModified);
    EXPECT_TRUE (h.header->product.preset.getModel().modified);
}

TEST (Header, StepsAndRegisterClicksWaitForAnOpenGesture)
{
    Header h;
    auto& w = h.plugin.workspace();
    w.activeGestures = 1;
    const auto before = w.currentPreset().kind;
    h.header->product.preset.callbacks.step ({ 2, 4 });
    EXPECT_EQ (w.currentPreset().kind, before);
    h.header->product.compare.callbacks.select (2);
    EXPECT_EQ (h.plugin.history().activeRegister(), 0);
    w.activeGestures = 0;
    h.header->product.preset.callbacks.step ({ 2, 4 });
    EXPECT_EQ (w.currentPreset().factoryIndex, 4);
}

TEST (Header, TheBrandTabAloneTakesClicksBelowTheBar)
{
    Header h;
    const int tab = h.header->tabRight();
    ASSERT_GT (tab, 60);
    EXPECT_TRUE (h.header->hitTest (640, 10)) << "in the bar";
    EXPECT_TRUE (h.header->hitTest (tab / 2, 40)) << "on the tab";
    EXPECT_FALSE (h.header->hitTest (tab + 40, 40)) << "beside the tab, under the bar";
    EXPECT_EQ (h.header->product.mark.getTitle(), "Reverb");
    EXPECT_GE (h.header->product.mark.maxSecondScale, 1.6f);
}

TEST (Header, ItsCellsCarryTheirTooltips)
{
    Header h;
    auto& compare = h.header->product.compare;
    EXPECT_EQ (compare.registerButton (0).getTooltip(), "Register A");
    EXPECT_EQ (compare.registerButton (3).getTooltip(), "Register D");
    EXPECT_EQ (h.header->product.preset.nameItem().getTooltip(), "Presets");
    EXPECT_EQ (h.header->product.preset.previousArrow().getTooltip(), "Previous preset");
    EXPECT_EQ (h.header->product.preset.nextStepArrow().getTooltip(), "Next preset");
}

TEST (Header, SavingOverAnotherPresetsFileAsksAndSaysWhose)
{
    Header h;
    auto& w = h.plugin.workspace();
    ASSERT_TRUE (w.saveUser ("AB"));
    // "A:B" has no legal colon: it would go to the file of "AB".
    ASSERT_EQ (reverb::Workspace::presetInTheWay ("A:B"), "AB");
    h.header->saveAs ("A:B");
    EXPECT_EQ (Header::title(), "Replace preset");
    EXPECT_EQ (Header::message(), "Saving \"A:B\" replaces the preset \"AB\". Replace it?");
    Header::answer (0);
    EXPECT_EQ (w.presetName(), "AB");
    h.header->saveAs ("A:B");
    Header::answer (1);
    EXPECT_EQ (w.presetName(), "A:B");
    EXPECT_EQ (Header::alert(), nullptr);
}

TEST (Header, ANameWithNoFileNameIsReportedNotSaved)
{
    Header h;
    h.header->saveAs ("///");
    EXPECT_EQ (Header::title(), "Preset not saved");
    EXPECT_EQ (Header::message(), "\"///\": the name has no characters a file name can hold");
}

TEST (Header, ANameThatShowsNothingIsReportedNotSaved)
{
    Header h;
    const auto marks = juce::String::fromUTF8 ("\xcc\x81\xcc\x88");
    h.header->saveAs (marks);
    EXPECT_EQ (Header::title(), "Preset not saved");
    EXPECT_EQ (Header::message(), "\"" + marks + "\": the name has no visible character");
    EXPECT_EQ (h.plugin.workspace().presetName(), "Default");
}
