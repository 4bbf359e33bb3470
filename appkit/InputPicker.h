#pragma once

// The one input picker of the standalone program. On the audio thread it
// writes the effect's input through its router; on the message thread it
// follows the open interface, keeps each interface's choice in the settings
// under "inputOf " + the interface's name, and fills the input menu with a
// live input list. The editor creates it once, when the process has a
// current holder; it lives until the program shuts down.

#include "appkit/InputList.h"
#include "appkit/InputRouter.h"
#include "appkit/StandaloneHolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace quorvane::appkit::standalone_inputs_held
{

struct StandaloneInputs::Config
{
    // The properties set that keeps the choices, for a given processor.
    std::function<juce::PropertySet*(juce::AudioProcessor&)> settings;
    InputListStyle style;

    // The effect's one input feed.
    struct Feed
    {
        juce::String keySuffix;
        bool acceptsSummed = true;
        bool acceptsPair = true;
    } feed;

    // A first start on an interface enables all of its inputs.
    bool enableAllOnFirstUse = true;
};

class StandaloneInputs::Picker : public juce::StandalonePluginHolder::InputPicker,
                                 public juce::DeletedAtShutdown,
                                 private juce::Timer
{
public:
    class ListItem;

    static constexpr int listItemId = 0x7F000000;

    Picker (juce::StandalonePluginHolder& holder, Config config);
    ~Picker() override;

    // The process's picker, or null.
    static Picker* current() noexcept;

    void aboutToStart (juce::AudioIODevice* device) override;
    void pick (const float* const* deviceInputs, int deviceInputCount, float* const* pluginInputs, int pluginInputCount,
               int sampleCount) override;

    // Appends the input list and the hint lines to the input menu.
    void addTo (juce::PopupMenu& menu, bool upperCase);

    // A click on input (from 0): Shift sums it with the current input, Alt
    // makes it the right side of a pair, a plain click plays it alone.
    void click (int input, juce::ModifierKeys modifiers);

    // What the timer does: decays the shown levels and follows the device,
    // 30 times a second while an input list shows the levels, 5 times
    // otherwise (the device's changes are all there is to follow then).
    void refresh();
    void followDevice();

    int getInputCount() const noexcept { return inputCount; }
    const juce::String& getInterfaceName() const noexcept { return interfaceName; }
    InputSelection getShownSelection() const noexcept { return shown; }
    float getLevel (int input) const noexcept;
    juce::String settingsKey() const;

private:
    void timerCallback() override { refresh(); }
    void pace();
    bool restoreSelection();
    void store (const InputSelection& selection);
    bool enableInputs (std::uint64_t mask);
    std::uint64_t readActiveMask() const;
    juce::PropertySet* propertySet() const;

    bool ticked (int input) const;
    juce::String tag (int input) const;

    Config config;
    Router router;
    int listsOpen = 0;
    std::function<juce::String (const juce::String&)> readSetting;
    std::function<void (const juce::String&, const juce::String&)> writeSetting;
    std::array<float, Router::maxChannels> levels {};
    InputSelection stored;
    juce::String interfaceName;
    std::int32_t inputCount = 0;
    std::uint64_t activeMask = 0;
    InputSelection shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Picker)
};

// The input list as a menu item that stays open while the user picks.
class StandaloneInputs::Picker::ListItem : public juce::PopupMenu::CustomComponent
{
public:
    explicit ListItem (std::unique_ptr<InputList> list);
    ~ListItem() override;

    void getIdealSize (int& width, int& height) override;
    void resized() override;

    InputList& getList() noexcept { return *list; }

private:
    std::unique_ptr<InputList> list;
};

} // namespace quorvane::appkit::standalone_inputs_held
