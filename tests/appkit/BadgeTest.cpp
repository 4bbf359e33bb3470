#include "BadgeTestSupport.h"

#include "appkit/BuildStamp.h"
#include "appkit/SupportLink.h"

#include <cstdlib>
#include <ctime>

using namespace quorvane::appkit;
using namespace tarnwick::test;

namespace
{
// The build time is shown in local time: the tests pick the zone.
void setZone (const char* tz)
{
    // The last argument overwrites a TZ that is already in the environment; with 0 the machine's
    // own zone would win.
    setenv ("TZ", tz, 1);
    // Setting the variable is not enough: tzset makes the C library read TZ again, which
    // localtime_r is not required to do by itself. Both calls act on the whole process, not just
    // the running test.
    tzset();
}

// SetUp runs once before the first test, so expected texts that end in "(UTC)" hold on a machine
// in another zone.
struct UtcZone : testing::Environment
{
    void SetUp() override { setZone ("UTC"); }
};
// The initialiser registers the environment before the tests are run. GoogleTest takes ownership
// of the object, so it must not be deleted here.
const auto* const utc = testing::AddGlobalTestEnvironment (new UtcZone);

using Panel = VersionBadge::Panel;

// Every translated text a panel shows, for one language.
struct PanelTexts
{
    juce::String check, automatic, close, source, prompt, copied;
};

// The initialisers must keep the order of the PanelTexts members: all are strings, so a swapped
// pair would still compile. "copied" is looked up by key and not read from the panel, so the
// language has to be set before this call as well as before the panel is made.
PanelTexts textsOf (Panel& p)
{
    return { p.checkButton.getButtonText(), p.autoSwitch.getButtonText(), p.closeButton.getTooltip(),
             p.sourceLabel.getText(),       p.promptLabel.getText(),      quorvane::appkit::translate ("copied") };
}
} // namespace

//==============================================================================
TEST (BuildStamp, DescriptionsGiveVersionTagAndHash)
{
    // Inputs have the form of git describe: tag, commits since the tag, then "g" and the short
    // hash. In "v0.1.4-3-gabc1234-dirty (local)" the 3 ends up in no field, the hash keeps its
    // "g", and the two marks become "local+dirty", with local first although it stands last in the
    // input. A part that is absent gives an empty string.
    const struct
    {
        const char* text;
        const char* version;
        const char* tag;
        const char* hash;
    } cases[] = {
        { "v0.1.4-3-gabc1234-dirty (local)", "v0.1.4", "local+dirty", "gabc1234" },
        { "v0.1.4-3-gabc1234-dirty", "v0.1.4", "dirty", "gabc1234" },
        { "  v0.1.4 (local)  ", "v0.1.4", "local", "" },
        { "v0.1.4", "v0.1.4", "", "" },
        { "-gabc1234", "", "", "" }, // a "-g" at the very start
        { "v1.0", "v1.0", "", "" },
        // The commit is the last "-g" with hex digits, not the first "-g".
        { "v1.0-gamma-2-gdeadbee", "v1.0", "", "gdeadbee" },
        { "v1.0-gold-2-g0f3A9", "v1.0", "", "g0f3A9" },
        { "v1.0-gxyz", "v1.0", "", "" },
        { "v1.0-g", "v1.0", "", "" },
        { "v1.0-3-gabc12-rc-gbeef", "v1.0", "", "gbeef" },
        { "", "", "", "" },
    };
    for (const auto& c : cases)
    {
        // The checks below are the same lines for each case; the trace tells which input failed.
        SCOPED_TRACE (c.text);
        const auto d = VersionBadge::parseDescription (c.text);
        EXPECT_EQ (d.version, c.version);
        EXPECT_EQ (d.tag, c.tag);
        EXPECT_EQ (d.hash, c.hash);
        // A description carries no time; that field is filled from a separate build stamp when the
        // rows are made.
        EXPECT_TRUE (d.time.isEmpty());
    }
}

TEST (BuildStamp, BuildTimeInLocalTime)
{
    // A stamp is the UTC time written as the digits of year, month, day, hour, minute and second,
    // too large for 32 bits. POSIX zone strings count westwards, so "XXX-5:45" lies east of
    // Greenwich: 23:00 on 31 December plus 5:45 gives 04:45 on 1 January. Seconds are dropped from
    // the text. A stamp that is no real time comes back as its plain digits: 2100 is no leap year,
    // so its 29 February stays a number, while that of 2000 is formatted.
    const struct
    {
        const char* zone;
        std::int64_t stamp;
        const char* shown;
    } cases[] = {
        { "UTC", 20261206141030, "2026-12-06 14:10 (UTC)" },
        { "XXX-1", 20261206141030, "2026-12-06 15:10 (UTC+1)" },
        { "XXX+3:30", 20261206141030, "2026-12-06 10:40 (UTC-3:30)" },
        { "XXX-5:45", 20261231230000, "2027-01-01 04:45 (UTC+5:45)" },
        { "UTC", 20261306141030, "20261306141030" }, // month 13
        { "UTC", 20250229000000, "20250229000000" }, // no such day
        { "UTC", 20240229235959, "2024-02-29 23:59 (UTC)" },
        { "UTC", 21000229000000, "21000229000000" },
        { "UTC", 20000229000000, "2000-02-29 00:00 (UTC)" },
        { "UTC", 20261206246030, "20261206246030" },
        { "UTC", 0, "0" },
        { "UTC", -5, "-5" },
        { "UTC", 9999999999999, "9999999999999" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.zone) + " " + juce::String (c.stamp));
        // The zone has to be in place before the conversion, which reads it from the process.
        setZone (c.zone);
        EXPECT_EQ (VersionBadge::buildTimeText (c.stamp), c.shown);
    }
    // Later tests expect build times in UTC, and the last zone set would otherwise stay in force
    // for them.
    setZone ("UTC");
}

TEST (BuildStamp, FormatLineLeavesEmptyPartsOut)
{
    const auto dot = juce::String::fromUTF8 (" \xC2\xB7 ");
    // The first two notes share one part and are joined by a space, while the third is a part of
    // its own. A separator stands only between parts that have text, so "x86" alone gives one dot
    // and three empty notes give none.
    const struct
    {
        const char *n1, *n2, *n3, *expected;
    } cases[] = {
        { "", "", "", "VST3" },
        { "64-bit", "", "", "VST3 \xC2\xB7 64-bit" },
        { "", "x86", "", "VST3 \xC2\xB7 x86" },
        { "64-bit", "x86", "", "VST3 \xC2\xB7 64-bit x86" },
        { "", "", "Linux", "VST3 \xC2\xB7 Linux" },
        { "64-bit", "x86", "Linux", "VST3 \xC2\xB7 64-bit x86 \xC2\xB7 Linux" },
    };
    for (const auto& c : cases)
    {
        VersionBadge::Config config;
        config.formatNote1 = c.n1;
        config.formatNote2 = c.n2;
        config.formatNote3 = c.n3;
        // The expected texts hold the middle dot as two UTF-8 bytes, so they need fromUTF8; the
        // plain String constructor is meant for ASCII.
        EXPECT_EQ (VersionBadge::formatLine ("VST3", config), juce::String::fromUTF8 (c.expected));
    }
    EXPECT_FALSE (dot.isEmpty());
}

TEST (BuildStamp, RowsOfTheEditorsConfig)
{
    auto config = editorConfig();
    config.productName = "Reverb";
    const auto rows = buildstamp::rowsFor (config, "v0.1.4");
    // An assertion and not an expectation, because the lines below index into the rows.
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0].name, "Reverb");
    EXPECT_EQ (rows[0].shown.version, "v0.1.4");
    EXPECT_EQ (rows[0].shown.hash, "g1ba3b18");
    EXPECT_EQ (rows[0].shown.time, "2026-12-06 14:10 (UTC)");
    EXPECT_EQ (rows[1].name, "quorvane-core");
    EXPECT_EQ (rows[1].shown.tag, "local");
    EXPECT_EQ (rows[1].shown.hash, "f224b04");

    // Each column is as wide as its longest text plus two spaces. "quorvane-core" has 13
    // characters, so versions start at 15; "v0.1.4" moves the tags to 23, "local" moves the hashes
    // to 30 and "g1ba3b18" moves the times to 40. A row without a version still keeps that column
    // blank, and no spaces follow a row's last text.
    const auto lines = buildstamp::copyLines (rows);
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "Reverb         v0.1.4         g1ba3b18  2026-12-06 14:10 (UTC)");
    EXPECT_EQ (lines[1], "quorvane-core          local  f224b04");
    // The columns line up in a fixed-width font.
    EXPECT_EQ (lines[0].indexOf ("g1ba3b18"), lines[1].indexOf ("f224b04"));
}

TEST (BuildStamp, ColumnsWithoutTextTakeNoRoom)
{
    VersionBadge::Config config;
    config.productName = "Reverb";
    config.coreVersion = "v2.0.1-4-g77aa";
    config.coreLabel = "core   ";
    const auto rows = buildstamp::rowsFor (config, "v0.1.4");
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[1].name, "core");
    EXPECT_EQ (rows[1].shown.version, "v2.0.1");
    EXPECT_EQ (rows[1].shown.hash, "g77aa");

    // With no tag in either row that column vanishes together with its gap: names end at 6,
    // versions start at 8, hashes at 16 and times at 23. The "0" is the time text of a build stamp
    // that was left unset.
    const auto lines = buildstamp::copyLines (rows);
    EXPECT_EQ (lines[0], "Reverb  v0.1.4         0");
    EXPECT_EQ (lines[1], "core    v2.0.1  g77aa");

    // The same layout in pixels, with the columns in the order name, version, tag, hash, time. The
    // gap of 14 follows a column only if it has a width, and none follows the last, so the table's
    // width ends exactly at the time text.
    const auto columns = buildstamp::measure (rows, juce::Font (13.0f));
    EXPECT_EQ (columns.width[2], 0);        // no tag in any row
    EXPECT_EQ (columns.x[3], columns.x[2]); // the hash column takes the tag's place
    EXPECT_EQ (columns.x[2], columns.x[1] + columns.width[1] + 14);
    EXPECT_EQ (columns.tableWidth, columns.x[4] + columns.width[4]);
}

TEST (SupportLink, SlugsAndQueryKeys)
{
    // Letters become lower case; spaces, other signs and non-ASCII letters are dropped. Runs of
    // hyphens shrink to one and those at the ends go: "--Re--verb--" gives "re-verb", and "---"
    // leaves nothing.
    const struct
    {
        const char *name, *slug;
    } slugs[] = {
        { "reverb", "reverb" },
        { "Tarnwick Reverb", "tarnwickreverb" },
        { "--Re--verb--", "re-verb" },
        { "Re-verb-", "re-verb" },
        { "R\xC3\xA9verb", "rverb" },
        { "", "" },
        { "---", "" },
    };
    for (const auto& s : slugs)
        EXPECT_EQ (slugOf (juce::String::fromUTF8 (s.name)), s.slug) << s.name;

    EXPECT_EQ (makeSupportUrl ("https://tarnwick.com/feed-the-tarnwick", "reverb", "VST3").toString (true),
               "https://tarnwick.com/feed-the-tarnwick?from=reverb&platform=linux&format=vst3");
    // A key whose slug is empty is left out altogether, so no "from=" without a value appears. The
    // format passes through the same slug rule, which turns "C.L.A.P!" into "clap".
    EXPECT_EQ (makeSupportUrl ("https://tarnwick.com/feed", "", "").toString (true),
               "https://tarnwick.com/feed?platform=linux");
    EXPECT_EQ (makeSupportUrl ("https://tarnwick.com/feed", "--", "C.L.A.P!").toString (true),
               "https://tarnwick.com/feed?platform=linux&format=clap");
}

//==============================================================================
TEST_F (BadgeTest, BadgeTooltipPerLanguage)
{
    makeBadge();
    EXPECT_EQ (badge->getTooltip(), "Reverb v0.1.4 (VST3). Click for updates");
    // The badge is made anew under the second language, so each tooltip belongs to a badge created
    // in the language being checked.
    badge.reset();
    languageOverride() = "de";
    makeBadge();
    EXPECT_EQ (badge->getTooltip(), juce::String::fromUTF8 ("Reverb v0.1.4 (VST3). Klicken f\xC3\xBCr Updates"));
}

TEST_F (BadgeTest, PanelTextsPerLanguage)
{
    makeBadge();
    // The panel is a temporary that is gone after this statement; PanelTexts holds its strings by
    // value, so they can still be compared further down.
    const auto english = textsOf (*badge->makePanel());
    EXPECT_EQ (english.check, "Check for updates");
    EXPECT_EQ (english.automatic, "Automatically, once a day");
    EXPECT_EQ (english.close, "Close");
    EXPECT_EQ (english.source, "Asks tarnwick.com for the latest release.");
    EXPECT_EQ (english.prompt, "Like the app?");

    // The badge stays the one made in English. A new panel is enough to get the German texts, so
    // the language is read when the panel is made.
    languageOverride() = "de";
    const auto german = textsOf (*badge->makePanel());
    EXPECT_EQ (german.check, "Nach Updates suchen");
    EXPECT_EQ (german.automatic, "Automatisch, einmal am Tag");
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // escape before it.
    EXPECT_EQ (german.close, juce::String::fromUTF8 ("Schlie\xC3\x9F"
                                                     "en"));
    EXPECT_EQ (german.source, "Fragt tarnwick.com nach der neuesten Version.");
    EXPECT_EQ (german.prompt, juce::String::fromUTF8 ("Gef\xC3\xA4llt Ihnen die App?"));
    EXPECT_EQ (german.copied, "kopiert");

    // Every language of the table fills every text and its placeholders.
    for (const auto& row : translationTable())
    {
        languageOverride() = row.code;
        SCOPED_TRACE (row.code);
        auto panel = badge->makePanel();
        const auto t = textsOf (*panel);
        for (const auto& text : { t.check, t.automatic, t.close, t.source, t.prompt })
        {
            EXPECT_TRUE (text.isNotEmpty());
            // A brace left in the text means that a placeholder was not replaced.
            EXPECT_FALSE (text.containsChar ('{'));
        }
        EXPECT_TRUE (t.source.contains ("tarnwick.com"));
        EXPECT_TRUE (panel->sourceLabel.getTooltip().contains ("tarnwick.com"));
        // The English row would be compared with itself and fail. The other rows must differ,
        // which catches a language that falls back to English.
        if (juce::String (row.code) != "en")
        {
            EXPECT_NE (t.check, english.check);
        }
    }
}

TEST_F (BadgeTest, LinksCarryTheirQueries)
{
    makeBadge();
    auto panel = badge->makePanel();
    // The argument true includes the query in the text; without it a lost parameter would go
    // unnoticed.
    EXPECT_EQ (panel->getSupportUrl().toString (true),
               "https://tarnwick.com/feed-the-tarnwick?from=reverb&platform=linux&format=vst3");
    EXPECT_EQ (panel->supportAnchor.getURL().toString (true), panel->getSupportUrl().toString (true));
    EXPECT_EQ (panel->supportAnchor.getButtonText(), "Feed the Tarnwick");

    // The product page is shown without its query; the link keeps it.
    EXPECT_EQ (panel->pageLink.getButtonText(), reverbPage);
    EXPECT_EQ (panel->pageLink.getURL().toString (true), reverbPage + "?utm_source=reverb&utm_medium=plugin");
    ASSERT_NE (panel->mark, nullptr);
    EXPECT_EQ (panel->mark->link, reverbPage);

    // No tooltips on the links: the foot shows their addresses.
    EXPECT_TRUE (panel->pageLink.getTooltip().isEmpty());
    EXPECT_TRUE (panel->supportAnchor.getTooltip().isEmpty());
}

TEST_F (BadgeTest, BuildStampIsTheTableEditionFormatAndPage)
{
    makeBadge();
    auto panel = badge->makePanel();
    // The stamp is the lines of the table, then edition, format and page, each on its own line and
    // with no line break at the end.
    EXPECT_EQ (panel->getBuildStamp(), "Reverb         v0.1.4         g1ba3b18  2026-12-06 14:10 (UTC)\n"
                                       "quorvane-core          local  f224b04\n"
                                       "Freeware\n"
                                       "VST3\n" +
                                           reverbPage);
    EXPECT_EQ (panel->tableRows.size(), 2u);
    EXPECT_TRUE (panel->isReleaseBuild());
    EXPECT_EQ (panel->getWidth(), 560);
    // Each table row adds 18 pixels to a fixed 346, so two rows give 382.
    EXPECT_EQ (panel->getHeight(), 18 * 2 + 346);
}

TEST_F (BadgeTest, AClickOnTheTableCopiesTheBuildStamp)
{
    TestWindow window (900, 600);
    makeBadge();
    badge->showAbout (window);
    auto* panel = badge->currentPanel();
    ASSERT_NE (panel, nullptr);
    // A known text is put on the clipboard first, so a stamp left there by something else cannot
    // make the check pass.
    juce::SystemClipboard::copyTextToClipboard ("before");

    PeerMouse mouse (window);
    const auto table = panel->getTableArea();
    mouse.click (mouse.at (*panel, table.getCentre().toFloat()));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), panel->getBuildStamp());
    EXPECT_TRUE (panel->isCopiedShown());

    // The flash goes after about 1.1 s.
    pumpUntil ([panel] { return ! panel->isCopiedShown(); }, 3000);
    EXPECT_FALSE (panel->isCopiedShown());

    // Below the table nothing is copied.
    juce::SystemClipboard::copyTextToClipboard ("after");
    mouse.click (mouse.at (*panel, { 30.0f, static_cast<float> (table.getBottom() + 60) }));
    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard(), "after");
}

TEST_F (BadgeTest, EveryLinkOpensThroughTheOpener)
{
    TestWindow window (900, 600);
    makeBadge();
    badge->showAbout (window);
    auto* panel = badge->currentPanel();
    ASSERT_NE (panel, nullptr);
    juce::StringArray opened;
    // The replacement records the address in place of opening a browser, and returns true to
    // report success.
    panel->opener = [&] (const juce::URL& url) {
        opened.add (url.toString (true));
        return true;
    };
    // The download link is hidden until a release is known, and a hidden component receives no
    // click, so this has to come before the loop.
    panel->showRelease ("0.2.0", juce::URL ("https://tarnwick.com/download/reverb-0.2.0"));

    PeerMouse mouse (window);
    // The list mixes component types, so each pointer is cast to the common base to let the
    // compiler deduce one element type. The support text and the support icon lead to the same
    // address, which is why it is expected twice below.
    for (juce::Component* c :
         { static_cast<juce::Component*> (&panel->pageLink), static_cast<juce::Component*> (&panel->downloadLink),
           static_cast<juce::Component*> (&panel->supportAnchor), static_cast<juce::Component*> (&panel->supportButton),
           static_cast<juce::Component*> (panel->mark.get()) })
        mouse.click (mouse.centreOf (*c));

    juce::StringArray expected;
    expected.add (reverbPage + "?utm_source=reverb&utm_medium=plugin");
    expected.add ("https://tarnwick.com/download/reverb-0.2.0");
    expected.add (panel->getSupportUrl().toString (true));
    expected.add (panel->getSupportUrl().toString (true));
    expected.add (reverbPage);
    // Comparing the joined texts checks number and order at once and shows both lists in full on a
    // failure.
    EXPECT_EQ (opened.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST_F (BadgeTest, CheckResultsBecomeTheStatusLine)
{
    makeBadge();
    auto panel = badge->makePanel();
    panel->setSize (panel->getWidth(), panel->getHeight());

    service.answer ("0.1.4");
    // The check runs in the background. Until its result is delivered the button stays disabled,
    // and the waits below use the button as their sign that the check is over. The service's
    // answer has to be set before the check starts.
    panel->runCheck();
    EXPECT_FALSE (panel->checkButton.isEnabled());
    EXPECT_EQ (panel->statusLabel.getText(), "Checking for updates");
    pumpUntil ([&] { return panel->checkButton.isEnabled(); }, 5000);
    // The service names 0.1.4, the version that is running; an equal version counts as no update.
    EXPECT_EQ (panel->statusLabel.getText(), "Up to date");
    EXPECT_EQ (panel->statusLabel.findColour (juce::Label::textColourId), juce::Colour (0xFF7BE29A));

    service.goOffline();
    panel->runCheck();
    pumpUntil ([&] { return panel->checkButton.isEnabled(); }, 5000);
    EXPECT_EQ (panel->statusLabel.getText(), "Could not check (offline?)");
    EXPECT_FALSE (panel->downloadLink.isVisible());

    service.answer ("0.2.0");
    panel->runCheck();
    pumpUntil ([&] { return panel->checkButton.isEnabled(); }, 5000);
    // A newer release puts the link in the place of the status line, so just one of the two is
    // visible. The answer was given as a bare version, and the link then leads to the product
    // page.
    EXPECT_TRUE (panel->downloadLink.isVisible());
    EXPECT_FALSE (panel->statusLabel.isVisible());
    EXPECT_EQ (panel->downloadLink.getButtonText(), "Update available: v0.2.0, download");
    EXPECT_EQ (panel->downloadLink.getURL().toString (true), reverbPage);

    // Offline again: the release found before stays.
    service.goOffline();
    panel->runCheck();
    pumpUntil ([&] { return panel->checkButton.isEnabled(); }, 5000);
    EXPECT_TRUE (panel->downloadLink.isVisible());
    EXPECT_EQ (panel->downloadLink.getButtonText(), "Update available: v0.2.0, download");
}

namespace
{
// The rows of a picture in which ink (at least a quarter covered) runs without a gap
// over at least the given width.
int rowsWithALineOf (const juce::Image& image, int width)
{
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        int run = 0, longest = 0;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            run = image.getPixelAt (x, y).getAlpha() > 64 ? run + 1 : 0;
            longest = std::max (longest, run);
        }
        rows += longest >= width ? 1 : 0;
    }
    return rows;
}
} // namespace

// The download link is the body text, underlined: the same 13 px as the
// status line it stands in for, whatever the height of its row.
TEST_F (BadgeTest, TheDownloadLinkIsTheBodyFontUnderlined)
{
    makeBadge();
    auto panel = badge->makePanel();
    panel->showRelease ("0.2.0", juce::URL (reverbPage));
    auto& link = panel->downloadLink;
    ASSERT_TRUE (link.isVisible());
    ASSERT_GT (link.getHeight(), 13) << "a row taller than the font";

    const auto seen = link.createComponentSnapshot (link.getLocalBounds());
    juce::Image expected (juce::Image::ARGB, seen.getWidth(), seen.getHeight(), true);
    {
        juce::Graphics g (expected);
        g.setColour (juce::Colour (0xFFFF8A3D));
        g.setFont (juce::Font (13.0f, juce::Font::underlined));
        g.drawText (link.getButtonText(), link.getLocalBounds().reduced (1, 0), juce::Justification::centredLeft,
                    true);
    }

    const int textWidth = (int)juce::Font (13.0f).getStringWidthFloat (link.getButtonText());
    EXPECT_GE (rowsWithALineOf (seen, textWidth * 9 / 10), 1) << "an underline under the whole text";
    int differing = 0;
    for (int y = 0; y < seen.getHeight(); ++y)
        for (int x = 0; x < seen.getWidth(); ++x)
            differing += seen.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (differing, 0) << "pixels that differ from the text in the 13 px body font, underlined";
}

TEST_F (BadgeTest, ABuildThatIsNoReleaseCallsItTheLatestRelease)
{
    // Three commits after v0.1.4 make this a build that is no release. The checker is replaced
    // before the badge is made, so that the badge works with this version.
    makeChecker ("v0.1.4-3-gabc1234");
    makeBadge();
    auto panel = badge->makePanel();
    EXPECT_FALSE (panel->isReleaseBuild());
    panel->showRelease ("0.2.0", juce::URL (reverbPage));
    EXPECT_EQ (panel->downloadLink.getButtonText(), "Latest release: v0.2.0, download");

    languageOverride() = "de";
    // The link's text is composed at each call, so the same panel changes language without being
    // rebuilt.
    panel->showRelease ("0.2.0", juce::URL (reverbPage));
    EXPECT_EQ (panel->downloadLink.getButtonText(), "Neueste Version: v0.2.0, herunterladen");
}

TEST_F (BadgeTest, AStoredNewerReleaseIsShownOnlyInItsStrictForm)
{
    // The stored text must be a bare version: a "v" in front, a leading zero, a trailing space or
    // anything after the number rules it out. "0.1.4" has the right form but is the running
    // version, so it is not newer.
    const struct
    {
        const char* stored;
        bool shown;
    } cases[] = {
        { "0.2.0", true },   { "v0.2.0", false },          { "0.02.0", false },
        { "0.2.0 ", false }, { "0.2.0\";touch x", false }, { "0.1.4", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        settings.get().setValue ("updateLastSeenLatest", c.stored);
        EXPECT_EQ (checker->isNewerKnown(), c.shown);
        makeBadge();
        auto panel = badge->makePanel();
        EXPECT_EQ (panel->downloadLink.isVisible(), c.shown);
        if (c.shown)
        {
            EXPECT_EQ (panel->downloadLink.getButtonText(), "Update available: v0.2.0, download");
            EXPECT_EQ (panel->downloadLink.getURL().toString (true), reverbPage);
        }
    }
}

TEST_F (BadgeTest, TheAutomaticSwitchReadsAndStoresItsKey)
{
    makeBadge();
    EXPECT_TRUE (badge->makePanel()->autoSwitch.getToggleState()); // default on

    settings.get().setValue ("updateAutoCheck", false);
    auto panel = badge->makePanel();
    EXPECT_FALSE (panel->autoSwitch.getToggleState());
    // triggerClick only posts the click, so the loop has to run before the switch has stored its
    // value.
    panel->autoSwitch.triggerClick();
    pumpFor (20);
    // The fallback given here is false, so a true can come only from a stored value.
    EXPECT_TRUE (settings.get().getBoolValue ("updateAutoCheck", false));
    settings.open();
    EXPECT_TRUE (settings.get().getBoolValue ("updateAutoCheck", false)); // saved
}

TEST_F (BadgeTest, OverlayClosesAfterTheEventThatAskedForIt)
{
    TestWindow window (900, 600);
    makeBadge();
    PeerMouse mouse (window);

    // Escape.
    badge->showAbout (window);
    ASSERT_NE (badge->currentOverlay(), nullptr);
    // The key is reported as used, yet the overlay still exists right after the call. Deleting it
    // inside its own handler would leave that handler running in a destroyed object, so it goes
    // later, from the message loop.
    EXPECT_TRUE (badge->currentOverlay()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_NE (badge->currentOverlay(), nullptr);
    pumpUntil ([&] { return badge->currentOverlay() == nullptr; }, 1000);
    EXPECT_EQ (badge->currentOverlay(), nullptr);
    EXPECT_EQ (window.getNumChildComponents(), 0);

    // A click beside the panel.
    badge->showAbout (window);
    EXPECT_FALSE (badge->currentOverlay()->keyPressed (juce::KeyPress ('a')));
    // In this window of 900 by 600 the panel of 560 by 382 starts at (170, 109), so this point is
    // on the overlay but outside the panel.
    mouse.click ({ 10.0f, 10.0f });
    EXPECT_NE (badge->currentOverlay(), nullptr);
    pumpUntil ([&] { return badge->currentOverlay() == nullptr; }, 1000);
    EXPECT_EQ (badge->currentOverlay(), nullptr);

    // The close cross; a click inside the panel elsewhere keeps it.
    badge->showAbout (window);
    auto* panel = badge->currentPanel();
    mouse.click (mouse.at (*panel, { 30.0f, static_cast<float> (panel->getHeight() - 40) }));
    pumpFor (50);
    // The test stops here if the panel has gone, because the pointer is used again below.
    ASSERT_EQ (badge->currentPanel(), panel);
    EXPECT_TRUE (panel->closeButton.isVisible());
    mouse.click (mouse.centreOf (panel->closeButton));
    pumpUntil ([&] { return badge->currentOverlay() == nullptr; }, 1000);
    EXPECT_EQ (badge->currentOverlay(), nullptr);

    // A second showing replaces the first.
    badge->showAbout (window);
    auto* first = badge->currentOverlay();
    badge->showAbout (window);
    EXPECT_NE (badge->currentOverlay(), first);
    EXPECT_EQ (window.getNumChildComponents(), 1);
}

// The overlay is the host's child: it must cover the host's own area, not
// the host's place in its parent.
TEST_F (BadgeTest, OverlayCoversTheHostAsItMovesAndResizes)
{
    TestWindow window (1000, 700);
    juce::Component host;
    // The host is placed away from the window's corner on purpose: an overlay that took the host's
    // bounds in its parent would start at (100, 50) and not at (0, 0).
    host.setBounds (100, 50, 800, 560);
    window.addAndMakeVisible (host);
    makeBadge();
    badge->showAbout (host);
    auto* overlay = badge->currentOverlay();
    auto* panel = badge->currentPanel();

    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 800, 560));
    // With a panel of 560 by 382 this is (120, 89); after the resize below it becomes (170, 119).
    EXPECT_EQ (panel->getPosition(), juce::Point<int> ((800 - panel->getWidth()) / 2, (560 - panel->getHeight()) / 2));

    host.setBounds (140, 70, 900, 620);
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 900, 620));
    EXPECT_EQ (panel->getPosition(), juce::Point<int> ((900 - panel->getWidth()) / 2, (620 - panel->getHeight()) / 2));

    // A move without a resize must leave the overlay alone, since its position is relative to the
    // host.
    host.setTopLeftPosition (10, 10);
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 900, 620));

    // The host is local to this test while the badge belongs to the fixture and lives longer, so
    // the overlay is taken away while its host still exists.
    badge->closeAbout();
    window.removeChildComponent (&host);
}

TEST_F (BadgeTest, WithoutSupportLinkThePanelIsLowerAndHasNoSupportRow)
{
    // Neither a product nor a site: the default support page has no site to be on.
    auto siteless = editorConfig();
    siteless.product.reset();
    makeBadge (siteless);
    // The support row accounts for 72 pixels, which leaves 310 for a panel with two table rows.
    EXPECT_EQ (badge->makePanel()->getHeight(), 18 * 2 + 346 - 72);

    auto config = editorConfig();
    // Here the product and its site are still there; emptying the link itself is enough to drop
    // the row.
    config.supportLink = {};
    makeBadge (config);
    auto panel = badge->makePanel();
    EXPECT_EQ (panel->getHeight(), 18 * 2 + 346 - 72);
    EXPECT_FALSE (panel->supportAnchor.isVisible());
    EXPECT_FALSE (panel->supportButton.isVisible());
    EXPECT_TRUE (panel->getSupportIcon().isEmpty());
}

TEST_F (BadgeTest, TheFootShowsTheAddressUnderTheMouse)
{
    TestWindow window (900, 600);
    makeBadge();
    badge->showAbout (window);
    auto* panel = badge->currentPanel();
    panel->showRelease ("0.2.0", juce::URL ("https://tarnwick.com/download/0.2.0?x=1"));

    PeerMouse mouse (window);
    mouse.move (mouse.centreOf (panel->downloadLink));
    EXPECT_EQ (panel->getHoverText(), "https://tarnwick.com/download/0.2.0?x=1");
    mouse.move (mouse.centreOf (panel->supportButton));
    EXPECT_EQ (panel->getHoverText(), panel->getSupportUrl().toString (true));
    // The table is no link, so moving onto it must clear the address left by the support button.
    mouse.move (mouse.at (*panel, { 30.0f, static_cast<float> (panel->getTableArea().getY() + 6) }));
    EXPECT_TRUE (panel->getHoverText().isEmpty());
}

TEST_F (BadgeTest, APanelWithoutProductDrawsItsOwnHeader)
{
    auto config = editorConfig();
    config.product.reset();
    config.productName = "Reverb";
    // The site stands in for the missing product: with it the default support page can be formed
    // again, so this panel has a support address.
    config.siteLink = "https://tarnwick.com";
    bool iconDrawn = false;
    config.makerIconDrawer = [&] (juce::Graphics&, float, float, float) { iconDrawn = true; };
    makeBadge (config);
    auto panel = badge->makePanel();
    EXPECT_EQ (panel->mark, nullptr);
    EXPECT_EQ (panel->getSupportUrl().toString (true),
               "https://tarnwick.com/feed-the-tarnwick?from=reverb&platform=linux&format=vst3");
    // Taking a snapshot paints the panel at once, without a window on screen, so the drawer has
    // been called by the time the flag is checked.
    panel->createComponentSnapshot (panel->getLocalBounds());
    EXPECT_TRUE (iconDrawn);
}
