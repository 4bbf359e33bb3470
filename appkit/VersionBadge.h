#pragma once

// The owner and factory of the about panel. The editor keeps one hidden
// badge; showAbout opens the panel over a host component in a dimming
// overlay. The panel shows the brand mark, the build-stamp table (a click
// copies it), the edition and product page, the format, the update check
// with its automatic switch, the check's status or a download link, the
// support row and, at its foot, the address of the link under the mouse.

#include "appkit/LinkOpener.h"
#include "appkit/ProductRecord.h"
#include "appkit/Translation.h"
#include "appkit/UpdateChecker.h"
#include "appkit/chrome/BrandMark.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane::appkit
{

class VersionBadge : public juce::Component, public juce::SettableTooltipClient
{
public:
    // One further row of the build-stamp table.
    struct BuildPart
    {
        juce::String name;
        juce::String versionText; // a version or a describe-style text
        juce::String repository;
        juce::String hash; // replaces the parsed hash when not empty
        juce::String tag;  // replaces the parsed tag when not empty
    };

    enum class Page
    {
        aboutAndUpdates = 0
    };

    using IconDrawer = std::function<void (juce::Graphics&, float centreX, float centreY, float size)>;

    // Everything the panel shows, filled by the owner and passed by value.
    struct Config
    {
        juce::String productName; // empty: the product record's name
        juce::String credit { "by Tarnwick" };
        juce::String siteLink; // empty: the product record's maker site
        juce::String productLink;
        juce::String buildHash;
        std::int64_t buildTime = 0; // YYYYMMDDhhmmss in UTC
        bool dirty = false;
        juce::String formatNote1, formatNote2, formatNote3;
        juce::String edition;
        std::vector<BuildPart> buildParts;
        juce::String coreLabel { "core " }, coreVersion, coreRepository;
        IconDrawer iconDrawer;
        IconDrawer makerIconDrawer;
        std::optional<ProductRecord> product;
        juce::Colour markFirstColour { 0xFFAC93FF }, markSecondColour { 0xFFFFFFFF };
        std::optional<juce::Colour> markHoverColour;
        juce::Colour frameColour { 0xFF7C4DFF }, linkColour { 0xFF9778FF }, actionColour { 0xFFFF8822 },
            textColour { 0xFFD8D8D8 }, backgroundColour { 0xFF111119 };
        juce::String sourceNote { stockSourceNote }, sourceDetail { stockSourceDetail };
        juce::String note;
        juce::String supportPrompt { "Like the app?" }, supportLabel { "Feed the Tarnwick" };
        // A link that starts with "/" is a page of siteLink; empty: no support row.
        juce::String supportLink { "/feed-the-tarnwick" };
    };

    // What one row of the build-stamp table shows.
    struct Description
    {
        juce::String version, tag, hash, time;
    };

    // v0.1.4-3-gabc1234-dirty (local) gives v0.1.4, "local+dirty", gabc1234.
    static Description parseDescription (const juce::String& text);

    // 20261206141030 gives "2026-12-06 15:10 (UTC+1)" at UTC+1; numbers that
    // are no such time come back in decimal.
    static juce::String buildTimeText (std::int64_t utcStamp);

    // The format line: the format and the notes, joined by " · ", empty parts left out.
    static juce::String formatLine (const juce::String& format, const Config& config);

    class Panel;
    class AboutOverlay;

    VersionBadge (UpdateChecker& checker, Config config, juce::String format);
    ~VersionBadge() override;

    void showAbout (juce::Component& host, Page page = Page::aboutAndUpdates);
    std::unique_ptr<Panel> makePanel();

    UpdateChecker& getChecker() noexcept { return checker; }
    const Config& getConfig() const noexcept { return config; }
    // The owner may change what later panels show (the mark's colours follow its mode).
    Config& getConfig() noexcept { return config; }
    const juce::String& getFormat() const noexcept { return format; }

    AboutOverlay* currentOverlay() noexcept { return overlay.get(); }
    Panel* currentPanel() noexcept;

    // Removes the shown overlay (and its panel), if any.
    void closeAbout();

private:
    UpdateChecker& checker;
    Config config;
    juce::String format;
    juce::Typeface::Ptr typeface; // handed to the panels; never set in this product
    std::unique_ptr<AboutOverlay> overlay;
};

//==============================================================================
class VersionBadge::Panel : public juce::Component, private juce::Timer
{
public:
    Panel (VersionBadge& badge, Config config, const juce::String& format, juce::Typeface::Ptr typeface);
    ~Panel() override;

    void runCheck();
    void showResult (const UpdateChecker::Result& result);
    void showRelease (const juce::String& version, const juce::URL& url);

    // The text "Copy build stamp" puts on the clipboard.
    const juce::String& getBuildStamp() const noexcept { return buildStamp; }
    bool isReleaseBuild() const noexcept { return isRelease; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    LinkOpener opener { openLink };
    std::function<void()> onClose;
    bool ownBackground = false;

    // A hyperlink that opens through the panel's opener.
    class Link : public juce::HyperlinkButton
    {
    public:
        std::function<void (const juce::URL&)> onOpen;

    protected:
        void clicked() override;
    };

    // A click area that paints nothing.
    class BareButton : public juce::Button
    {
    public:
        BareButton() : juce::Button ({}) {}
        void paintButton (juce::Graphics&, bool, bool) override {}
    };

    // The children, reachable for the owner's tests and tools.
    juce::Label statusLabel, sourceLabel, editionLabel, formatLabel, promptLabel, noteLabel;
    Link pageLink, downloadLink, supportAnchor;
    BareButton supportButton, closeButton;
    juce::TextButton checkButton;
    juce::ToggleButton autoSwitch;
    std::unique_ptr<chrome::BrandMark> mark;

    struct TableRow
    {
        std::unique_ptr<juce::Label> name, version, tag, hash, time;
    };
    std::vector<TableRow> tableRows;

    const juce::Rectangle<int>& getTableArea() const noexcept { return tableArea; }
    const juce::Rectangle<int>& getFootArea() const noexcept { return footArea; }
    const juce::Rectangle<int>& getSupportIcon() const noexcept { return supportIcon; }
    const juce::String& getHoverText() const noexcept { return hoverText; }
    const juce::URL& getSupportUrl() const noexcept { return supportUrl; }
    bool isCopiedShown() const noexcept { return copied; }
    void copyBuildStamp();

private:
    void buildTable();
    void buildSupport (const juce::String& formatName);
    void buildSource();
    juce::PropertiesFile* settings() const;
    juce::Rectangle<int> layoutHeader (juce::Rectangle<int> header);
    void layoutSupport (juce::Rectangle<int> space);
    void timerCallback() override;
    void paintSupportIcon (juce::Graphics& g) const;
    void setHover (juce::Component* source, const juce::String& text);
    void open (const juce::URL& url);

    juce::Component::SafePointer<VersionBadge> badge;
    Config config;
    juce::String releasePage;
    juce::String knownVersion;
    juce::URL knownLink;
    bool isRelease = true;
    juce::String buildStamp;
    bool copied = false;
    int copiedTicks = 0;
    float phase = 0.0f;
    juce::String hoverText;
    juce::Component* hoverSource = nullptr;
    bool supportShown = false;
    juce::URL supportUrl;
    juce::Typeface::Ptr typeface;
    juce::String pageLinkText;

    juce::Rectangle<int> tableArea, supportArea, supportIcon, closeArea, footArea;
    int rowsTop = 0;
    int noteHeight = 0;
    int tableWidth = 0;
    std::vector<int> columnX, columnWidth;
};

//==============================================================================
class VersionBadge::AboutOverlay : public juce::Component, private juce::ComponentListener
{
public:
    AboutOverlay (std::unique_ptr<Panel> panel, juce::Component& host);
    ~AboutOverlay() override;

    Panel& getPanel() noexcept { return *panel; }

    void resized() override;
    void childBoundsChanged (juce::Component* child) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<void()> close;

private:
    void componentMovedOrResized (juce::Component& c, bool moved, bool resized) override;
    void componentBeingDeleted (juce::Component& c) override;
    void centrePanel();

    std::unique_ptr<Panel> panel;
    juce::Component* host;
};

} // namespace quorvane::appkit
