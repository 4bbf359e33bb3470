#pragma once

// The editor's top strip: the kit's top bar wired to the workspace. Register
// clicks, drags, the undo and redo arrows and the preset slot become
// compare-history and preset operations; it builds the preset and register
// menus, runs the save dialog, reports failed loads and saves, answers the
// undo, redo and register keys, and refreshes the bar whenever the
// workspace changed. Message thread only.

#include "appkit/chrome/ProductHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace reverb
{
class Workspace;
}

namespace reverb::ui
{
class Header : public juce::Component
{
public:
    using Model = quorvane::appkit::presetmenu::Model;
    using Step = quorvane::appkit::presetmenu::Step;
    using Names = std::vector<std::string>;

    explicit Header (Workspace& workspace);
    ~Header() override;

    void refresh();
    // Refreshes when the workspace changed since the last refresh.
    void poll();
    Model buildModel() const;
    void loadPreset (Step step, const Names& userNames);

    void showPresetMenuAt (juce::Component& anchor);
    void showRegisterMenu (int index);
    void savePresetAs();
    bool handleKey (const juce::KeyPress& key);

    // The menus as the user sees them, and what their results do.
    juce::PopupMenu presetMenu (const Model& model);
    juce::PopupMenu registerMenu (int index);
    void presetChosen (int id, const Names& userNames);
    void registerChosen (int index, int result);

    // Steps of the save dialog's answer: asks before replacing a preset,
    // then saves and reports a failure.
    void saveAs (const juce::String& name);
    void save (const juce::String& name, bool replace);
    // Asks, then deletes the current user preset.
    void deleteCurrent();

    // The alert for a load or save that failed, with the workspace's reason.
    void showFailure (const juce::String& title, const juce::String& name);

    // Opens the presets folder; replaceable in tests.
    std::function<bool (const juce::File&)> openFolder;

    // The right edge of the brand tab, in header coordinates.
    int tabRight() const;

    bool hitTest (int x, int y) override;
    void resized() override;

    Workspace& workspace;
    quorvane::appkit::chrome::ChromeTheme theme;
    quorvane::appkit::chrome::ProductHeader product;
    bool shownModified = false;
    int shownGeneration = -1;

private:
    // A question with a yes button and Cancel; onYes runs on yes while the
    // header exists, and the keyboard comes back either way.
    void ask (const juce::String& title, const juce::String& question, const juce::String& yes,
              std::function<void (Header&)> onYes);
    bool gesturesOpen() const;
    void wireCompare();
    void wireTooltips();

    JUCE_DECLARE_NON_COPYABLE (Header)
};
} // namespace reverb::ui
