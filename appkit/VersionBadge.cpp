/*
 * Completes the about panel's settings, builds panels from them and shows one at a time over a
 * host component. showAbout puts a new panel in an overlay, which dims the host, keeps the panel
 * centred and follows the host's size. Both get the same close function, which leads back to
 * closeAbout through the message queue. The badge owns the overlay and the overlay owns the panel,
 * so dropping the overlay ends both.
 */
#include "appkit/VersionBadge.h"

#include "appkit/Apostrophes.h"
#include "appkit/Version.h"

namespace quorvane::appkit
{
namespace
{
juce::String fromStd (const std::string& s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); }

constexpr juce::uint32 dimming = 0x38000000; // black at alpha 0.22
} // namespace

VersionBadge::VersionBadge (UpdateChecker& c, Config cfg, juce::String formatText)
    : checker (c), config (std::move (cfg)), format (std::move (formatText))
{
    if (config.productName.isEmpty() && config.product)
        config.productName = fromStd (reverb::ui::curlyApostrophes (config.product->productName));
    if (config.siteLink.isEmpty() && config.product)
        config.siteLink = fromStd (std::string (config.product->makerSite));
    // The site link has to be settled before this point: a site S gives S/feed-the-tarnwick, and
    // without a site the link turns empty, which drops the panel's support row.
    if (config.supportLink.startsWithChar ('/'))
        config.supportLink = config.siteLink.isNotEmpty() ? config.siteLink + config.supportLink : juce::String();

    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setTooltip (substitute (appkit::translate ("{product} {version} ({format}). Click for updates"),
                            { { "product", config.productName },
                              { "version", fromStd (withV (checker.getConfig().currentVersion.toStdString())) },
                              { "format", format } }));
}

VersionBadge::~VersionBadge() { overlay.reset(); }

std::unique_ptr<VersionBadge::Panel> VersionBadge::makePanel()
{
    // The panel takes its own copy of the settings, so a later change through getConfig reaches
    // only panels made after it.
    return std::make_unique<Panel> (*this, config, format, typeface);
}

VersionBadge::Panel* VersionBadge::currentPanel() noexcept
{
    return overlay != nullptr ? &overlay->getPanel() : nullptr;
}

void VersionBadge::showAbout (juce::Component& host, Page)
{
    auto next = std::make_unique<AboutOverlay> (makePanel(), host);

    // One close path for the cross, a click beside the panel and Escape:
    // the overlay goes after the event that asked for it has finished.
    juce::Component::SafePointer<VersionBadge> self (this);
    auto close = [self] {
        juce::MessageManager::callAsync ([self] {
            if (self != nullptr)
                self->closeAbout();
        });
    };
    next->close = close;

    auto& panel = next->getPanel();
    panel.onClose = close;
    panel.ownBackground = true;
    panel.closeButton.setVisible (true);

    // This also destroys an overlay that is still open from an earlier call.
    overlay = std::move (next);
    overlay->setLookAndFeel (&getLookAndFeel());
    host.addAndMakeVisible (*overlay);
    overlay->toFront (true);
    // Escape reaches keyPressed only with the focus, which a component can take only once it is on
    // screen.
    overlay->grabKeyboardFocus();
}

void VersionBadge::closeAbout()
{
    if (overlay == nullptr)
        return;
    // The member is already null while the overlay is torn down, so currentPanel gives null during
    // that time.
    auto gone = std::move (overlay);
    gone.reset();
}

//==============================================================================
VersionBadge::AboutOverlay::AboutOverlay (std::unique_ptr<Panel> p, juce::Component& h)
    : panel (std::move (p)), host (&h)
{
    addAndMakeVisible (*panel);
    setWantsKeyboardFocus (true);
    setBounds (h.getLocalBounds());
    h.addComponentListener (this);
}

VersionBadge::AboutOverlay::~AboutOverlay()
{
    if (host != nullptr)
        host->removeComponentListener (this);
    close = nullptr;
    setLookAndFeel (nullptr);
    panel.reset();
}

void VersionBadge::AboutOverlay::centrePanel()
{
    // An 800 by 600 overlay puts a 560 by 400 panel at (120, 100); a panel wider than the overlay
    // gets a negative x.
    panel->setTopLeftPosition ((getWidth() - panel->getWidth()) / 2, (getHeight() - panel->getHeight()) / 2);
}

void VersionBadge::AboutOverlay::resized() { centrePanel(); }

void VersionBadge::AboutOverlay::childBoundsChanged (juce::Component* child)
{
    // Centring moves the panel and so comes back here; that pass finds the position unchanged and
    // ends.
    if (child == panel.get())
        centrePanel();
}

void VersionBadge::AboutOverlay::paint (juce::Graphics& g) { g.fillAll (juce::Colour (dimming)); }

void VersionBadge::AboutOverlay::mouseDown (const juce::MouseEvent& e)
{
    if (e.eventComponent == this && close)
        close();
}

bool VersionBadge::AboutOverlay::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;
    if (close)
        close();
    return true;
}

// The overlay is the host's child: it covers the host's own area, whatever
// the host's place in its parent.
void VersionBadge::AboutOverlay::componentMovedOrResized (juce::Component& c, bool, bool)
{
    if (&c == host)
        setBounds (c.getLocalBounds());
}

void VersionBadge::AboutOverlay::componentBeingDeleted (juce::Component& c)
{
    if (&c == host)
    {
        // The host can go first. The badge still owns the overlay then, and the null keeps its
        // destructor away from the host.
        c.removeComponentListener (this);
        host = nullptr;
    }
}

} // namespace quorvane::appkit
