// The editor's own buttons and the menus they open: bypass, the input
// button and its menu, the test loop's play/stop and menu, and the DSP load
// panel.

#include "appkit/InputPicker.h"
#include "appkit/Look.h"
#include "appkit/StandaloneHolder.h"
#include "editor/shared/KeyboardFocus.h"
#include "editor/window/Callout.h"
#include "editor/window/LoadPanel.h"
#include "editor/window/ReverbEditor.h"
#include "plugin/ReverbProcessor.h"

#include <cmath>

namespace reverb
{
namespace
{
namespace palette = ui::palette;
using quorvane::appkit::standalone_inputs_held::StandaloneInputs;

juce::Font inputFont() { return juce::Font (11.0f, juce::Font::bold); }
} // namespace

//==============================================================================
ReverbEditor::InputButton::InputButton() { setMouseCursor (juce::MouseCursor::PointingHandCursor); }

ReverbEditor::InputButton::~InputButton() = default;

void ReverbEditor::InputButton::mouseUp (const juce::MouseEvent& e) { ui::clickOnRelease (*this, e, onClick); }

void ReverbEditor::InputButton::paint (juce::Graphics& g)
{
    const int w = getWidth(), h = getHeight();
    const int arrow = std::min (w, 10);
    g.setColour (isMouseOver() ? hoverColour : colour);
    g.setFont (inputFont());
    g.drawText (label, 0, 0, w - arrow, h, juce::Justification::centredLeft, true);

    const float ax = (float)(w - arrow) + (float)arrow / 2.0f, ay = (float)h / 2.0f;
    juce::Path triangle;
    triangle.addTriangle (ax - 3.5f, ay - 1.5f, ax + 3.5f, ay - 1.5f, ax, ay + 2.5f);
    g.fillPath (triangle);
}

ReverbEditor::PowerRun::PowerRun (InputButton& i, ui::PowerButton& p) : input (&i), power (&p)
{
    addAndMakeVisible (*input);
    addAndMakeVisible (*power);
}

void ReverbEditor::PowerRun::resized()
{
    const int width = std::max (inputButtonWidth ("IN 88"), inputButtonWidth (input->label));
    input->setBounds (0, 0, width, getHeight());
    power->setBounds (width + 18, 0, 26, getHeight());
}

int ReverbEditor::inputButtonWidth (const juce::String& text)
{
    return (int)std::ceil (inputFont().getStringWidthFloat (text)) + 14;
}

int ReverbEditor::powerRunWidth() const
{
    return std::max (inputButtonWidth ("IN 88"), inputButtonWidth (inputButton.label)) + 48;
}

//==============================================================================
// One host gesture that records no compare step: the bypass is no sound setting.
void ReverbEditor::toggleBypass()
{
    const bool engaged = bypassHandle.real() >= 0.5f;
    bypassHandle.beginGesture();
    bypassHandle.setNormalised (engaged ? 0.0f : 1.0f);
    bypassHandle.endGesture();

    const bool on = bypassHandle.real() >= 0.5f;
    if (on != power.on)
    {
        power.on = on;
        power.repaint();
    }
}

// In the standalone program only a running audio device plays the processor;
// a host plays it whenever it has it.
bool ReverbEditor::audioRuns() const
{
    if (! isStandalone())
        return true;
    auto* holder = juce::StandalonePluginHolder::getInstance();
    return holder != nullptr && holder->hasRunningDevice();
}

void ReverbEditor::togglePlay()
{
    auto& player = processor.loopPlayer;
    if (player.active.load())
    {
        player.stop();
        return;
    }
    if (! audioRuns())
        return; // nothing would play it

    if (player.loadedName().isEmpty() && ! processor.loopFiles.files().isEmpty())
        player.load (processor.loopFiles.files().getFirst());
    player.start();
}

juce::PopupMenu ReverbEditor::loopMenu()
{
    auto& player = processor.loopPlayer;
    juce::PopupMenu menu;
    menu.addSectionHeader ("A loop in place of the input");
    for (int i = 0; i < processor.loopFiles.files().size(); ++i)
    {
        const auto name = processor.loopFiles.files().getReference (i).getFileNameWithoutExtension();
        bool ticked = false;
        {
            const juce::SpinLock::ScopedLockType lock (player.lock);
            ticked = name == player.name;
        }
        menu.addItem (100 + i, name, true, ticked);
    }
    return menu;
}

void ReverbEditor::showLoopMenu()
{
    juce::Component::SafePointer<ReverbEditor> safe (this);
    loopMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&footer.loopAnchor), [safe] (int id) {
        if (safe == nullptr)
            return;
        safe->loopChosen (id);
        ui::keyboardBack (*safe);
    });
}

void ReverbEditor::loopChosen (int id)
{
    const int index = id - 100;
    if (index >= 0 && index < processor.loopFiles.files().size())
        processor.loopPlayer.load (processor.loopFiles.files().getReference (index));
}

//==============================================================================
juce::PopupMenu ReverbEditor::inputMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&header.product.look);
    auto* picker = StandaloneInputs::Picker::current();
    if (picker != nullptr && picker->getInputCount() > 0)
    {
        menu.addSectionHeader ("Input (kept for each interface on this machine)");
        picker->addTo (menu, false);
    }
    else
        menu.addItem (-1, "No audio interface is open: choose one in Options, Audio/MIDI Settings", false, false);
    return menu;
}

void ReverbEditor::showInputMenu()
{
    // The picker's rows act themselves; the result only hands the keyboard back.
    juce::Component::SafePointer<ReverbEditor> safe (this);
    inputMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&inputButton), [safe] (int) {
        if (safe != nullptr)
            ui::keyboardBack (*safe);
    });
}

void ReverbEditor::startInputs()
{
    StandaloneInputs::Config config;
    config.settings = [] (juce::AudioProcessor& p) -> juce::PropertySet* {
        auto* reverb = dynamic_cast<ReverbProcessor*> (&p);
        return reverb != nullptr && reverb->settings != nullptr ? &reverb->settings->file() : nullptr;
    };

    auto& style = config.style;
    style.backgroundColour = palette::bgRaised.getARGB();
    style.titleColour = palette::textDim.getARGB();
    style.textColour = palette::textDim.getARGB();
    style.selectedColour = palette::warn.getARGB();
    style.selectedFillColour = palette::bgPanel.getARGB();
    style.meterColour = palette::accent.getARGB();
    style.meterHotColour = palette::warn.getARGB();

    const auto& look = header.product.look;
    const auto base = look.typeface != nullptr ? look.fontAt (14.0f) : juce::LookAndFeel_V4().getPopupMenuFont();
    style.font = [base] (float height) { return base.withHeight (height); };

    if (StandaloneInputs::Picker::current() == nullptr)
        if (auto* holder = juce::StandalonePluginHolder::getInstance())
            new StandaloneInputs::Picker (*holder, std::move (config));
}

//==============================================================================
void ReverbEditor::showLoadPanel()
{
    auto panel = std::make_unique<LoadPanel> (processor);
    loadPanel = panel.get();
    loadCallout = &ui::showInCallout (footer.cpuAnchor, std::move (panel));
}
} // namespace reverb
