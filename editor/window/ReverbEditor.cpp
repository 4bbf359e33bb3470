#include "editor/window/ReverbEditor.h"

#include "appkit/Look.h"
#include "appkit/StandaloneInputs.h"
#include "appkit/chrome/Logo.h"
#include "editor/shared/HandleTable.h"
#include "editor/shared/TooltipTable.h"
#include "plugin/BuildOrigin.h"
#include "plugin/ParameterLayout.h"
#include "plugin/PluginFormat.h"
#include "plugin/ProductIdentity.h"
#include "plugin/ReverbProcessor.h"

#include <algorithm>
#include <cmath>

namespace reverb
{
namespace
{
namespace palette = ui::palette;

const char* decayIdOf (int mode) { return params::modeDecays[(size_t)std::clamp (mode, 0, 3)].id; }
const char* toneIdOf (int mode) { return params::modeTones[(size_t)std::clamp (mode, 0, 3)].id; }

int modeOf (juce::AudioProcessorValueTreeState& parameters)
{
    const auto* value = parameters.getRawParameterValue ("mode");
    return value != nullptr ? params::modeIndex (value->load()) : 0;
}

juce::String fromView (std::string_view text) { return juce::String::fromUTF8 (text.data(), (int)text.size()); }

juce::PropertiesFile* settingsOf (ReverbProcessor& p) { return p.settings != nullptr ? &p.settings->file() : nullptr; }

const ReverbEditor::Scheme plainColours { palette::accent, palette::accentLight, palette::cyan, palette::pink,
                                          palette::green };
} // namespace

juce::AudioProcessorEditor* createReverbEditor (ReverbProcessor& processor) { return new ReverbEditor (processor); }

//==============================================================================
ReverbEditor::ReverbEditor (ReverbProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p), workspace (&p.workspace), settings (settingsOf (p)),
      stamp (p.updateChecker, formatName (p)),
      header (p.workspace), analysers { makeSpectrumAnalyser(), makeSpectrumAnalyser(), makeSpectrumAnalyser() },
      modeBar (handle ("mode")), decayFader (handle (decayIdOf (modeOf (p.parameters))), "Decay", palette::accent),
      preFader (handle ("predelay"), "Pre", palette::accent),
      toneFader (handle (toneIdOf (modeOf (p.parameters))), "Tone", palette::accent),
      bassFader (handle ("bass"), "Bass", palette::accent),
      spectrum (params::fillHandleTable ([this] (const juce::String& id) { return handle (id); }), *analysers[0],
                *analysers[1], *analysers[2]),
      mixColumn (handle ("mix")), bypassHandle (p.bypassParameter, {}),
      badge (p.updateChecker, badgeConfig(), formatName (p)), schemeShown (plainColours), schemeFrom (plainColours),
      schemeTo (plainColours), settingsWatch (p)
{
    params::bind (pointers, p.parameters);
    scratch.assign (16384, 0.0f);

    setOpaque (true);
    canvas.setOpaque (true); // its background fills it
    addAndMakeVisible (canvas);
    canvas.addAndMakeVisible (header);

    gear.onClick = [this] { showOptions(); };
    gear.setTooltip (ui::tipText (ui::tips::options));
    power.onClick = [this] { toggleBypass(); };
    power.setTooltip (ui::tipText (ui::tips::bypass));

    if (isStandalone())
    {
        startInputs();
        inputButton.colour = palette::textDim;
        inputButton.hoverColour = palette::text;
        inputButton.label = quorvane::appkit::standalone_inputs_held::StandaloneInputs::buttonLabel();
        inputButton.onClick = [this] { showInputMenu(); };
        inputButton.setTooltip (ui::tipText (ui::tips::inputPicker));
        header.product.setSlot (1, &powerRun, powerRunWidth());
    }
    else
        header.product.setSlot (1, &power, 30);

    header.product.setSlot (3, &gear, 30);
    placeStamp();

    if (isStandalone())
    {
        // textDim's alpha raised by 1 / 0.82, so the icon's own hover alpha brings it back.
        constexpr std::uint32_t idle = 0xBBFFFFFF;
        for (auto* button : { &fullScreenButton, &leaveFullScreenButton })
        {
            button->iconColour = idle;
            button->onStateChange = [button] {
                const auto wanted = button->isOver() ? palette::text.getARGB() : idle;
                if (wanted != button->iconColour)
                {
                    button->iconColour = wanted;
                    button->repaint();
                }
            };
        }
        fullScreenButton.onClick = [this] { setFullScreen (true); };
        fullScreenButton.setTooltip (ui::tipText (ui::tips::fullScreen));
        leaveFullScreenButton.onClick = [this] { setFullScreen (false); };
        leaveFullScreenButton.setTooltip (ui::tipText (ui::tips::leaveFullScreen));
        header.product.setSlot (2, &fullScreenButton, 30);
    }

    aspect.fullScreen = [this] { return isFullScreen(); };
    tipLayer.setInterceptsMouseClicks (false, false);
    tipLayer.setAlwaysOnTop (true);
    addAndMakeVisible (tipLayer);

    const double stored = settings != nullptr ? settings->getDoubleValue ("glassMinSeconds", 2.5) : 2.5;
    glassSeconds = std::clamp (std::isfinite (stored) ? stored : 2.5, 0.5, 10.0);
    decayGlass.setMinSeconds (glassSeconds);

    toneFader.onTouch = decayFader.onTouch = [this] { onModeChanged(); };
    decayFader.tipId = ui::tips::decay;
    preFader.tipId = ui::tips::preDelay;
    toneFader.tipId = ui::tips::tone;
    bassFader.tipId = ui::tips::bassDecay;

    for (auto* child : std::initializer_list<juce::Component*> { &modeBar, &decayFader, &preFader, &toneFader,
                                                                 &spectrum, &mixColumn, &footer })
        canvas.addAndMakeVisible (*child);
    canvas.addChildComponent (bassFader);
    bassFader.setVisible (true);

    wireCallbacks();
    spectrum.setBalanceStrip (settingFlag ("balanceStrip", true));
    spectrum.underlay = [this] (juce::Graphics& g, juce::Rectangle<float> area) { decayGlass.paint (g, area, 0.65f); };
    // The display is kept in the graph's buffered ground until it changes.
    spectrum.underlayRevision = [this] { return decayGlass.revision(); };
    spectrum.setPresenter (&presenter);

    buildControls();
    footer.resized();
    footer.onCpu = [this] { showLoadPanel(); };
    footer.onPlayStop = [this] { togglePlay(); };
    footer.onPickLoop = [this] { showLoopMenu(); };

    displayTypeface = ui::displayTypeface();
    canvas.addChildComponent (badge);

    header.toFront (false);
    setWantsKeyboardFocus (true);

    setConstrainer (&aspect);
    setResizable (true, true);

    const double scale = settings != nullptr ? settings->getDoubleValue ("scale", 1.0) : 1.0;
    const int designWidth = settings != nullptr ? settings->getIntValue ("designWidth", editorsize::minDesignWidth)
                                                : editorsize::minDesignWidth;
    targetSize = sizeFor (std::isfinite (scale) ? scale : 1.0, designWidth);
    fittedSize = fitSize (targetSize, usableArea());
    if (getWidth() != fittedSize.width || getHeight() != fittedSize.height)
        setSize (fittedSize.width, fittedSize.height);

    processor.decayProbe.start();
    processor.meters.editorOpened (analysers[0]->snapshotOrder());

    refresh (true, 0.0);
    applyColours();
    frames = juce::VBlankAttachment (this, [this] { onFrame(); });
}

ReverbEditor::~ReverbEditor()
{
    frames = {};
    if (sizeSavePending)
        saveSize();
    processor.meters.editorClosed();

    // The callout closes on its own time; its panel reads nothing more.
    if (loadPanel != nullptr)
        loadPanel->release();
    if (loadCallout != nullptr)
    {
        loadCallout->setVisible (false);
        loadCallout->exitModalState (0);
    }
    if (isFullScreen())
        juce::Desktop::getInstance().setKioskModeComponent (nullptr, false);
}

params::Handle ReverbEditor::handle (const juce::String& id)
{
    return params::makeHandle (processor.parameters, processor.workspace, id);
}

bool ReverbEditor::isStandalone() const
{
    return processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone;
}

bool ReverbEditor::settingFlag (const char* key, bool fallback) const
{
    return settings != nullptr ? settings->getBoolValue (key, fallback) : fallback;
}

void ReverbEditor::storeSetting (const juce::String& key, const juce::var& value)
{
    if (settings == nullptr)
        return;
    settings->setValue (key, value);
    settings->saveIfNeeded();
}

void ReverbEditor::wireCallbacks()
{
    mixColumn.onMixLock = [this] { workspace->setMixLock (! workspace->mixLock.load()); };
    mixColumn.onWetOnly = [this] { workspace->setWetOnly (! workspace->wetOnly.load()); };
}

void ReverbEditor::buildControls()
{
    struct Row
    {
        int tip;
        const char* label;
        const char* id;
        bool altColour;
    };
    for (const auto& row :
         { Row { ui::tips::density, "Density", "density", false }, Row { ui::tips::mod, "Mod", "mod", false } })
    {
        auto pot = std::make_unique<ui::TrimPot> (handle (row.id), row.label,
                                                  row.altColour ? palette::green : palette::accent);
        pot->setTooltip (ui::tipText (row.tip));
        pot->onReport = [this] (const juce::String& name, const juce::String& value, bool active) {
            footer.showReport (name, value, active);
        };
        auto* shown = pot.get();
        controls.push_back ({ row.id, shown, row.altColour });
        footer.addControl (std::move (pot));
        shown->setVisible (faceShown (row.id));
    }
}

// The stamp's slot leaves room for the dot of a newer release.
void ReverbEditor::placeStamp()
{
    const auto& theme = header.product.getTheme();
    stamp.typeface = theme.typeface;
    stamp.tracking = 0.06f;
    stamp.normalColour = theme.textDim;
    stamp.hoverColour = theme.text;
    stamp.dotColour = theme.warn;
    stamp.onClick = [this] { badge.showAbout (*this, quorvane::appkit::VersionBadge::Page::aboutAndUpdates); };

    stampNewerShown = stamp.isNewerShown();
    const int w = juce::roundToInt (stamp.preferredWidth (stamp.getFullText()));
    header.product.setSlot (0, &stamp, std::max (0, w + (stampNewerShown ? 28 : 15)));
}

//==============================================================================
void ReverbEditor::layout()
{
    const int w = canvas.getWidth();
    header.setBounds (0, 0, w, 54);
    footer.setBounds (0, 566, w, 34);

    int i = 0;
    for (auto* fader : { &decayFader, &preFader, &toneFader, &bassFader })
        fader->setBounds (w - 246 + 44 * i++, 76, 44, 480);

    spectrum.setBounds (12, 76, w - 270, 480);
    const int x = std::max (12, header.tabRight() + 14);
    modeBar.setBounds (x, 36, std::min (w - 258 - x, 700), 40);
    mixColumn.setBounds (w - 64, 36, 52, 520);
    canvas.repaint();
}

juce::Rectangle<int> ReverbEditor::Canvas::panelArea() const
{
    const auto faders = owner.decayFader.getBounds();
    const auto column = owner.mixColumn.getBounds();
    const auto u = faders.isEmpty() ? column : column.isEmpty() ? faders : faders.getUnion (column);
    return { u.getX() - 6, u.getY() - 6, std::max (u.getWidth() + 12, 0), u.getHeight() + 10 };
}

void ReverbEditor::Canvas::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const int w = juce::roundToInt ((float)getWidth() * scale), h = juce::roundToInt ((float)getHeight() * scale);
    if (w <= 0 || h <= 0)
        return;

    if (! background.isValid() || background.getWidth() != w || background.getHeight() != h || scale != backgroundScale)
    {
        background = juce::Image (juce::Image::RGB, w, h, false);
        juce::Graphics painter (background);
        painter.addTransform (juce::AffineTransform::scale (scale));
        paintBackground (painter);
        backgroundScale = scale;
    }
    // The framework draws an image through a mask as large as the image,
    // whatever the clip: the background goes in tiles, only those that the
    // clip reaches (thin meter rows and readouts, most of the time).
    constexpr int tile = 64;
    const auto clip = g.getClipBounds().getIntersection (getLocalBounds());
    for (int y = clip.getY() / tile * tile; y < clip.getBottom(); y += tile)
        for (int x = clip.getX() / tile * tile; x < clip.getRight(); x += tile)
        {
            const juce::Rectangle<int> cell (x, y, tile, tile);
            if (! g.clipRegionIntersects (cell))
                continue;
            const auto pixels = (cell.toFloat() * scale).getSmallestIntegerContainer().getIntersection (
                background.getBounds());
            if (! pixels.isEmpty())
                g.drawImageTransformed (background.getClippedImage (pixels),
                                        juce::AffineTransform::translation ((float)pixels.getX(), (float)pixels.getY())
                                            .scaled (1.0f / scale));
        }
}

void ReverbEditor::Canvas::paintBackground (juce::Graphics& g) const
{
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF101019), 0.0f, juce::Colour (0xFF09090E),
                                                       (float)getHeight()));
    g.fillAll();

    const auto panel = panelArea().toFloat();
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF181622), panel.getY(),
                                                       juce::Colour (0xFF100F18), panel.getBottom()));
    g.fillRoundedRectangle (panel, 10.0f);

    g.setColour (ui::atAlpha (palette::accent, 0.14));
    g.drawRoundedRectangle (panel.getX() + 0.5f, panel.getY() + 0.5f, std::max (panel.getWidth() - 1.0f, 0.0f),
                            std::max (panel.getHeight() - 1.0f, 0.0f), 10.0f, 1.0f);

    g.setColour (juce::Colour (0x0FFFFFFF));
    const float top = (float)(int)(panel.getY() + 1.0f);
    g.drawLine (panel.getX() + 10.0f, top, panel.getRight() - 10.0f, top, 1.0f);
}

void ReverbEditor::paint (juce::Graphics& g)
{
    // Only what the scaled canvas leaves free: the framework paints under a
    // scaled child even when it is opaque.
    const auto covered = canvas.getBounds().toFloat().transformedBy (canvas.getTransform());
    const auto inner = juce::Rectangle<int>::leftTopRightBottom (
        (int)std::ceil (covered.getX()), (int)std::ceil (covered.getY()), (int)std::floor (covered.getRight()),
        (int)std::floor (covered.getBottom()));
    juce::RectangleList<int> free (getLocalBounds());
    free.subtract (inner);
    g.setColour (palette::bgDeep);
    g.fillRectList (free);
}

//==============================================================================
bool ReverbEditor::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey && ! processor.loopFiles.files().isEmpty())
    {
        togglePlay();
        return true;
    }
    if (key == juce::KeyPress::escapeKey && isFullScreen())
    {
        setFullScreen (false);
        return true;
    }
    return header.handleKey (key);
}

// The framework gives the keyboard back to where it was before the window
// lost the display's input focus (a click into a menu's window takes it)
// once it learns that the window has it again, which may come after a click
// has opened a value field: the field takes it back at once, before the
// next key.
void ReverbEditor::focusGained (FocusChangeType)
{
    for (auto* fader : { &decayFader, &preFader, &toneFader, &bassFader })
        if (fader->keepKeyboard())
            return;
    mixColumn.keepKeyboard();
}

void ReverbEditor::focusOfChildComponentChanged (FocusChangeType cause) { focusGained (cause); }

juce::String ReverbEditor::windowTitle()
{
    const auto maker = ui::curlyApostrophes (product.makerName);
    const auto name = ui::curlyApostrophes (product.productName);
    return juce::String::fromUTF8 ((maker + " " + name).c_str());
}

void ReverbEditor::parentHierarchyChanged()
{
    if (! isStandalone())
        return;
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>())
        window->setName (windowTitle());
}

juce::ResizableWindow* ReverbEditor::resizableWindow() const
{
    return isStandalone() ? findParentComponentOfClass<juce::ResizableWindow>() : nullptr;
}

// Linux window managers keep a full-screen window's title bar: kiosk mode
// gives the whole display to the window, and the window draws no title bar then.
bool ReverbEditor::isFullScreen() const
{
    const auto* window = resizableWindow();
    return window != nullptr && (window->isKioskMode() || window->isFullScreen());
}

void ReverbEditor::setFullScreen (bool on)
{
    if (auto* window = resizableWindow(); window != nullptr && on != isFullScreen())
    {
        if (on)
            juce::Desktop::getInstance().setKioskModeComponent (window, false);
        else
        {
            if (window->isKioskMode())
                juce::Desktop::getInstance().setKioskModeComponent (nullptr, false);
            if (window->isFullScreen())
                window->setFullScreen (false);
        }
    }
    syncFullScreenIcon();
}

void ReverbEditor::syncFullScreenIcon()
{
    if (! isStandalone() || isFullScreen() == fullScreenShown)
        return;
    fullScreenShown = ! fullScreenShown;
    header.product.setSlot (2, fullScreenShown ? (juce::Component*)&leaveFullScreenButton : &fullScreenButton, 30);
}

//==============================================================================
quorvane::appkit::VersionBadge::Config ReverbEditor::badgeConfig()
{
    quorvane::appkit::VersionBadge::Config config;
    config.product = product;
    config.productLink =
        fromView (product.productPage) + "?utm_source=" + fromView (product.productId) + "&utm_medium=plugin";
    config.edition = "Freeware";
    config.buildHash = buildOrigin.hash;
    config.dirty = buildOrigin.dirty;
    config.buildTime = buildOrigin.time;

    quorvane::appkit::VersionBadge::BuildPart core;
    core.name = "quorvane-core";
    core.hash = "f224b04";
    core.tag = "local";
    config.buildParts.push_back (core);

    config.iconDrawer = [] (juce::Graphics& g, float x, float y, float size) {
        quorvane::appkit::chrome::drawProductLogo (g, { x - size / 2.0f, y - size / 2.0f, size, size }, 1.0f);
    };
    config.frameColour = palette::accent;
    config.linkColour = palette::accentLight;
    config.actionColour = palette::warn;
    config.textColour = palette::text;
    config.backgroundColour = palette::bgPanel;
    return config;
}
} // namespace reverb
