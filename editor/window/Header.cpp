#include "editor/window/Header.h"

#include "appkit/LinkOpener.h"
#include "appkit/Look.h"
#include "editor/shared/KeyboardFocus.h"
#include "editor/shared/TooltipTable.h"
#include "plugin/ProductIdentity.h"
#include "plugin/Workspace.h"
#include "presets/FactoryPresets.h"

#include <algorithm>

namespace reverb::ui
{
namespace
{
namespace presetmenu = quorvane::appkit::presetmenu;
using quorvane::appkit::chrome::ChromeTheme;
using quorvane::appkit::chrome::CompareState;

ChromeTheme headerTheme()
{
    ChromeTheme t;
    t.background = palette::bgPanel;
    t.line = palette::accentWash;
    t.accent = palette::accent;
    t.warn = palette::warn;
    t.text = palette::text;
    t.textDim = palette::textDim;
    t.textBright = juce::Colours::white;
    t.typeface = nullptr; // the bar's own: the display typeface with a spacing of 0.06
    t.kerning = 0.0f;
    return t;
}

juce::String letterOf (int index) { return juce::String::charToString ((juce::juce_wchar) ('A' + index)); }

juce::String quoted (const juce::String& name) { return "\"" + name + "\""; }

void addItems (juce::PopupMenu& menu, const std::vector<presetmenu::Item>& items)
{
    for (const auto& item : items)
    {
        const auto text = juce::String::fromUTF8 (item.text.c_str());
        switch (item.kind)
        {
            case presetmenu::Item::entry: menu.addItem (item.id, text, item.enabled, item.ticked); break;
            case presetmenu::Item::submenu:
            {
                juce::PopupMenu sub;
                addItems (sub, item.children);
                menu.addSubMenu (text, sub, item.enabled, nullptr, item.ticked);
                break;
            }
            case presetmenu::Item::separatorLine: menu.addSeparator(); break;
            case presetmenu::Item::sectionHeader: menu.addSectionHeader (text); break;
            default: break;
        }
    }
}
} // namespace

Header::Header (Workspace& w)
    : openFolder (quorvane::appkit::openFolder), workspace (w), theme (headerTheme()),
      product (reverb::product, theme, { 30.0f, 50.0f, false }, 4)
{
    addAndMakeVisible (product);

    auto& mark = product.mark;
    mark.setTitle (juce::String (reverb::product.productName.data(), reverb::product.productName.size()));
    // The product line drawn exactly as wide as the maker line.
    const float equalWidths = mark.secondWidth > 0.0f ? mark.firstWidth / mark.secondWidth : 0.0f;
    const float scale = std::max (equalWidths, 1.6f);
    if (scale != mark.maxSecondScale)
    {
        mark.maxSecondScale = scale;
        mark.repaint();
    }
    product.resized();

    auto& look = product.look;
    look.setColour (juce::PopupMenu::backgroundColourId, palette::bgRaised);
    look.setColour (juce::PopupMenu::textColourId, palette::text);
    look.setColour (juce::PopupMenu::headerTextColourId, palette::textDim);
    look.setColour (juce::PopupMenu::highlightedBackgroundColourId, atAlpha (palette::accent, 0.35));
    look.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::white);

    wireCompare();
    product.setPresetCallbacks ([this] (juce::Component& anchor) { showPresetMenuAt (anchor); },
                                [this] (Step s) {
                                    if (! gesturesOpen())
                                        loadPreset (s, product.preset.getModel().user);
                                });
    wireTooltips();
    refresh();
}

Header::~Header() = default;

bool Header::gesturesOpen() const { return workspace.activeGestures > 0; }

void Header::wireCompare()
{
    auto& history = workspace.history;
    auto& callbacks = product.compare.callbacks;
    callbacks.select = [this, &history] (int i) {
        if (! gesturesOpen())
            history.selectRegister (i);
        refresh();
    };
    callbacks.copy = [this, &history] (int from, int to) {
        if (! gesturesOpen())
            history.copyRegister (from, to);
        refresh();
    };
    callbacks.undo = [this, &history] {
        if (! gesturesOpen())
            history.undo();
        refresh();
    };
    callbacks.redo = [this, &history] {
        if (! gesturesOpen())
            history.redo();
        refresh();
    };
    callbacks.registerMenu = [this] (int i) { showRegisterMenu (i); };
}

void Header::wireTooltips()
{
    auto& compare = product.compare;
    for (int i = 0; i < std::min (compare.registerCount(), 4); ++i)
        compare.registerButton (i).setTooltip (tipText (tips::registerA + i));
    product.preset.nameItem().setTooltip (tipText (tips::presets));
    product.preset.previousArrow().setTooltip (tipText (tips::previousPreset));
    product.preset.nextStepArrow().setTooltip (tipText (tips::nextPreset));
}

//==============================================================================
void Header::refresh()
{
    const auto& history = workspace.history;
    CompareState state;
    state.active = history.activeRegister();
    for (int i = 0; i < std::min (history.registerCount(), (int)state.filled.size()); ++i)
        state.filled[(size_t)i] = history.hasSteps (i);
    state.canUndo = history.canUndo();
    state.canRedo = history.canRedo();
    state.undoLabel = history.undoLabel();
    state.redoLabel = history.redoLabel();
    product.compare.setState (state);

    if (product.preset.setModel (buildModel()))
        product.resized();

    shownModified = workspace.isModified();
}

void Header::poll()
{
    const int generation = workspace.generation.load();
    if (workspace.isModified() != shownModified || generation != shownGeneration)
    {
        shownGeneration = generation;
        refresh();
    }
}

Header::Model Header::buildModel() const
{
    Model m;
    m.categories = factory::categoryNames();
    for (int i = 0; i < factory::count(); ++i)
        m.factory.push_back ({ factory::categoryOf (i), factory::nameOf (i) });
    for (const auto& name : Workspace::userPresetNames())
        m.user.push_back (name.toStdString());

    const auto current = workspace.currentPreset();
    switch (current.kind)
    {
        case PresetKind::Default: m.kind = presetmenu::defaultPreset; break;
        case PresetKind::Factory: m.kind = presetmenu::factoryPreset; break;
        case PresetKind::User: m.kind = presetmenu::userPreset; break;
        case PresetKind::None: m.kind = presetmenu::none; break;
    }
    m.index = current.factoryIndex;
    m.name = current.name.toStdString();
    m.modified = workspace.isModified();
    return m;
}

void Header::loadPreset (Step step, const Names& userNames)
{
    if (step.kind == presetmenu::defaultPreset)
        workspace.loadDefault();
    else if (step.kind == presetmenu::factoryPreset)
        workspace.loadFactory (step.index);
    else if (step.kind == presetmenu::userPreset && step.index >= 0 && step.index < (int)userNames.size())
    {
        const auto name = juce::String::fromUTF8 (userNames[(size_t)step.index].c_str());
        if (! workspace.loadUser (name))
            showFailure ("Preset not loaded", name);
    }
    refresh();
}

void Header::showFailure (const juce::String& title, const juce::String& name)
{
    juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title,
                                            quoted (name) + ": " + workspace.lastError, {}, this,
                                            keyboardBackTo (*this));
}

//==============================================================================
juce::PopupMenu Header::presetMenu (const Model& model)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&product.look);
    addItems (menu, presetmenu::buildItems (model));
    return menu;
}

void Header::showPresetMenuAt (juce::Component& anchor)
{
    const auto model = buildModel();
    auto names = model.user;
    juce::Component::SafePointer<Header> safe (this);
    presetMenu (model).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&anchor), [safe, names] (int id) {
        if (safe == nullptr)
            return;
        if (id != 0)
            safe->presetChosen (id, names);
        keyboardBack (*safe);
    });
}

void Header::presetChosen (int id, const Names& userNames)
{
    if (id == presetmenu::defaultId)
        workspace.loadDefault();
    else if (id == presetmenu::saveAsId)
        savePresetAs();
    else if (id == presetmenu::deleteId)
        deleteCurrent();
    else if (id == presetmenu::showFolderId)
    {
        if (openFolder)
            openFolder (Workspace::presetFolder());
    }
    else if (id == presetmenu::revertId)
    {
        const auto name = workspace.presetName();
        if (! workspace.reload())
            showFailure ("Preset not loaded", name);
    }
    else if (id >= presetmenu::firstUserId)
        loadPreset ({ presetmenu::userPreset, id - presetmenu::firstUserId }, userNames);
    else if (id >= presetmenu::firstFactoryId)
        loadPreset ({ presetmenu::factoryPreset, id - presetmenu::firstFactoryId }, userNames);
    refresh();
}

juce::PopupMenu Header::registerMenu (int index)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&product.look);
    menu.addSectionHeader ("Register " + letterOf (index));
    for (int i = 0; i < workspace.history.registerCount(); ++i)
        if (i != index)
            menu.addItem (i + 1, "Copy to " + letterOf (i), true, false);
    return menu;
}

void Header::showRegisterMenu (int index)
{
    auto& compare = product.compare;
    juce::Component* target =
        index >= 0 && index < compare.registerCount() ? &compare.registerButton (index) : (juce::Component*)&compare;
    juce::Component::SafePointer<Header> safe (this);
    registerMenu (index).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (target),
                                        [safe, index] (int result) {
                                            if (safe == nullptr)
                                                return;
                                            safe->registerChosen (index, result);
                                            keyboardBack (*safe);
                                        });
}

void Header::registerChosen (int index, int result)
{
    if (result == 0 || gesturesOpen())
        return;
    workspace.history.copyRegister (index, result - 1);
    refresh();
}

//==============================================================================
void Header::savePresetAs()
{
    const auto current = workspace.presetName();
    auto* dialog =
        new juce::AlertWindow ("Save preset", "A name for the preset:", juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", current == "Default" ? juce::String() : current, {}, false);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    juce::Component::SafePointer<Header> safe (this);
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safe, dialog] (int result) {
                                 if (safe == nullptr)
                                     return;
                                 if (result == 1)
                                     safe->saveAs (dialog->getTextEditorContents ("name"));
                                 keyboardBack (*safe);
                             }),
                             true);

    // The name is typed at once, over the proposed one. The field is also the
    // dialog's first control, for when a window manager hands the dialog
    // its focus later.
    if (auto* name = dialog->getTextEditor ("name"))
    {
        name->setExplicitFocusOrder (1);
        name->selectAll();
        name->grabKeyboardFocus();
    }
}

// Asks before a save replaces a file: the preset's own (saved under that
// name before) or another preset's whose name maps to the same file.
void Header::saveAs (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto other = Workspace::presetInTheWay (trimmed);
    const bool exists = Workspace::userPresetNames().contains (trimmed);
    if (trimmed.isEmpty() || (other.isEmpty() && ! exists))
    {
        save (name, false);
        return;
    }

    const auto question =
        other.isNotEmpty() ? "Saving " + quoted (trimmed) + " replaces the preset " + quoted (other) + ". Replace it?"
                           : "A preset named " + quoted (trimmed) + " exists. Replace it?";
    ask ("Replace preset", question, "Replace", [name] (Header& h) { h.save (name, true); });
}

void Header::ask (const juce::String& title, const juce::String& question, const juce::String& yes,
                  std::function<void (Header&)> onYes)
{
    juce::Component::SafePointer<Header> safe (this);
    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::QuestionIcon)
                                      .withTitle (title)
                                      .withMessage (question)
                                      .withButton (yes)
                                      .withButton ("Cancel")
                                      .withAssociatedComponent (this),
                                  [safe, onYes = std::move (onYes)] (int result) {
                                      if (safe == nullptr)
                                          return;
                                      if (result == 1)
                                          onYes (*safe);
                                      keyboardBack (*safe);
                                  });
}

void Header::save (const juce::String& name, bool replace)
{
    if (! workspace.saveUser (name, replace))
        showFailure ("Preset not saved", name.trim());
    refresh();
}

void Header::deleteCurrent()
{
    const auto name = workspace.presetName();
    ask ("Delete preset", "Delete the preset " + quoted (name) + "? Its file is removed.", "Delete",
         [name] (Header& h) {
             h.workspace.deleteUser (name);
             h.refresh();
         });
}

//==============================================================================
bool Header::handleKey (const juce::KeyPress& key)
{
    const auto command = juce::ModifierKeys::commandModifier;
    if (key == juce::KeyPress ('z', command, 0))
    {
        if (! gesturesOpen())
            workspace.history.undo();
        refresh();
        return true;
    }
    if (key == juce::KeyPress ('z', command | juce::ModifierKeys::shiftModifier, 0))
    {
        if (! gesturesOpen())
            workspace.history.redo();
        refresh();
        return true;
    }

    const int digit = key.getKeyCode() - '0';
    if (! key.getModifiers().isAnyModifierKeyDown() && digit >= 1 && digit <= workspace.history.registerCount())
    {
        if (auto& select = product.compare.callbacks.select)
            select (digit - 1);
        refresh();
        return true;
    }
    return false;
}

int Header::tabRight() const
{
    const auto* tab = product.mark.getParentComponent();
    return tab != nullptr ? getLocalArea (tab->getParentComponent(), tab->getBounds()).getRight() : 0;
}

bool Header::hitTest (int x, int y) { return product.hitTest (x - product.getX(), y - product.getY()); }

void Header::resized() { product.setBounds (getLocalBounds()); }
} // namespace reverb::ui
