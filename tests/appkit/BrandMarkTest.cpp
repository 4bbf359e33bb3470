/*
 * Checks the two-line brand mark, the logo drawing beneath it and the look of the menus. The
 * mark's tests set its measured widths, form and hover flag directly, ask layout() for the
 * geometry and compare that with numbers or with pixels of a snapshot. The logo's tests first pin
 * down the structure of the SVG files, then the fill colours of the parsed drawable, and then the
 * recoloured copies, so a changed artwork file shows up in the first of them. Drawables are
 * compared by address where caching is meant.
 */
#include "DesktopSupport.h"

#include "appkit/ColourRules.h"
#include "appkit/Typefaces.h"
#include "appkit/chrome/BrandMark.h"
#include "appkit/chrome/Logo.h"
#include "appkit/chrome/MenuLook.h"

#include "LookData.h"

#include <map>

using namespace quorvane::appkit;
using namespace quorvane::appkit::chrome;
using namespace tarnwick::test;

namespace
{
// The rest of the record, the product page included, stays that of testProduct, which is why the
// link can be compared with it.
ProductRecord product (std::string_view maker, std::string_view name)
{
    ProductRecord r = testProduct;
    r.makerName = maker;
    r.productName = name;
    return r;
}

// Every shape's fill colour in a drawable, counted.
void countFills (const juce::Component& node, std::map<juce::uint32, int>& counts)
{
    // Gradient and image fills are left out, but the children are visited in either case. Counts
    // add up across calls, so a map that is used again must be cleared first.
    if (auto* shape = dynamic_cast<const juce::DrawableShape*> (&node))
        if (shape->getFill().isColour())
            ++counts[shape->getFill().colour.getARGB()];
    for (auto* child : node.getChildren())
        countFills (*child, counts);
}

// Gives null when the text does not parse, so callers assert on the result before they use it.
std::unique_ptr<juce::XmlElement> svg (const char* data, int size)
{
    return juce::parseXML (juce::String::fromUTF8 (data, size));
}

class BrandMarkTest : public DesktopTest
{};
} // namespace

TEST_F (BrandMarkTest, NamesTakeTheTypographicApostrophe)
{
    // The bytes E2 80 99 are the UTF-8 form of U+2019. The names go in with the plain ASCII
    // apostrophe, and the link must come out unchanged.
    BrandMark mark (product ("Tarn'wick", "Re'verb"));
    EXPECT_EQ (mark.firstLine, juce::String::fromUTF8 ("Tarn\xE2\x80\x99wick"));
    EXPECT_EQ (mark.secondLine, juce::String::fromUTF8 ("Re\xE2\x80\x99verb"));
    EXPECT_EQ (mark.link, juce::String (testProduct.productPage.data()));
}

TEST_F (BrandMarkTest, SecondLineScalesToTheFirstLinesWidth)
{
    BrandMark mark (testProduct);
    mark.compact = 1;
    // Fixed widths replace the measured ones, so the ratio is exactly 200 / 100 = 2 whatever font
    // is in use.
    mark.firstWidth = 200.0f;
    mark.secondWidth = 100.0f;

    // The limit equals the ratio, so the second line may grow until both lines are equally wide.
    mark.maxSecondScale = 2.0f;
    auto l = mark.layout (50.0f);
    ASSERT_TRUE (l.valid);
    EXPECT_EQ (l.scaleCase, 0);
    EXPECT_FLOAT_EQ (l.h2, 2.0f * l.h1);
    EXPECT_FLOAT_EQ (l.w1, l.w2);

    // The limit now lies below the ratio of 2. The second line stops at 1.6 times the height,
    // about 160 wide against 200.
    mark.maxSecondScale = 1.6f;
    l = mark.layout (50.0f);
    ASSERT_TRUE (l.valid);
    EXPECT_EQ (l.scaleCase, 2);
    EXPECT_FLOAT_EQ (l.h2, 1.6f * l.h1);
    EXPECT_LT (l.w2, l.w1);

    // The ratio is 80 / 100 = 0.8, but the second line is not shrunk below 0.9 of the first, so it
    // stays the wider one, 90 against 80.
    mark.firstWidth = 80.0f; // a product name wider than the maker's
    l = mark.layout (50.0f);
    EXPECT_EQ (l.scaleCase, 1);
    EXPECT_FLOAT_EQ (l.h2, 0.9f * l.h1);
}

TEST_F (BrandMarkTest, LayoutPlacesLogoAndTextAndFitsTheSquare)
{
    BrandMark mark (testProduct);
    mark.inset = 5.0f;
    for (int form : { 0, 1 })
    {
        SCOPED_TRACE (form);
        mark.compact = form;
        const auto l = mark.layout (50.0f);
        ASSERT_TRUE (l.valid);
        // 39 is what 50 leaves after two insets of 5 and one more pixel. The same sum gives 0 for
        // the height of 11 used at the end of the test.
        EXPECT_EQ (l.logo, juce::Rectangle<float> (5.0f, 5.0f, 39.0f, 39.0f));
        // The gap after the logo is 10 in the compact form and 18 in the full one, so the text
        // starts at 54 or at 62.
        EXPECT_FLOAT_EQ (l.textX, form == 1 ? 5.0f + 39.0f + 10.0f : 5.0f + 39.0f + 18.0f);
        if (form == 0)
        {
            EXPECT_FLOAT_EQ (l.icon.getX(), l.textX + juce::jmax (l.w1, l.w2) + 18.0f);
        }
        // The block stays within the square's height.
        EXPECT_GE (l.b1 - mark.firstAscent * l.h1 / 100.0f, -0.01f);
        // b1 and b2 are baselines counted from the top of the logo square. Ascent and descent are
        // measured at a font height of 100, hence the scaling by h / 100; 0.01 allows for
        // rounding.
        EXPECT_LE (l.b2 + mark.secondDescent * l.h2 / 100.0f, 39.01f);
    }

    mark.compact = 1;
    const auto l = mark.layout (50.0f);
    // 49 is the logo's 39 plus the gap of 10. The full form below has a square and a gap of 18 on
    // both sides of the text, 2 * 57 = 114. It reuses the widths of this compact layout, so the
    // text must be equally wide in both forms.
    EXPECT_EQ (mark.preferredWidth (50), static_cast<int> (std::ceil (49.0f + juce::jmax (l.w1, l.w2) + 2.0f)));
    mark.compact = 0;
    EXPECT_EQ (mark.preferredWidth (50),
               static_cast<int> (std::ceil (2.0f * (39.0f + 18.0f) + juce::jmax (l.w1, l.w2) + 2.0f)));

    // Too small a height: nothing to lay out, nothing painted.
    EXPECT_FALSE (mark.layout (11.0f).valid);
    // With no square and no text, the two gaps of 18 remain, as compact is still 0 here.
    EXPECT_EQ (mark.preferredWidth (11), 36);
}

// Letters taller than the reference texts (accents over capitals, a
// descender under a capital) must not make the layout give up.
TEST_F (BrandMarkTest, TallNamesStillLayOutAndPaint)
{
    BrandMark mark (product ("\xC3\x85NGSTR\xC3\x96M", "\xC3\x87\xC3\x89g"));
    mark.compact = 1;
    // Makes sure that the accented capitals really rise above the plain capital height in the font
    // used; otherwise the rest would prove nothing.
    ASSERT_GT (mark.firstAscent / 100.0f, mark.capHeight);

    const auto l = mark.layout (50.0f);
    ASSERT_TRUE (l.valid);
    EXPECT_GE (l.b1 - mark.firstAscent * l.h1 / 100.0f, -0.01f);
    EXPECT_LE (l.b2 + mark.secondDescent * l.h2 / 100.0f, 39.01f);

    mark.setSize (mark.preferredWidth (50) + 47, 50);
    const auto image = mark.createComponentSnapshot (mark.getLocalBounds(), true, 1.0f);
    // Counting starts at textX, so the logo cannot stand in for missing text, and faint edge
    // pixels do not count.
    int ink = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = static_cast<int> (l.textX); x < image.getWidth(); ++x)
            ink += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (ink, 50);
}

TEST_F (BrandMarkTest, ClickInsideOpensTheProductPage)
{
    TestWindow window (400, 80);
    BrandMark mark (testProduct);
    mark.setBounds (0, 0, 300, 50);
    window.addAndMakeVisible (mark);
    std::vector<juce::String> opened;
    // Records the address instead of starting a browser.
    mark.opener = [&] (const juce::URL& url) {
        opened.push_back (url.toString (true));
        return true;
    };

    PeerMouse mouse (window);
    // The point lies inside the mark's 300 by 50 area. The later drag ends at (350, 70), outside
    // it on both axes, so the count must still be the 1 from this click.
    mouse.click ({ 100.0f, 25.0f });
    EXPECT_EQ (opened, std::vector<juce::String> { juce::String (testProduct.productPage.data()) });
    EXPECT_TRUE (mark.hovered);

    // A press that leaves the mark before the release opens nothing.
    mouse.dragTo ({ 100.0f, 25.0f }, { 350.0f, 70.0f });
    EXPECT_EQ (opened.size(), 1u);
    window.removeChildComponent (&mark);
}

TEST_F (BrandMarkTest, HoverBrightensALineWithoutItsOwnHoverColour)
{
    BrandMark mark (testProduct);
    // The second line gets a hover colour that differs from its normal one, while the first gets
    // none and must fall back to brightening.
    mark.setLineColours (juce::Colour (0xFF9778FF), juce::Colour (0xFF806040));
    mark.secondHover = juce::Colour (0xFFFF0000);
    mark.compact = 1;
    mark.setSize (300, 50);
    mark.hovered = true;
    const auto l = mark.layout (50.0f);
    const auto image = mark.createComponentSnapshot (mark.getLocalBounds(), true, 1.0f);

    // The brightest pixel of each line's band.
    const auto strongest = [&] (float top, float bottom) {
        // Starts fully transparent. The pixel with the highest alpha wins, since the soft edges of
        // letters carry less than the full colour.
        juce::Colour best;
        for (int y = juce::roundToInt (top); y < juce::roundToInt (bottom); ++y)
            for (int x = static_cast<int> (l.textX); x < 300; ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);
        return best;
    };
    // The baselines count from the top of the logo square, so 5 is added to get into the image.
    // One pixel is cut off at each end to keep the neighbouring line out of the band.
    const auto first = strongest (5.0f + l.b1 - mark.firstAscent * l.h1 / 100.0f + 1.0f, 5.0f + l.b1 - 1.0f);
    const auto second = strongest (5.0f + l.b2 - mark.secondAscent * l.h2 / 100.0f + 1.0f, 5.0f + l.b2 - 1.0f);
    EXPECT_EQ (first.withAlpha (1.0f), reverb::ui::brightened (juce::Colour (0xFF9778FF), 0.3));
    EXPECT_EQ (second.withAlpha (1.0f), juce::Colour (0xFFFF0000));
}

TEST (Logo, ArtworkHasTheStructureTheRecolouringRelies)
{
    const auto maker = svg (LookData::MakerLogo_svg, LookData::MakerLogo_svgSize);
    ASSERT_NE (maker, nullptr);
    EXPECT_EQ (maker->getStringAttribute ("id"), "tarnwick-logo");
    EXPECT_EQ (maker->getStringAttribute ("viewBox"), "0 0 850 865");
    ASSERT_NE (maker->getFirstChildElement(), nullptr);
    EXPECT_TRUE (maker->getFirstChildElement()->hasTagName ("style")); // the parser wants it first

    std::map<juce::String, int> classes;
    int paths = 0;
    for (auto* e : maker->getChildWithTagNameIterator ("path"))
    {
        ++paths;
        // A path without the attribute is counted under the empty string.
        ++classes[e->getStringAttribute ("class")];
        EXPECT_FALSE (e->getStringAttribute ("class").containsChar (' ')); // one class per element
    }
    // The four counts below add up to 34, so 5 paths have some other class. Together with the 9
    // unclassed ones they are the 14 black shapes that the drawable's test expects.
    EXPECT_EQ (paths, 39);
    EXPECT_EQ (classes["w"], 11);
    EXPECT_EQ (classes["m"], 10);
    EXPECT_EQ (classes["d"], 4);
    EXPECT_EQ (classes[""], 9);

    const auto reverb = svg (LookData::ProductLogo_svg, LookData::ProductLogo_svgSize);
    ASSERT_NE (reverb, nullptr);
    EXPECT_EQ (reverb->getStringAttribute ("viewBox"), "150 140 730 745");
    juce::StringArray fills;
    for (auto* e : reverb->getChildIterator())
        fills.add (e->getTagName() + " " + e->getStringAttribute ("fill"));
    // Sorted, so that the order of the shapes in the file does not matter.
    fills.sort (false);
    EXPECT_EQ (fills.joinIntoString (","), "circle #FF8A3D,path #2A2345,path #433770,path #6652AC,path #9778FF,"
                                           "path #B9A6FF");
}

TEST (Logo, ParsedOnceWithItsGreysAndBlacks)
{
    juce::ScopedJuceInitialiser_GUI framework;
    const auto* logo = logoDrawable();
    ASSERT_NE (logo, nullptr);
    EXPECT_EQ (logoDrawable(), logo);

    std::map<juce::uint32, int> fills;
    countFills (*logo, fills);
    EXPECT_EQ (fills[0xFFFFFFFF], 11);
    EXPECT_EQ (fills[0xFF999999], 10);
    EXPECT_EQ (fills[0xFF444444], 4);
    EXPECT_EQ (fills[0xFF000000], 14); // unclassed and unknown classes: the default black
}

TEST (Logo, RecolouringIsOnePassByTheOriginalFill)
{
    juce::ScopedJuceInitialiser_GUI framework;
    // A colour equal to the logo's mid grey: replacing colour after colour
    // would turn the new greys darker again.
    const auto* grey = logoFor (juce::Colour (0xFF999999));
    ASSERT_NE (grey, nullptr);
    std::map<juce::uint32, int> fills;
    countFills (*grey, fills);
    // Replacing colour after colour would have caught the 11 former whites along with the 10 mid
    // greys, giving 21 shapes of the darker tone and none of this one.
    EXPECT_EQ (fills[0xFF999999], 11);
    EXPECT_EQ (fills[0xFF7A7A7A], 10); // 0x99 × 0.8
    EXPECT_EQ (fills[0xFF454545], 4);  // 0x99 × 0.45
    EXPECT_EQ (fills[0xFF000000], 14);

    // The alpha of 0x80 is kept and the channels alone are scaled: 0xAC * 0.8 = 137.6, rounded to
    // 0x8A. Asking for a second colour also shows, in the comparison further down, that the first
    // one stays cached.
    const auto* lilac = logoFor (juce::Colour (0x80AC93FF));
    fills.clear();
    countFills (*lilac, fills);
    EXPECT_EQ (fills[0x80AC93FF], 11);
    EXPECT_EQ (fills[0x808A76CC], 10);

    // Cached per colour; white is the logo itself and fills nothing.
    EXPECT_EQ (logoFor (juce::Colour (0xFF999999)), grey);
    EXPECT_EQ (logoFor (juce::Colours::white), logoDrawable());
}

TEST (Logo, DrawsCentredInItsRectangle)
{
    juce::ScopedJuceInitialiser_GUI framework;
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        // The context ends with this block, before the pixels are read.
        juce::Graphics g (image);
        // At a scale of 0.5 the logo takes the middle 50 by 50 of its square, from 25 to 75 on
        // both axes.
        drawLogo (g, { 0.0f, 0.0f, 100.0f, 100.0f }, 0.5f, juce::Colours::white);
        // The view box is 730 by 745, so the scale is 100 / 745. The dot at (455, 512) lands at
        // 305 * 0.134 = 41 plus 1 for centring the narrower side, and at 372 * 0.134 = 50, which
        // is pixel (142, 50).
        drawProductLogo (g, { 100.0f, 0.0f, 100.0f, 100.0f }, 1.0f);
    }
    EXPECT_EQ (image.getPixelAt (10, 50).getAlpha(), 0); // outside the scaled square
    int logoInk = 0;
    for (int y = 25; y < 75; ++y)
        for (int x = 25; x < 75; ++x)
            logoInk += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_GT (logoInk, 500);
    // The product logo's source dot: (455, 512) of its view box, scaled into the square.
    EXPECT_EQ (image.getPixelAt (142, 50), juce::Colour (0xFFFF8A3D));
}

TEST (MenuLook, ColoursAndFontsComeFromTheTheme)
{
    juce::ScopedJuceInitialiser_GUI framework;
    ChromeTheme theme;
    theme.typeface = reverb::ui::displayTypeface();
    theme.kerning = 0.06f;
    MenuLook look (theme);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), reverb::ui::brightened (theme.background, 0.25));
    EXPECT_EQ (look.findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0x599778FF));
    EXPECT_EQ (look.findColour (juce::PopupMenu::headerTextColourId), theme.textDim);
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 14.0f);
    EXPECT_FLOAT_EQ (look.fontAt (12.0f).getExtraKerningFactor(), 0.06f);
    // Compared by address: the font must carry the theme's own typeface object. A theme without
    // one, as below, falls back to the default font's typeface.
    EXPECT_EQ (look.fontAt (12.0f).getTypefacePtr().get(), theme.typeface.get());

    MenuLook plain (ChromeTheme {});
    EXPECT_EQ (plain.fontAt (12.0f).getTypefacePtr().get(), juce::Font (12.0f).getTypefacePtr().get());
}
