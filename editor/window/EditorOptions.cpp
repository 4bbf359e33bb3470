// The options menu behind the gear: the density and modulation rows with
// their footer switches, the mix column's optional buttons, two display
// choices, the decay display's shortest span, and the zoom levels. Every
// choice is stored at once and applied at once.

#include "appkit/Look.h"
#include "editor/controls/LockShapes.h"
#include "editor/shared/KeyboardFocus.h"
#include "editor/window/ReverbEditor.h"
#include "editor/window/SettingRow.h"
#include "editor/window/SetupRow.h"
#include "plugin/ReverbProcessor.h"

#include <cmath>

namespace reverb
{
namespace
{
namespace palette = ui::palette;

enum OptionId
{
    colourfulModesId = 2,
    balanceStripId = 20,
    mixLockButtonId = 21,
    wetOnlyButtonId = 22,
    firstZoomId = 40
};

constexpr double zoomLevels[] = { 0.75, 1.0, 1.25, 1.5, 2.0 };

// The decay span row maps 0 … 1 to 0.5 … 10 seconds on a logarithmic scale.
float spanPosition (double seconds) { return (float)(std::log (2.0 * seconds) / std::log (20.0)); }
double spanSeconds (float position) { return std::round (std::pow (20.0, (double)position) * 0.5 * 10.0) / 10.0; }
} // namespace

bool ReverbEditor::faceShown (const juce::String& id) const
{
    return settings != nullptr && settings->getBoolValue ("face." + id, false);
}

void ReverbEditor::setFaceShown (const juce::String& id, bool on)
{
    if (settings == nullptr)
        return;
    storeSetting ("face." + id, on);
    for (auto& control : controls)
        if (control.id == id)
            control.pot->setVisible (on);
    footer.resized();
}

void ReverbEditor::setDecaySpan (double seconds)
{
    glassSeconds = std::clamp (seconds, 0.5, 10.0);
    storeSetting ("glassMinSeconds", glassSeconds);
    decayGlass.setMinSeconds (glassSeconds);
    spectrum.repaint();
}

void ReverbEditor::faceRow (juce::PopupMenu& menu, const juce::String& id, const juce::String& label,
                            juce::Colour colour)
{
    juce::Component::SafePointer<ReverbEditor> safe (this);
    auto row = std::make_unique<ui::SetupRow> (
        handle (id), label, colour, [safe, id] { return safe != nullptr && safe->faceShown (id); },
        [safe, id] (bool on) {
            if (safe != nullptr)
                safe->setFaceShown (id, on);
        });
    menu.addCustomItem (-1, std::move (row), nullptr, label);
}

juce::PopupMenu ReverbEditor::optionsMenu()
{
    // The header's menu look, as the preset and register menus have.
    juce::PopupMenu menu;
    menu.setLookAndFeel (&header.product.look);
    menu.addSectionHeader ("Tail");
    faceRow (menu, "density", "Density", palette::accent);
    faceRow (menu, "mod", "Mod", palette::accent);

    const auto available = [] (const std::function<bool()>& check) { return check && check(); };
    const auto ink = header.product.look.findColour (juce::PopupMenu::textColourId);
    menu.addSectionHeader ("Mix");
    const bool lockShown = available (workspace->mixLockAvailable);
    menu.addItem (mixLockButtonId, "Show Mix lock (presets keep the Mix while it is locked)", true, lockShown,
                  ui::lockIcon (lockShown, ink));
    const bool wetShown = available (workspace->wetOnlyAvailable);
    menu.addItem (wetOnlyButtonId, "Show WET ONLY (the reverb alone, no dry)", true, wetShown,
                  ui::switchIcon (wetShown, ink));

    menu.addSectionHeader ("Options");
    menu.addItem (balanceStripId, "Wet / dry balance strip (along the graph's top)", true,
                  settingFlag ("balanceStrip", true));
    menu.addItem (colourfulModesId, "Colourful modes (each its own colour)", true,
                  settingFlag ("colourfulModes", true));

    const juce::String spanTitle ("The pick's curve spans at least");
    juce::Component::SafePointer<ReverbEditor> safe (this);
    auto span = std::make_unique<ui::SettingRow> (
        spanTitle,
        [safe] { return std::clamp (spanPosition (safe != nullptr ? safe->decaySpanSeconds() : 2.5), 0.0f, 1.0f); },
        [safe] (float position) {
            if (safe != nullptr)
                safe->setDecaySpan (spanSeconds (position));
        },
        [safe] { return juce::String (safe != nullptr ? safe->decaySpanSeconds() : 2.5, 1) + " s"; },
        spanPosition (2.5));
    menu.addCustomItem (-1, std::move (span), nullptr, spanTitle);

    menu.addSectionHeader ("Zoom");
    const auto area = usableArea();
    for (int i = 0; i < 5; ++i)
    {
        const double z = zoomLevels[i];
        menu.addItem (firstZoomId + i, juce::String ((int)std::round (z * 100.0)) + " %", zoomAvailable (z, area),
                      std::abs (getHeight() - (int)std::round (editorsize::canvasHeight * z)) <= 2);
    }
    return menu;
}

// The narrowest layout at that zoom must fit; the smallest zoom is always offered.
bool ReverbEditor::zoomAvailable (double z, EditorSize area)
{
    if (z <= editorsize::minScale || area.width <= 0 || area.height <= 0)
        return true;
    const int h =
        std::clamp ((int)std::round (editorsize::canvasHeight * z), editorsize::minHeight, editorsize::maxHeight);
    const int narrowest = (h * editorsize::minDesignWidth + editorsize::canvasHeight - 1) / editorsize::canvasHeight;
    return narrowest <= area.width && h <= area.height;
}

void ReverbEditor::showOptions()
{
    juce::Component::SafePointer<ReverbEditor> safe (this);
    optionsMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&gear), [safe] (int id) {
        if (safe == nullptr)
            return;
        safe->handleOption (id);
        ui::keyboardBack (*safe);
    });
}

void ReverbEditor::handleOption (int id)
{
    const auto available = [] (const std::function<bool()>& check) { return check && check(); };
    const auto pushFlags = [this, &available] {
        mixColumn.setFlags (available (workspace->mixLockAvailable), workspace->mixLock.load(),
                            available (workspace->wetOnlyAvailable), workspace->wetOnly.load());
    };

    if (id >= firstZoomId && id < firstZoomId + 5)
        zoom (zoomLevels[id - firstZoomId]);
    else if (settings == nullptr)
        return;
    else if (id == mixLockButtonId)
    {
        storeSetting ("mixLockButton", ! available (workspace->mixLockAvailable));
        pushFlags();
        workspace->generation.fetch_add (1);
    }
    else if (id == wetOnlyButtonId)
    {
        storeSetting ("wetOnlyButton", ! available (workspace->wetOnlyAvailable));
        workspace->refreshWetOnly();
        pushFlags();
    }
    else if (id == balanceStripId)
    {
        const bool on = ! settingFlag ("balanceStrip", true);
        storeSetting ("balanceStrip", on);
        spectrum.setBalanceStrip (on);
    }
    else if (id == colourfulModesId)
    {
        storeSetting ("colourfulModes", ! settingFlag ("colourfulModes", true));
        schemeStarted = false;
        applyColours();
    }
}
} // namespace reverb
