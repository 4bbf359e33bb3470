#include "appkit/BuildStamp.h"
#include "appkit/Palette.h"
#include "appkit/SupportLink.h"
#include "appkit/Typefaces.h"
#include "appkit/Version.h"
#include "appkit/VersionBadge.h"
#include "appkit/chrome/Logo.h"

#include <cmath>

namespace quorvane::appkit
{
namespace
{
// Fixed colours of the panel's texts.
const juce::Colour greyText { 0xFF9A9AA4 };
const juce::Colour sourceGrey { 0xFF60606A };
const juce::Colour noteGrey { 0xFF6F6F79 };
const juce::Colour upToDateGreen { 0xFF7BE29A };
const juce::Colour offlineGrey { 0xFFB0B0B8 };

constexpr int rowHeight = 18;
constexpr int ticksPerSecond = 24;
constexpr int copiedFlashTicks = 27; // about 1.1 s
constexpr float phaseStep = 0.14f;
constexpr int supportRowHeight = 72;

juce::Font bodyFont() { return juce::Font (13.0f); }

juce::String fromStd (const std::string& s) { return juce::String::fromUTF8 (s.data(), static_cast<int> (s.size())); }

void styleLabel (juce::Label& label, const juce::String& text, juce::Colour colour, juce::Font font,
                 juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, colour);
    label.setBorderSize ({});
    // Clicks pass through the labels to the panel, so a click on a table cell still reaches
    // mouseDown and copies the stamp.
    label.setInterceptsMouseClicks (false, false);
}

// The product page as shown: up to its query, without one trailing "/".
juce::String shownLink (const juce::String& link)
{
    auto shown = link.upToFirstOccurrenceOf ("?", false, false);
    if (shown.endsWithChar ('/'))
        shown = shown.dropLastCharacters (1);
    return shown;
}

// A take of n from the remaining height r: min (r, n), subtracted from r.
int take (int& remaining, int n)
{
    // With 10 left, a request for 18 gives 10 and leaves 0, and later requests give 0. In a panel
    // that is too low the last rows thus shrink to nothing instead of getting negative heights.
    const int t = juce::jmin (remaining, n);
    remaining -= t;
    return t;
}

juce::Colour pulsed (juce::Colour colour, float level)
{
    // Level 0 gives 86 % of the brightness, level 1 the full colour.
    return colour.withMultipliedBrightness (level * 0.14f + 0.86f);
}
} // namespace

//==============================================================================
void VersionBadge::Panel::Link::clicked()
{
    // This replaces the base class's own launch of the address: without a handler a click opens
    // nothing.
    if (onOpen)
        onOpen (getURL());
}

//==============================================================================
VersionBadge::Panel::Panel (VersionBadge& owner, Config cfg, const juce::String& format, juce::Typeface::Ptr face)
    : badge (&owner), config (std::move (cfg)), releasePage (owner.getChecker().pageUrl()), typeface (std::move (face))
{
    buildTable();

    styleLabel (editionLabel, config.edition, greyText, bodyFont());
    addAndMakeVisible (editionLabel);

    if (config.productLink.isNotEmpty())
    {
        pageLinkText = shownLink (config.productLink);
        pageLink.setButtonText (pageLinkText);
        pageLink.setURL (juce::URL (config.productLink));
        pageLink.setFont (bodyFont(), false, juce::Justification::centredRight);
        pageLink.setColour (juce::HyperlinkButton::textColourId, config.linkColour);
        pageLink.changeWidthToFitText();
        addAndMakeVisible (pageLink);
    }

    const auto formatText = formatLine (format, config);
    styleLabel (formatLabel, formatText, greyText, bodyFont());
    addAndMakeVisible (formatLabel);

    buildStamp << "\n" << config.edition << "\n" << formatText;
    if (pageLinkText.isNotEmpty())
        buildStamp << "\n" << pageLinkText;

    if (config.product)
    {
        mark = std::make_unique<chrome::BrandMark> (
            *config.product, [this] (juce::Graphics& g, juce::Rectangle<float> r, bool) {
                if (config.iconDrawer)
                    config.iconDrawer (g, r.getCentreX(), r.getCentreY(), r.getWidth());
            });
        mark->setLineColours (config.markFirstColour, config.markSecondColour);
        mark->firstHover = config.markFirstColour;
        mark->secondHover = config.markHoverColour.value_or (reverb::ui::palette::warn);
        mark->opener = [this] (const juce::URL& url) { return opener ? opener (url) : false; };
        addAndMakeVisible (*mark);
    }

    checkButton.setButtonText (appkit::translate ("Check for updates"));
    checkButton.onClick = [this] { runCheck(); };
    addAndMakeVisible (checkButton);

    auto& checkerConfig = owner.getChecker().getConfig();
    autoSwitch.setButtonText (appkit::translate ("Automatically, once a day"));
    if (auto* file = settings())
        autoSwitch.setToggleState (file->getBoolValue (checkerConfig.autoCheckKey, true), juce::dontSendNotification);
    autoSwitch.setColour (juce::ToggleButton::textColourId, greyText);
    autoSwitch.setColour (juce::ToggleButton::tickColourId, config.linkColour);
    autoSwitch.setColour (juce::ToggleButton::tickDisabledColourId, greyText.withAlpha (0.5f));
    autoSwitch.onClick = [this] {
        if (auto* file = settings())
        {
            file->setValue (badge->getChecker().getConfig().autoCheckKey, autoSwitch.getToggleState());
            file->saveIfNeeded();
        }
    };
    addAndMakeVisible (autoSwitch);

    styleLabel (statusLabel, {}, greyText, bodyFont());
    addAndMakeVisible (statusLabel);

    downloadLink.setButtonText (appkit::translate ("Download"));
    // The flag would fit the font to the row's height; the underline belongs to the font itself.
    downloadLink.setFont (bodyFont().withStyle (juce::Font::underlined), false, juce::Justification::centredLeft);
    downloadLink.setColour (juce::HyperlinkButton::textColourId, config.actionColour);
    addChildComponent (downloadLink);

    buildSupport (format);

    closeButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    closeButton.setTooltip (appkit::translate ("Close"));
    closeButton.onClick = [this] {
        if (onClose)
            onClose();
    };
    addChildComponent (closeButton);

    const int width = juce::jmax (560, tableWidth + 48);
    if (config.note.isNotEmpty())
    {
        styleLabel (noteLabel, config.note, noteGrey, bodyFont(), juce::Justification::topLeft);
        juce::AttributedString note;
        note.append (config.note, bodyFont());
        juce::TextLayout noteLayout;
        noteLayout.createLayout (note, static_cast<float> (width - 28));
        noteHeight = static_cast<int> (std::ceil (noteLayout.getHeight() + bodyFont().getHeight())) + 18;
        addAndMakeVisible (noteLabel);
    }

    buildSource();

    if (const auto latest = owner.getChecker().knownLatest(); latest.isNotEmpty())
        showRelease (latest, juce::URL (releasePage));

    for (auto* child : getChildren())
    {
        const bool wired = dynamic_cast<juce::HyperlinkButton*> (child) != nullptr || child == mark.get() ||
                           (child == &supportButton && supportShown);
        if (! wired)
            continue;
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (child))
            tip->setTooltip ({});
        child->addMouseListener (this, false);
    }
    for (auto* link : { &pageLink, &downloadLink, &supportAnchor })
        link->onOpen = [this] (const juce::URL& url) { open (url); };

    startTimerHz (ticksPerSecond);

    const int rows = static_cast<int> (tableRows.size());
    setSize (width, rowHeight * rows + noteHeight + 346 - (supportShown ? 0 : supportRowHeight));
}

VersionBadge::Panel::~Panel()
{
    // The children are members and still exist here. For those that were never wired, removing the
    // listener does nothing.
    stopTimer();
    for (auto* child : getChildren())
        child->removeMouseListener (this);
}

juce::PropertiesFile* VersionBadge::Panel::settings() const
{
    // A panel from makePanel belongs to its caller and may outlive the badge.
    if (badge == nullptr)
        return nullptr;
    const auto& get = badge->getChecker().getConfig().settings;
    return get ? get() : nullptr;
}

void VersionBadge::Panel::open (const juce::URL& url)
{
    if (opener)
        opener (url);
}

void VersionBadge::Panel::buildTable()
{
    const auto current = badge->getChecker().getConfig().currentVersion;
    const auto rows = buildstamp::rowsFor (config, current);
    const auto columns = buildstamp::measure (rows, bodyFont());
    tableWidth = columns.tableWidth;
    buildStamp = buildstamp::copyLines (rows).joinIntoString ("\n");
    // resized needs the column positions each time, so they are kept; they count from the table's
    // inner left edge.
    for (int i = 0; i < buildstamp::columnCount; ++i)
    {
        columnX.push_back (columns.x[static_cast<std::size_t> (i)]);
        columnWidth.push_back (columns.width[static_cast<std::size_t> (i)]);
    }

    const auto core = releaseCore (current.toStdString());
    // The build is a release when the core taken from its version equals the whole version text.
    // showRelease picks its wording by this.
    isRelease = core == withV (current.toStdString());

    for (std::size_t r = 0; r < rows.size(); ++r)
    {
        TableRow row;
        // The order has to match the column numbers of buildstamp::cell and the same array in
        // resized.
        std::unique_ptr<juce::Label>* cells[] = { &row.name, &row.version, &row.tag, &row.hash, &row.time };
        for (int c = 0; c < buildstamp::columnCount; ++c)
        {
            auto label = std::make_unique<juce::Label>();
            // The product's own name, in the first row, stands out; the other names and the
            // versions are grey, and tag, hash and time are dimmer still.
            const auto colour = c == 0 ? (r == 0 ? config.textColour : greyText) : (c == 1 ? greyText : noteGrey);
            styleLabel (*label, buildstamp::cell (rows[r], c), colour, bodyFont());
            // The panel keeps a plain pointer to the label. Moving the unique_ptr, here or when
            // tableRows grows, leaves the label at its address, so that pointer stays valid.
            addAndMakeVisible (*label);
            *cells[c] = std::move (label);
        }
        tableRows.push_back (std::move (row));
    }
}

void VersionBadge::Panel::buildSupport (const juce::String& formatName)
{
    // This flag also decides the panel's height, the wiring of the support button and whether
    // layoutSupport places the row.
    supportShown = config.supportLink.isNotEmpty();
    if (! supportShown)
        return;

    if (config.supportPrompt.isNotEmpty())
    {
        // Only the stock prompt is translated; a prompt set by the owner appears as given.
        const auto prompt =
            config.supportPrompt == "Like the app?" ? appkit::translate ("Like the app?") : config.supportPrompt;
        styleLabel (promptLabel, prompt, greyText, juce::Font (18.0f));
        addAndMakeVisible (promptLabel);
    }

    const auto name = config.product ? fromStd (std::string (config.product->sourceId)) : config.productName;
    supportUrl = makeSupportUrl (config.supportLink, name, formatName);

    supportAnchor.setButtonText (config.supportLabel);
    supportAnchor.setURL (supportUrl);
    // layoutSupport measures the label in this same bold 18 font, as it does the prompt in the
    // plain one; a change here has to be made there as well.
    supportAnchor.setFont (juce::Font (18.0f, juce::Font::bold), false, juce::Justification::centredLeft);
    supportAnchor.setColour (juce::HyperlinkButton::textColourId, config.actionColour);
    addAndMakeVisible (supportAnchor);

    supportButton.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // The icon's click area and the text beside it open the same address.
    supportButton.onClick = [this] { open (supportUrl); };
    addAndMakeVisible (supportButton);
}

void VersionBadge::Panel::buildSource()
{
    const auto& checkerConfig = badge->getChecker().getConfig();
    const auto site = UpdateChecker::serviceHost (checkerConfig.siteUrl);
    const bool service = checkerConfig.productId.isNotEmpty();

    juce::String note, detail;
    // The stock text gives way to one that names the host when a product id is set. A text set by
    // the owner is kept in either case.
    if (service && config.sourceNote == stockSourceNote)
        note = substitute (appkit::translate ("Asks {site} for the latest release."), { { "site", site } });
    else
        note = translateIfDefault (config.sourceNote, stockSourceNote);

    if (service && config.sourceDetail == stockSourceDetail)
        detail = substitute (appkit::translate ("The request goes to {site}, the maker's site, which sees your IP "
                                                "address and this product's name and version. Nothing else is "
                                                "sent, and the versions are compared here on your machine."),
                             { { "site", site } });
    else
        detail = translateIfDefault (config.sourceDetail, stockSourceDetail);

    styleLabel (sourceLabel, note, sourceGrey, bodyFont());
    sourceLabel.setInterceptsMouseClicks (true, false); // for its tooltip
    sourceLabel.setTooltip (detail);
    autoSwitch.setTooltip (detail);
    addAndMakeVisible (sourceLabel);
}

//==============================================================================
void VersionBadge::Panel::runCheck()
{
    // The button stays off until showResult turns it on again, so a second click cannot start
    // another check meanwhile. With the badge gone there is no checker to ask and it stays off.
    checkButton.setEnabled (false);
    if (badge == nullptr)
        return;

    statusLabel.setColour (juce::Label::textColourId, greyText);
    statusLabel.setText (appkit::translate ("Checking for updates"), juce::dontSendNotification);
    downloadLink.setVisible (false);
    statusLabel.setVisible (true);
    resized();

    // The answer may come after the panel has closed; the pointer is null then and the result is
    // dropped.
    juce::Component::SafePointer<Panel> self (this);
    badge->getChecker().check ([self] (UpdateChecker::Result result) {
        if (self != nullptr)
            self->showResult (result);
    });
}

void VersionBadge::Panel::showResult (const UpdateChecker::Result& result)
{
    checkButton.setEnabled (true);
    if (badge != nullptr)
        badge->repaint();

    if (result.ok && result.newer)
    {
        // A result without an address of its own leads to the general release page.
        showRelease (result.version, juce::URL (result.url.isNotEmpty() ? result.url : releasePage));
        return;
    }
    // A failed check does not take back a release found earlier: its link is shown again in place
    // of the offline message.
    if (! result.ok && knownVersion.isNotEmpty())
    {
        showRelease (knownVersion, knownLink);
        return;
    }

    if (result.ok)
    {
        // A good answer with nothing newer forgets the earlier release, so a later failed check
        // reports the failure instead of an outdated offer. knownLink can stay, as it is read only
        // while knownVersion is set.
        knownVersion.clear();
        statusLabel.setColour (juce::Label::textColourId, upToDateGreen);
        statusLabel.setText (appkit::translate ("Up to date"), juce::dontSendNotification);
    }
    else
    {
        statusLabel.setColour (juce::Label::textColourId, offlineGrey);
        statusLabel.setText (appkit::translate ("Could not check (offline?)"), juce::dontSendNotification);
    }
    downloadLink.setVisible (false);
    statusLabel.setVisible (true);
    resized();
}

// A build that is not a plain release does not call a newer release an update.
void VersionBadge::Panel::showRelease (const juce::String& version, const juce::URL& url)
{
    statusLabel.setVisible (false);
    // Version 1.4.0 reads "Update available: v1.4.0, download" in a release build and "Latest
    // release: v1.4.0, download" in others.
    const auto text = substitute (appkit::translate (isRelease ? "Update available: v{version}, download"
                                                               : "Latest release: v{version}, download"),
                                  { { "version", version } });
    // showResult may pass these very members in; assigning them to themselves changes nothing.
    knownVersion = version;
    knownLink = url;

    downloadLink.setButtonText (text);
    downloadLink.setURL (url);
    downloadLink.setTooltip ({});
    downloadLink.setVisible (true);
    resized();
}

void VersionBadge::Panel::copyBuildStamp()
{
    juce::SystemClipboard::copyTextToClipboard (buildStamp);
    copied = true;
    // A second copy during the flash starts the count again.
    copiedTicks = copiedFlashTicks;
    repaint();
}

//==============================================================================
juce::Rectangle<int> VersionBadge::Panel::layoutHeader (juce::Rectangle<int> header)
{
    const int w = getWidth(), h = getHeight();
    // The cross keeps 8 pixels to the edges and shrinks in a tiny panel: a width of 30 leaves it
    // 14, a width below 16 leaves 0.
    const int closeW = juce::jmin (26, juce::jmax (0, w - 16));
    const int closeH = juce::jmin (26, juce::jmax (0, h - 16));
    closeArea = { w - 8 - closeW, 8, closeW, closeH };
    closeButton.setBounds (closeArea);

    if (mark != nullptr)
    {
        const int room = header.getWidth() - closeArea.getWidth();
        int c = 24;
        // The search goes down from the largest size and stops at the first whose width fits
        // beside the cross. If none from 77 to 25 fits, 24 is used even where it is too wide.
        for (int candidate = 77; candidate >= 25; --candidate)
            if (mark->preferredWidth (candidate) <= room)
            {
                c = candidate;
                break;
            }
        const int k = mark->preferredWidth (c);
        // The mark is centred, then pushed left off the cross, but not past the header's left
        // edge. In a header from 14 to 546 with a cross of 26, a width of 300 is centred at 130,
        // while 490 would start at 35 and moves to 30. The bounds then begin 47 further left and
        // are 47 wider, so the right edge stays.
        const int x = juce::jmax (header.getX(), juce::jmin (header.getRight() - closeArea.getWidth() - k,
                                                             header.getX() + header.getWidth() / 2 - k / 2)) -
                      47;
        mark->setBounds (x, header.getCentreY() - c / 2, 47 + k, c);
    }
    return header;
}

void VersionBadge::Panel::resized()
{
    const auto b = getLocalBounds();
    const int left = b.getX() + 14;
    const int cw = juce::jmax (0, b.getWidth() - 28);
    // y is the top of the next row and r the height still free; each step takes from r what it
    // adds to y.
    int y = b.getY() + 12;
    int r = juce::jmax (0, b.getHeight() - 24);

    const int fh = juce::jmin (r, 18);
    // The foot is taken first, so it outlasts the rows in a low panel. At a height of 400, r
    // starts at 376, the foot spans 376 to 394 and, with 6 more held back, the rows run from 12 to
    // 364.
    footArea = { left, b.getY() + 18 + r - fh, cw, fh };
    r -= fh;
    take (r, 6);

    const int headerH = take (r, 72);
    layoutHeader ({ left, y, cw, headerH });
    y += headerH;

    y += take (r, 8);
    // The frame starts 5 above the first row and ends 5 below the last, so three rows give a table
    // 64 high. This area also takes the clicks that copy the stamp.
    const int t0 = y;
    y += take (r, 5);
    rowsTop = y;

    for (auto& row : tableRows)
    {
        const int rh = take (r, rowHeight);
        juce::Label* cells[] = { row.name.get(), row.version.get(), row.tag.get(), row.hash.get(), row.time.get() };
        for (int c = 0; c < buildstamp::columnCount; ++c)
            cells[c]->setBounds (left + 10 + columnX[static_cast<std::size_t> (c)], y,
                                 columnWidth[static_cast<std::size_t> (c)], rh);
        y += rh;
    }
    y += take (r, 5);
    tableArea = { 8, t0, getWidth() - 16, y - t0 };
    y += take (r, 6);

    const int editionH = take (r, 18);
    if (pageLinkText.isNotEmpty())
    {
        // The link takes its text's width plus 10 at the right edge; the edition gets what is
        // left.
        const int lw = juce::jmin (cw, static_cast<int> (bodyFont().getStringWidthFloat (pageLinkText)) + 10);
        pageLink.setBounds (left + cw - lw, y, lw, editionH);
        editionLabel.setBounds (left, y, cw - lw, editionH);
    }
    else
    {
        editionLabel.setBounds (left, y, cw, editionH);
    }
    y += editionH;

    const int formatH = take (r, 18);
    formatLabel.setBounds (left, y, cw, formatH);
    y += formatH;

    y += take (r, 8);
    const int checkH = take (r, 26);
    // At an inner width of 532 the button gets 220, the gap 14 and the switch 298. At 200 the
    // button takes everything and the switch has no width.
    const int bw = juce::jmin (cw, 220);
    const int g = juce::jmin (cw - bw, 14);
    checkButton.setBounds (left, y, bw, checkH);
    autoSwitch.setBounds (left + bw + g, y, cw - bw - g, checkH);
    y += checkH;

    y += take (r, 2);
    const int sourceH = take (r, 18);
    sourceLabel.setBounds (left, y, cw, sourceH);
    y += sourceH;

    y += take (r, 2);
    const int statusH = take (r, 20);
    // Only the visible one of the two is placed. The other keeps its old bounds until a later call
    // finds it visible.
    juce::Component& status = downloadLink.isVisible() ? static_cast<juce::Component&> (downloadLink) : statusLabel;
    status.setBounds (left, y, cw, statusH);
    y += statusH;

    layoutSupport ({ left, y, cw, r });
}

void VersionBadge::Panel::layoutSupport (juce::Rectangle<int> space)
{
    int p = space.getHeight();
    int bottom = space.getBottom();
    // A child that was never added is not visible, so this tells whether there is a note. The
    // space fills from the bottom up: the note first, the support row above it.
    if (noteLabel.isVisible())
    {
        const int n = juce::jmin (p, noteHeight);
        // The top 18 of the note's share stay empty as a gap: a share of 61 gives a label 43 high.
        noteLabel.setBounds (space.getX(), bottom - n + 18, space.getWidth(), juce::jmax (0, n - 18));
        p -= n;
        bottom -= n;
    }

    // Cleared first, so that without a support row paint finds an empty icon area and draws no
    // paw.
    supportArea = {};
    supportIcon = {};
    if (! supportShown)
        return;

    const int s = juce::jmin (p, supportRowHeight);
    supportArea = { space.getX(), bottom - s, space.getWidth(), s };

    int x = supportArea.getX();
    int remaining = supportArea.getWidth();
    if (promptLabel.isVisible())
    {
        const int a = juce::jmin (
            remaining, static_cast<int> (juce::Font (18.0f).getStringWidthFloat (promptLabel.getText())) + 16);
        promptLabel.setBounds (x, supportArea.getY(), a, s);
        x += a;
        remaining -= a;
    }

    const int rw = juce::jmin (remaining, 102);
    // The icon keeps its size and sits in the middle of its share, at full size 34 from the left
    // and 19 from the top. With a prompt text 100 wide the share starts at 14 + 116 = 130, the
    // icon at 164 and the link at 248.
    supportIcon = { x + (rw - 34) / 2, supportArea.getY() + (s - 34) / 2, 34, 34 };
    supportButton.setBounds (x, supportArea.getY(), rw, s);
    const int anchorW = juce::jmin (
        juce::jmax (0, remaining - rw - 16),
        static_cast<int> (juce::Font (18.0f, juce::Font::bold).getStringWidthFloat (config.supportLabel)) + 10);
    supportAnchor.setBounds (x + rw + 16, supportArea.getY(), anchorW, s);
}

//==============================================================================
void VersionBadge::Panel::paint (juce::Graphics& g)
{
    if (ownBackground)
    {
        // Drawn one pixel inside the bounds so that the rounded outline is not cut off at the
        // edge.
        const auto frame = getLocalBounds().toFloat().reduced (1.0f);
        g.setColour (config.backgroundColour);
        g.fillRoundedRectangle (frame, 8.0f);
        g.setColour (config.frameColour.withAlpha (0.35f));
        g.drawRoundedRectangle (frame, 8.0f, 1.0f);
    }

    if (mark == nullptr)
    {
        // Without a product record: the maker's icon, credit and site.
        const auto header = juce::Rectangle<int> (14, 12, getWidth() - 28, 72).toFloat();
        if (config.makerIconDrawer)
            config.makerIconDrawer (g, header.getX() + 28.0f, header.getCentreY(), 44.0f);
        g.setColour (config.textColour);
        g.setFont (reverb::ui::displayFont (20.0f));
        g.drawText (config.credit, header.withTrimmedLeft (64.0f).withTrimmedBottom (30.0f),
                    juce::Justification::bottomLeft, true);
        g.setFont (bodyFont());
        g.setColour (greyText);
        g.drawText (config.siteLink, header.withTrimmedLeft (64.0f).withTrimmedTop (44.0f),
                    juce::Justification::topLeft, true);
    }

    if (closeButton.isVisible())
    {
        // The close button paints nothing itself, so the cross is drawn here, from 30 % to 70 % of
        // its area: 7.8 to 18.2 in a square of 26.
        const auto c = closeArea.toFloat();
        const float w = c.getWidth();
        g.setColour (config.textColour.withAlpha (closeButton.isOver() ? 1.0f : 0.55f));
        g.drawLine (c.getX() + 0.3f * w, c.getY() + 0.3f * w, c.getX() + 0.7f * w, c.getBottom() - 0.3f * w, 1.6f);
        g.drawLine (c.getX() + 0.3f * w, c.getBottom() - 0.3f * w, c.getX() + 0.7f * w, c.getY() + 0.3f * w, 1.6f);
    }

    const auto table = tableArea.toFloat();
    g.setColour (juce::Colour (0x38000000));
    g.fillRoundedRectangle (table, 5.0f);
    g.setColour (config.frameColour.withAlpha (0.16f));
    // Lines go between rows only: three rows give two, 18 and 36 below rowsTop. The labels are
    // children and are painted over all this.
    for (int i = 1; i < static_cast<int> (tableRows.size()); ++i)
    {
        const auto y = static_cast<float> (rowsTop + rowHeight * i);
        g.drawLine (table.getX() + 6.0f, y, table.getRight() - 6.0f, y, 1.0f);
    }
    g.setColour (config.frameColour.withAlpha (0.28f));
    g.drawRoundedRectangle (table, 5.0f, 1.0f);

    if (! supportIcon.isEmpty())
        paintSupportIcon (g);

    if (copied)
    {
        g.setColour (config.actionColour);
        g.setFont (bodyFont());
        g.drawText (appkit::translate ("copied"),
                    tableArea.withTrimmedLeft (10)
                        .withTrimmedTop (4)
                        .withWidth (juce::jmax (0, tableArea.getWidth() - 20))
                        .withHeight (juce::jmax (0, tableArea.getHeight() - 8)),
                    juce::Justification::bottomRight, false);
    }

    if (hoverText.isNotEmpty())
    {
        g.setColour (config.textColour.withAlpha (0.62f));
        g.setFont (bodyFont());
        g.drawText (hoverText, footArea, juce::Justification::centredLeft, true);
    }
}

// A paw in a 40 × 40 design box, with a glow that pulses and brightens under the mouse.
void VersionBadge::Panel::paintSupportIcon (juce::Graphics& g) const
{
    // The sine swings the level between 0 and 1, and the mouse adds 0.45 up to the cap of 1: a
    // mid-swing 0.5 becomes 0.95.
    const float level = juce::jmin (1.0f, 0.5f * std::sin (phase) + 0.5f + (supportButton.isOver() ? 0.45f : 0.0f));
    const auto icon = supportIcon.toFloat();
    const float a = icon.getHeight();

    g.setColour (config.actionColour.withAlpha (0.1f * level + 0.06f));
    // At an icon size of 34 the outer glow is 34 + 2 × 18.7 = 71.4 across, which just fits the 72
    // of the support row. A larger one would leave the area that the timer repaints.
    g.fillEllipse (icon.expanded (0.55f * a));
    g.setColour (config.actionColour.withAlpha (0.14f * level + 0.1f));
    g.fillEllipse (icon.expanded (0.22f * a));

    const float k = a / 40.0f;
    // The middle of the box, (20, 20), goes to the origin first, so that scaling by 34 / 40 = 0.85
    // keeps it in place, and then to the icon's centre.
    const auto toIcon = juce::AffineTransform::translation (-20.0f, -20.0f)
                            .scaled (k)
                            .translated (icon.getCentreX(), icon.getCentreY());
    const auto toe = [&] (float cx, float cy, float w, float h, float angle) {
        juce::Path p;
        p.addEllipse (cx - w / 2.0f, cy - h / 2.0f, w, h);
        // The turn is about the ellipse's own centre in box units, so it has to come before the
        // move to the icon.
        p.applyTransform (juce::AffineTransform::rotation (angle, cx, cy).followedBy (toIcon));
        g.fillPath (p);
    };
    g.setColour (pulsed (config.actionColour, level));
    // The pad comes first, then the toes in pairs mirrored about x = 20, such as 9 and 31, with
    // opposite angles.
    toe (20.0f, 26.0f, 19.0f, 14.0f, 0.0f);
    toe (9.0f, 15.0f, 6.6f, 9.4f, -0.55f);
    toe (31.0f, 15.0f, 6.6f, 9.4f, 0.55f);
    toe (15.6f, 9.6f, 6.6f, 9.4f, -0.18f);
    toe (24.4f, 9.6f, 6.6f, 9.4f, 0.18f);
}

void VersionBadge::Panel::timerCallback()
{
    // The count rests at 0 between copies, so the flag is cleared and the panel repainted just
    // once per flash.
    if (copiedTicks > 0 && --copiedTicks == 0)
    {
        copied = false;
        repaint();
    }

    phase += phaseStep;
    // Taking off a full turn leaves the sine unbroken and keeps the phase small. One pulse lasts
    // about 45 ticks, a little under 2 s.
    if (phase > juce::MathConstants<float>::twoPi)
        phase -= juce::MathConstants<float>::twoPi;

    if (supportAnchor.isVisible())
    {
        supportAnchor.setColour (juce::HyperlinkButton::textColourId,
                                 pulsed (config.actionColour, 0.5f * std::sin (phase) + 0.5f));
        // The icon is drawn by the panel, not by a child, so its area has to be repainted for the
        // pulse to show.
        repaint (supportArea);
    }
}

//==============================================================================
void VersionBadge::Panel::mouseDown (const juce::MouseEvent& e)
{
    // Presses on the wired children arrive here as well, with positions relative to the child, so
    // the source is checked before the position.
    if (e.eventComponent != this || ! tableArea.contains (e.getPosition()))
        return;

    if (! e.mods.isPopupMenu())
    {
        copyBuildStamp();
        return;
    }

    juce::PopupMenu menu;
    menu.addItem (1, appkit::translate ("Copy build stamp"));
    juce::Component::SafePointer<Panel> self (this);
    // The menu returns at once and its answer comes later, when the panel may be gone. A dismissed
    // menu answers 0.
    menu.showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (juce::Rectangle<int> (1, 1) + e.getScreenPosition()),
        [self] (int chosen) {
            if (chosen == 1 && self != nullptr)
                self->copyBuildStamp();
        });
}

void VersionBadge::Panel::mouseEnter (const juce::MouseEvent& e)
{
    auto* source = e.eventComponent;
    if (source == this)
        return;

    juce::String text;
    if (auto* link = dynamic_cast<juce::HyperlinkButton*> (source))
        text = link->getURL().toString (true);
    else if (mark != nullptr && source == mark.get())
        text = mark->link;
    else if (source == &supportButton)
        text = supportUrl.toString (true);
    setHover (source, text);
}

void VersionBadge::Panel::mouseExit (const juce::MouseEvent& e)
{
    // If the mouse has already entered another wired child, the late exit from the old one must
    // not clear the new text.
    if (e.eventComponent == hoverSource && hoverSource != nullptr)
        setHover (nullptr, {});
}

void VersionBadge::Panel::setHover (juce::Component* source, const juce::String& text)
{
    // The source is kept even when the text is the same: between the support icon and its link the
    // address does not change, but the later exit has to match the new source.
    hoverSource = source;
    if (text == hoverText)
        return;
    hoverText = text;
    repaint (footArea);
}

} // namespace quorvane::appkit
