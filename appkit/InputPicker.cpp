#include "appkit/InputPicker.h"

namespace quorvane::appkit::standalone_inputs_held
{
namespace
{
using Picker = StandaloneInputs::Picker;
using Selection = StandaloneInputs::InputSelection;

// Does not own the picker; it names the one constructed last until that one is destroyed.
std::atomic<Picker*> currentPicker { nullptr };

std::uint64_t bit (int channel) { return std::uint64_t { 1 } << channel; }

// A count of 3 gives binary 111. From 64 up the shift would be undefined, so the full mask is
// returned directly.
std::uint64_t lowBits (int count) { return count >= 64 ? ~std::uint64_t { 0 } : bit (count) - 1; }

// Channels from 64 on do not fit the mask and are dropped.
std::uint64_t maskOf (const juce::BigInteger& channels)
{
    std::uint64_t mask = 0;
    for (int k = 0; k < 64; ++k)
        if (channels[k])
            mask |= bit (k);
    return mask;
}

// Null also when a holder exists but has no processor or no open device, so callers need only one
// test.
juce::AudioIODevice* runningDevice (juce::StandalonePluginHolder* holder)
{
    if (holder == nullptr || holder->processor == nullptr)
        return nullptr;
    return holder->deviceManager.getCurrentAudioDevice();
}
} // namespace

juce::String StandaloneInputs::buttonLabel()
{
    if (auto* picker = Picker::current(); picker != nullptr && picker->getInputCount() > 0)
        return picker->getShownSelection().label();
    return juce::String (juce::CharPointer_UTF8 ("IN \xe2\x80\x93"));
}

Picker::Picker (juce::StandalonePluginHolder& holder, Config configToUse) : config (std::move (configToUse))
{
    currentPicker.store (this);

    readSetting = [this] (const juce::String& key) {
        auto* set = propertySet();
        return set != nullptr ? set->getValue (key) : juce::String();
    };
    writeSetting = [this] (const juce::String& key, const juce::String& text) {
        if (auto* set = propertySet())
            set->setValue (key, text);
    };

    followDevice();
    holder.setInputPicker (this);
    pace();
}

void Picker::pace() { startTimerHz (listsOpen > 0 ? 30 : 5); }

Picker::~Picker()
{
    stopTimer();
    if (auto* holder = juce::StandalonePluginHolder::getInstance(); holder != nullptr)
        if (holder->getInputPicker() == this)
            holder->setInputPicker (nullptr);

    // The exchange clears the pointer only if it still names this picker. It needs a variable it
    // can write to, hence the local copy of this.
    auto* self = this;
    currentPicker.compare_exchange_strong (self, nullptr);
}

Picker* Picker::current() noexcept { return currentPicker.load(); }

// Without a device the router is reset to an empty mask and a rate of 0.
void Picker::aboutToStart (juce::AudioIODevice* device)
{
    const auto mask = device != nullptr ? maskOf (device->getActiveInputChannels()) : 0;
    router.reset (mask, device != nullptr ? device->getCurrentSampleRate() : 0.0);
}

void Picker::pick (const float* const* deviceInputs, int deviceInputCount, float* const* pluginInputs,
                   int pluginInputCount, int sampleCount)
{
    router.pick (deviceInputs, deviceInputCount, pluginInputs, pluginInputCount, sampleCount);
}

// Takes any index, so a list built for a device with more inputs can still ask.
float Picker::getLevel (int input) const noexcept
{
    return input >= 0 && input < Router::maxChannels ? levels[(size_t)input] : 0.0f;
}

// The interface name is part of the key, so interfaceName must be set before a selection is read
// or written.
juce::String Picker::settingsKey() const { return "inputOf " + interfaceName + config.feed.keySuffix; }

juce::PropertySet* Picker::propertySet() const
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (holder == nullptr || holder->processor == nullptr || ! config.settings)
        return nullptr;
    return config.settings (*holder->processor);
}

//==============================================================================
void Picker::refresh()
{
    for (int i = 0; i < inputCount; ++i)
        levels[(size_t)i] = juce::jmax (levels[(size_t)i] * 0.85f, router.takePeak (i));
    followDevice();
}

std::uint64_t Picker::readActiveMask() const
{
    auto* device = runningDevice (juce::StandalonePluginHolder::getInstance());
    return device != nullptr ? maskOf (device->getActiveInputChannels()) : 0;
}

void Picker::followDevice()
{
    auto* holder = juce::StandalonePluginHolder::getInstance();
    auto* device = runningDevice (holder);
    if (device == nullptr)
    {
        // Only the count is cleared. The name and the stored selection stay, so the same interface
        // can resume without reading its settings again.
        inputCount = 0;
        return;
    }

    inputCount = juce::jmin (device->getInputChannelNames().size(), Router::maxChannels);
    if (inputCount == 0)
        return;

    activeMask = readActiveMask();
    if (const auto name = holder->deviceManager.getAudioDeviceSetup().inputDeviceName; name != interfaceName)
    {
        // Assigned before restoreSelection, which builds its settings key from it.
        interfaceName = name;
        // restoreSelection stands first so that it runs whatever the option says. Enabling all
        // inputs is tried only when no saved selection could be read.
        if (restoreSelection() && config.enableAllOnFirstUse)
            enableInputs (lowBits (inputCount));
    }

    // Checked anew on each call while stored stays as it is, so a choice that is not playable now
    // can return once its channels are active.
    const auto playable = stored.validatedAgainst (activeMask);
    // The router is compared too, so it is told again if it wants something other than what is
    // shown.
    if (playable != shown || playable != router.wanted())
    {
        shown = playable;
        router.want (playable);
    }
}

// Reports whether a default had to be created.
bool Picker::restoreSelection()
{
    if (const auto saved = Selection::parse (readSetting (settingsKey())))
    {
        stored = *saved;
        return false;
    }
    // The default is the first input. Saving it at once makes the next visit to this interface
    // find an entry, provided there is a property set to write to.
    stored = Selection::one (0);
    writeSetting (settingsKey(), stored.toText());
    return true;
}

void Picker::store (const Selection& selection)
{
    stored = selection;
    writeSetting (settingsKey(), stored.toText());
}

// A failed change would leave the interface closed: the previous setup is
// restored and nothing is saved.
bool Picker::enableInputs (std::uint64_t mask)
{
    mask &= lowBits (inputCount);
    // Returns early if each requested input is already active, which spares a change of the device
    // setup. A mask of binary 0101 against an active 0111 leaves nothing to enable.
    if ((mask & ~activeMask) == 0)
        return true;

    auto* holder = juce::StandalonePluginHolder::getInstance();
    if (runningDevice (holder) == nullptr)
        return false;

    auto& devices = holder->deviceManager;
    const auto previous = devices.getAudioDeviceSetup();
    auto setup = previous;
    // While this flag is set, JUCE ignores the channels named in the setup.
    setup.useDefaultInputChannels = false;
    // Only adds channels, so inputs that were already enabled stay on.
    for (int k = 0; k < inputCount; ++k)
        if ((mask >> k) & 1u)
            setup.inputChannels.setBit (k);

    // An empty string means success. The second argument marks the setup as the user's choice,
    // which the fallback below does not do.
    if (devices.setAudioDeviceSetup (setup, true).isNotEmpty())
    {
        // Named channels: the failed attempt left the manager wanting more.
        auto restore = previous;
        restore.useDefaultInputChannels = false;
        devices.setAudioDeviceSetup (restore, false);
        activeMask = readActiveMask();
        return false;
    }

    holder->saveAudioDeviceState();
    // Read back from the device, since it may have opened other channels than were asked for.
    activeMask = readActiveMask();
    return true;
}

void Picker::click (int input, juce::ModifierKeys modifiers)
{
    if (input < 0 || input >= inputCount)
        return;

    // Comes before the validation below, which needs the mask with the clicked input in it.
    enableInputs (bit (input));

    const auto now = stored.validatedAgainst (activeMask);
    auto next = Selection::one (input);
    // Clicking the current first input leaves next as a single selection, whatever keys are held.
    if (input != now.first)
    {
        // Alt is tested first and wins over Shift if the feed takes pairs. With first at 4 and a
        // click on 2, a pair becomes 4 left and 2 right, while a sum is sorted to 2 and 4. An
        // earlier second input is replaced.
        if (modifiers.isAltDown() && config.feed.acceptsPair)
            next = { Selection::pair, now.first, input };
        else if (modifiers.isShiftDown() && config.feed.acceptsSummed)
            next = { Selection::summed, juce::jmin (input, now.first), juce::jmax (input, now.first) };
    }

    store (next);
    // Applies the choice now instead of at the next refresh.
    followDevice();
}

//==============================================================================
bool Picker::ticked (int input) const
{
    // The second input counts only when the kind is not single.
    return input == shown.first || (shown.kind != Selection::single && input == shown.second);
}

juce::String Picker::tag (int input) const
{
    if (shown.kind == Selection::pair)
    {
        const bool left = input == shown.first, right = input == shown.second;
        // A pair can name the same input for both sides, which then gets both letters.
        return left && right ? "LR" : left ? "L" : right ? "R" : "";
    }
    if (shown.kind == Selection::summed && (input == shown.first || input == shown.second))
        return "+";
    return {};
}

void Picker::addTo (juce::PopupMenu& menu, bool upperCase)
{
    // The list outlives nothing: every callback asks for the current picker.
    InputList::Callbacks callbacks;
    callbacks.ticked = [] (int i) { return current() != nullptr && current()->ticked (i); };
    callbacks.tag = [] (int i) { return current() != nullptr ? current()->tag (i) : juce::String(); };
    callbacks.level = [] (int i) { return current() != nullptr ? current()->getLevel (i) : 0.0f; };
    callbacks.click = [] (int i, juce::ModifierKeys mods) {
        if (auto* picker = current())
            picker->click (i, mods);
    };

    // Name and count are fixed when the menu is built. With no inputs InputList still makes one
    // cell, and click refuses it by its range check.
    auto list = std::make_unique<InputList> (interfaceName, inputCount, config.style, std::move (callbacks));
    menu.addCustomItem (listItemId, std::make_unique<ListItem> (std::move (list)));

    const juce::String hints[] = { "Shift-click adds a second input: the two summed",
                                   "Alt-click adds it as the right side of a stereo pair" };
    int id = listItemId + 1;
    for (const auto& hint : hints)
        menu.addItem (id++, upperCase ? hint.toUpperCase() : hint, false, false);
}

//==============================================================================
Picker::ListItem::ListItem (std::unique_ptr<InputList> ownedList)
    : juce::PopupMenu::CustomComponent (false), list (std::move (ownedList))
{
    addAndMakeVisible (*list);
    if (auto* picker = current())
    {
        ++picker->listsOpen;
        picker->pace();
    }
}

Picker::ListItem::~ListItem()
{
    if (auto* picker = current(); picker != nullptr && picker->listsOpen > 0)
    {
        --picker->listsOpen;
        picker->pace();
    }
}

void Picker::ListItem::getIdealSize (int& width, int& height)
{
    width = list->getWidth();
    height = list->getHeight();
}

// Only the position is set, because the list fixed its own size and getIdealSize reports that size
// to the menu.
void Picker::ListItem::resized() { list->setTopLeftPosition (0, 0); }

} // namespace quorvane::appkit::standalone_inputs_held
