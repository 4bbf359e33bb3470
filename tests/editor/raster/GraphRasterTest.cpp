// The graph's own pixel code: coverage of pixels by areas under straight
// edges, fills along polylines, the sparse layer of the settings and the
// byte blends, each against a plain reference (a numeric integral, the
// framework's own blend or drawing).

#include "editor/raster/ColumnRaster.h"
#include "editor/raster/ColumnSpans.h"
#include "editor/raster/RgbSpans.h"
#include "editor/raster/SpanRaster.h"
#include "editor/raster/SparseLayer.h"
#include "support/PixelCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using namespace reverb::ui;

// The share of the pixel row [row, row + 1] x [0, 1] below the edge, by sampling.
double sampledCover (double row, double y0, double y1)
{
    constexpr int n = 400;
    int inside = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            const double x = (i + 0.5) / n, y = row + (j + 0.5) / n;
            inside += y > y0 + (y1 - y0) * x ? 1 : 0;
        }
    return (double)inside / (n * n);
}

juce::Image grey (int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    image.clear (image.getBounds(), juce::Colour (0xFF404040));
    return image;
}

using testing_support::channelDistance;
using testing_support::pixelsApart;
using testing_support::worstDistance;
} // namespace

TEST (GraphRaster, CoverageOfARowIsTheAreaBelowTheEdge)
{
    struct Case
    {
        float row, y0, y1;
    };
    // Level, gentle, steep, rising and falling edges; rows above, through
    // and below them; edges that only touch the row.
    const Case cases[] = { { 10, 10.5f, 10.5f }, { 10, 10.2f, 10.9f }, { 10, 9.5f, 10.5f }, { 10, 4.0f, 30.0f },
                           { 12, 30.0f, 4.0f },  { 10, 11.0f, 11.0f }, { 10, 9.0f, 10.0f }, { 10, 2.0f, 3.0f },
                           { 10, 40.0f, 50.0f }, { 10, 9.7f, 12.3f },  { 11, 9.7f, 12.3f }, { 10, 10.0f, 10.001f } };
    for (const auto& c : cases)
        EXPECT_NEAR (ColumnRaster::coverBelow (c.row, c.y0, c.y1), sampledCover (c.row, c.y0, c.y1), 0.01)
            << c.row << " " << c.y0 << " " << c.y1;
}

TEST (GraphRaster, FillsCoverWhatTheirLinesEnclose)
{
    // A band 10 pixels high with a steep and a level stretch, in opaque white
    // over black: each column holds as much white as the band's height there.
    juce::Image image (juce::Image::RGB, 40, 60, true, juce::SoftwareImageType());
    const std::vector<float> xs { 0.0f, 10.0f, 12.5f, 40.0f };
    const std::vector<float> upper { 20.0f, 20.0f, 35.3f, 35.3f };
    std::vector<float> lower;
    for (float y : upper)
        lower.push_back (y + 10.0f);
    ColumnRaster::RowColours white;
    ColumnRaster::shade (white, 60, [] (float) { return juce::Colours::white; });
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        ColumnRaster (pixels, image.getBounds()).fillBetween (xs.data(), upper.data(), lower.data(), 4, white);
    }
    for (int x : { 2, 11, 30 })
    {
        double sum = 0.0;
        for (int y = 0; y < 60; ++y)
            sum += image.getPixelAt (x, y).getRed() / 255.0;
        EXPECT_NEAR (sum, 10.0, 0.1) << x;
    }
    EXPECT_EQ (image.getPixelAt (30, 40).getRed(), 255); // inside the level stretch
    EXPECT_EQ (image.getPixelAt (30, 30).getRed(), 0);   // above it
    EXPECT_EQ (image.getPixelAt (30, 50).getRed(), 0);   // below it
}

TEST (GraphRaster, TwoWashesComposeLikeTwoFillsOneAfterTheOther)
{
    // Under two crossing lines down to a bottom: the composed colour where
    // both cover a pixel must equal blending a, then b.
    const std::vector<float> xs { 0.0f, 20.0f, 40.0f };
    const std::vector<float> a { 10.0f, 30.0f, 12.0f }, b { 25.0f, 8.5f, 20.0f };
    const auto colourA = juce::Colour (0x40FF8000), colourB = juce::Colour (0x8000C0FF);
    ColumnRaster::RowColours ra, rb, both;
    ColumnRaster::shade (ra, 60, [&] (float) { return colourA; });
    ColumnRaster::shade (rb, 60, [&] (float) { return colourB; });
    ColumnRaster::shade (both, 60, [&] (float) { return colourA.overlaidWith (colourB); });

    auto together = grey (40, 60), apart = grey (40, 60);
    {
        juce::Image::BitmapData pixels (together, juce::Image::BitmapData::readWrite);
        ColumnRaster (pixels, together.getBounds())
            .fillUnderBoth (xs.data(), a.data(), b.data(), 50.5f, 3, ra, rb, both);
    }
    {
        // The same areas one by one, as regions between each line and the bottom.
        juce::Image::BitmapData pixels (apart, juce::Image::BitmapData::readWrite);
        const std::vector<float> bottom (3, 50.5f);
        ColumnRaster (pixels, apart.getBounds()).fillBetween (xs.data(), a.data(), bottom.data(), 3, ra);
        ColumnRaster (pixels, apart.getBounds()).fillBetween (xs.data(), b.data(), bottom.data(), 3, rb);
    }
    EXPECT_LE (worstDistance (together, apart), 2);
    // Far below both lines, both colours; above both, the grey untouched.
    EXPECT_LE (channelDistance (together.getPixelAt (20, 45), apart.getPixelAt (20, 45)), 2);
    EXPECT_NE (together.getPixelAt (20, 45), juce::Colour (0xFF404040));
    EXPECT_EQ (together.getPixelAt (5, 2), juce::Colour (0xFF404040));
}

TEST (GraphRaster, AStrokeIsAsWideAsAskedAtAnySlope)
{
    // Lines of 1.3 pixels through the middle of an image at slopes 0, 1 and
    // 4: summed down a column, the ink is the thickness over the cosine of
    // the line's angle.
    for (float rise : { 0.0f, 1.0f, 4.0f })
    {
        juce::Image image (juce::Image::RGB, 80, 80, true, juce::SoftwareImageType());
        const std::vector<float> xs { 0.0f, 80.0f };
        const std::vector<float> ys { 40.0f - 40.0f * rise, 40.0f + 40.0f * rise };
        ColumnRaster::RowColours white;
        ColumnRaster::shade (white, 80, [] (float) { return juce::Colours::white; });
        {
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
            ColumnRaster (pixels, image.getBounds()).stroke (xs.data(), ys.data(), 2, 1.3f, white);
        }
        double ink = 0.0;
        for (int y = 0; y < 80; ++y)
            ink += image.getPixelAt (40, y).getRed() / 255.0;
        EXPECT_NEAR (ink, 1.3 * std::sqrt (1.0 + rise * rise), 0.05) << rise;
    }
}

TEST (GraphRaster, ByteBlendsMatchTheFrameworksPixelBlend)
{
    const juce::PixelARGB sources[] = { juce::Colour (0x00000000).getPixelARGB(),
                                        juce::Colour (0xFFFFFFFF).getPixelARGB(),
                                        juce::Colour (0x80FF2010).getPixelARGB(),
                                        juce::Colour (0x1A9778FF).getPixelARGB(),
                                        juce::Colour (0xFE01FE80).getPixelARGB() };
    for (const auto& source : sources)
    {
        // 50 pixels: more than one of blendSolid's vector chunks and a tail.
        std::vector<juce::PixelRGB> expected (50), solid (50), bytes (50);
        for (int i = 0; i < 50; ++i)
        {
            expected[(size_t)i].setARGB (255, (juce::uint8) (i * 5), (juce::uint8) (255 - i * 3),
                                         (juce::uint8) (i * 2));
            solid[(size_t)i] = bytes[(size_t)i] = expected[(size_t)i];
            expected[(size_t)i].blend (source);
        }
        rgb::blendSolid (reinterpret_cast<juce::uint8*> (solid.data()), 50, source);
        std::vector<juce::uint8> colour (150), alpha (150, source.getAlpha());
        for (int i = 0; i < 50; ++i)
            rgb::pixelBytes (source, colour.data() + 3 * i);
        rgb::blendBytes (reinterpret_cast<juce::uint8*> (bytes.data()), colour.data(), alpha.data(), 150);
        for (int i = 0; i < 50; ++i)
        {
            const auto& e = expected[(size_t)i];
            for (const auto* got : { &solid[(size_t)i], &bytes[(size_t)i] })
            {
                EXPECT_EQ (got->getRed(), e.getRed()) << i;
                EXPECT_EQ (got->getGreen(), e.getGreen()) << i;
                EXPECT_EQ (got->getBlue(), e.getBlue()) << i;
            }
        }
    }
}

TEST (GraphRaster, TheSparseLayerComposesLikeDrawingItOver)
{
    // Translucent shapes with gaps wider and narrower than the runs join,
    // composed over a picture, against the framework drawing the layer.
    SparseLayer layer;
    const juce::Rectangle<int> size (0, 0, 120, 40);
    {
        juce::Graphics g (layer.begin (size));
        g.setColour (juce::Colour (0x60FF8A3D));
        g.fillEllipse (5.0f, 5.0f, 30.0f, 30.0f);
        g.setColour (juce::Colour (0xC05EC8FF));
        g.drawLine (40.0f, 2.0f, 118.0f, 37.0f, 1.3f);
        g.fillRect (60, 10, 3, 3);
        g.fillRect (66, 10, 3, 3);  // 3 pixels apart: one run
        g.fillRect (100, 10, 3, 3); // far apart: runs of their own
    }
    layer.finish();
    EXPECT_GT (layer.runCount(), 0u);

    auto composed = grey (120, 40), drawn = grey (120, 40);
    {
        juce::Image::BitmapData pixels (composed, juce::Image::BitmapData::readWrite);
        layer.composeOnto (pixels, size);
    }
    {
        // The same layer drawn by the framework, from a second painting.
        SparseLayer again;
        juce::Image& image = again.begin (size);
        {
            juce::Graphics g (image);
            g.setColour (juce::Colour (0x60FF8A3D));
            g.fillEllipse (5.0f, 5.0f, 30.0f, 30.0f);
            g.setColour (juce::Colour (0xC05EC8FF));
            g.drawLine (40.0f, 2.0f, 118.0f, 37.0f, 1.3f);
            g.fillRect (60, 10, 3, 3);
            g.fillRect (66, 10, 3, 3);
            g.fillRect (100, 10, 3, 3);
        }
        juce::Graphics g (drawn);
        g.drawImageAt (image, 0, 0);
    }
    EXPECT_LE (worstDistance (composed, drawn), 1);

    // Within an area only that area changes.
    auto part = grey (120, 40);
    {
        juce::Image::BitmapData pixels (part, juce::Image::BitmapData::readWrite);
        layer.composeOnto (pixels, { 0, 0, 60, 40 });
    }
    EXPECT_EQ (part.getPixelAt (20, 20), composed.getPixelAt (20, 20));
    EXPECT_EQ (part.getPixelAt (101, 11), juce::Colour (0xFF404040));
}

TEST (GraphRaster, SpansOfColumnsGetTheLayersAsTheWholePictureDoes)
{
    // The spectra's six lines over a picture with a grain of its own: the
    // column spans (every layer of a column in one pass) against the same
    // layers drawn one after another over the whole picture, and spans in
    // overlapping parts against one span over everything.
    struct Case
    {
        const char* what;
        std::vector<float> ys[6]; // input peak and average, wet peak and average, band top and bottom
        float bottom;
    };
    const std::vector<float> xs { 0.0f, 5.5f, 9.0f, 9.6f, 17.0f, 26.25f, 31.0f, 40.0f, 48.0f };
    const Case cases[] = {
        { "strokes over both washes, the lines crossing",
          { { 12, 8, 30, 14, 20, 9, 25, 6, 18 },
            { 14, 10, 31, 16, 22, 11, 27, 8, 20 },
            { 20, 26, 9, 18, 11, 30, 7, 22, 16 },
            { 22, 27, 11, 19, 13, 31, 9, 23, 18 },
            { 17, 22, 7, 15, 8, 27, 4, 19, 12 },
            { 27, 32, 15, 23, 18, 35, 14, 27, 24 } },
          37.0f },
        { "the bottom through a row, lines below it",
          { { 30, 34, 38, 41, 33, 29, 36, 39, 31 },
            { 31, 35.5f, 39, 42, 34, 30, 37, 40, 32 },
            { 28, 36, 37.2f, 33, 40, 35, 30, 38, 34 },
            { 29, 37, 38, 34, 41, 36, 31, 39, 35 },
            { 25, 33, 34, 30, 37, 32, 27, 35, 31 },
            { 33, 41, 42, 38, 45, 40, 35, 43, 39 } },
          36.4f },
        { "the band's edges crossing, steep and level pieces",
          { { 5, 5, 5, 35, 2, 20, 20.3f, 10, 10 },
            { 6, 6, 6, 36, 3, 21, 21.3f, 11, 11 },
            { 15, 15, 15, 15, 15, 15, 15, 15, 15 },
            { 16, 16, 16, 16, 16, 16, 16, 16, 16 },
            { 10, 24, 3, 18, 18, 6, 30, 12, 22 },
            { 20, 8, 28, 14, 26, 16, 9, 24, 5 } },
          38.9f },
    };
    constexpr int width = 48, height = 40;
    const auto shadeOf = [] (juce::uint32 argb, float fade) {
        ColumnRaster::RowColours rows;
        ColumnRaster::shade (rows, height, [=] (float row) {
            const auto c = juce::Colour (argb);
            return c.withMultipliedAlpha (1.0f - fade * row / (float)height);
        });
        return rows;
    };
    const ColumnRaster::RowColours inputPeak = shadeOf (0x66C8B8E0, 0.5f), inputAverage = shadeOf (0xA0C8B8E0, 0.5f),
                                   wetPeak = shadeOf (0x80FF8A3D, 0.3f), wetAverage = shadeOf (0xE0FF8A3D, 0.3f),
                                   inputWash = shadeOf (0x30C8B8E0, 0.9f), wetWash = shadeOf (0x70FF8A3D, 0.9f),
                                   band = shadeOf (0x505EC8FF, 0.2f);
    ColumnRaster::RowColours bothWashes (inputWash.size());
    for (std::size_t r = 0; r < bothWashes.size(); ++r)
    {
        auto both = inputWash[r];
        both.blend (wetWash[r]);
        bothWashes[r] = both;
    }
    const SpanRaster::Shades shades { &inputPeak, &inputAverage, &wetPeak, &wetAverage,
                                      &inputWash, &wetWash,      &bothWashes, &band };
    const auto grain = [] {
        juce::Image image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixelAt (x, y, juce::Colour ((juce::uint8) (40 + 5 * x), (juce::uint8) (200 - 4 * y),
                                                      (juce::uint8) (17 * (x + y) % 256)));
        return image;
    };
    for (const auto& c : cases)
    {
        const int count = (int)xs.size(), bottomRow = (int)std::ceil (c.bottom);
        auto layered = grain();
        {
            juce::Image::BitmapData pixels (layered, juce::Image::BitmapData::readWrite);
            ColumnRaster raster (pixels, { 0, 0, width, bottomRow });
            raster.stroke (xs.data(), c.ys[0].data(), count, 1.0f, inputPeak);
            raster.stroke (xs.data(), c.ys[1].data(), count, 1.3f, inputAverage);
            raster.fillUnderBoth (xs.data(), c.ys[1].data(), c.ys[3].data(), c.bottom, count, inputWash, wetWash,
                                  bothWashes);
            raster.stroke (xs.data(), c.ys[2].data(), count, 1.0f, wetPeak);
            raster.stroke (xs.data(), c.ys[3].data(), count, 1.3f, wetAverage);
            raster.fillBetween (xs.data(), c.ys[4].data(), c.ys[5].data(), count, band);
        }
        SpanRaster spans;
        SpanRaster::Lines lines;
        lines.xs = xs.data();
        lines.count = count;
        for (std::size_t k = 0; k < 6; ++k)
            lines.ys[k] = c.ys[k].data();
        lines.band = true;
        spans.cut (lines, 1.0f, 1.3f, 0, width);
        const auto paintSpans = [&] (const std::vector<juce::Rectangle<int>>& areas) {
            auto image = grain();
            ColumnSpans columns;
            columns.build (areas, { 0, 0, width, height });
            juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
            for (int k = 0; k < columns.layerCount(); ++k)
                spans.paint (pixels, columns.layer (k), shades, c.bottom, bottomRow);
            return image;
        };
        const auto whole = paintSpans ({ { 0, 0, width, height } });
        // Overlapping parts that cover the picture between them.
        const auto parts = paintSpans ({ { 0, 0, 25, 22 }, { 20, 10, 28, 30 }, { 0, 18, 22, 22 }, { 25, 0, 23, 12 } });
        // The two compute the shares in different order, which may round a
        // pixel apart by a level; a layer blended out of turn or rounded
        // otherwise moves many.
        EXPECT_LE (worstDistance (whole, layered), 1) << c.what;
        EXPECT_LE (pixelsApart (whole, layered, 0), 4) << c.what;
        EXPECT_EQ (pixelsApart (whole, parts, 0), 0) << c.what;
    }
}

namespace
{
// Translucent shapes for a settings layer: an ellipse, a thin line to the
// last columns, two squares with a gap that the runs join and one apart.
void paintShapes (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x60FF8A3D));
    g.fillEllipse (5.0f, 5.0f, 30.0f, 30.0f);
    g.setColour (juce::Colour (0xC05EC8FF));
    g.drawLine (40.0f, 2.0f, 119.5f, 37.0f, 1.3f);
    g.fillRect (60, 10, 3, 3);
    g.fillRect (66, 10, 3, 3);
    g.fillRect (100, 10, 3, 3);
}
} // namespace

TEST (GraphRaster, SpansComposeTheLayerExactlyWhereTheyAre)
{
    // Each layer of spans is walked along its rows: its pieces must hold
    // exactly the rows of each column, and the layer composed within them
    // must change those pixels as composing it whole does, and no others.
    const juce::Rectangle<int> size (0, 0, 120, 40);
    using Areas = std::vector<juce::Rectangle<int>>;
    const struct
    {
        const char* what;
        Areas areas;
    } cases[] = {
        { "inside one run of each row", { { 20, 0, 10, 40 } } },
        { "runs that start left of the span and end inside it", { { 30, 15, 20, 10 } } },
        { "within the gap that a run joins over", { { 64, 8, 4, 8 } } },
        { "the last columns", { { 110, 0, 10, 40 } } },
        { "rows without runs", { { 0, 0, 120, 4 } } },
        { "overlapping rectangles in several layers", { { 10, 5, 30, 10 }, { 25, 10, 30, 20 }, { 50, 0, 5, 40 } } },
        { "neighbours with other rows", { { 40, 0, 10, 20 }, { 50, 10, 10, 30 }, { 60, 30, 5, 10 } } },
        { "one pixel in the first and last corner", { { 0, 0, 1, 1 }, { 119, 39, 1, 1 } } },
        { "outside the picture", { { 130, 0, 10, 10 } } },
    };

    SparseLayer layer;
    {
        juce::Graphics g (layer.begin (size));
        paintShapes (g);
    }
    layer.finish();
    auto whole = grey (120, 40);
    {
        juce::Image::BitmapData pixels (whole, juce::Image::BitmapData::readWrite);
        layer.composeOnto (pixels, size);
    }

    ColumnSpans spans;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        spans.build (c.areas, size);
        std::vector<bool> inSpans (120 * 40, false);
        auto composed = grey (120, 40);
        for (int k = 0; k < spans.layerCount(); ++k)
        {
            const auto& l = spans.layer (k);
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 120; ++x)
                {
                    const bool held = l.from[(size_t)x] <= y && y < l.to[(size_t)x];
                    bool inPiece = false;
                    if (y >= l.bounds.getY() && y < l.bounds.getBottom())
                        for (auto* p = l.rowBegin (y); p != l.rowEnd (y); ++p)
                            inPiece = inPiece || (p->x0 <= x && x < p->x1);
                    ASSERT_EQ (inPiece, held) << "layer " << k << " at " << x << ", " << y;
                    inSpans[(size_t) (y * 120 + x)] = inSpans[(size_t) (y * 120 + x)] || held;
                }
            juce::Image::BitmapData pixels (composed, juce::Image::BitmapData::readWrite);
            layer.composeOnto (pixels, l);
        }
        int wrong = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 120; ++x)
            {
                const bool held = inSpans[(size_t) (y * 120 + x)];
                const auto expected = held ? whole.getPixelAt (x, y) : juce::Colour (0xFF404040);
                wrong += composed.getPixelAt (x, y) == expected ? 0 : 1;
            }
        EXPECT_EQ (wrong, 0);
    }
}

TEST (GraphRaster, SpansThatStartInsideAStrokeGiveItsRowsAsOneSpanDoes)
{
    // A column's rows drawn in spans that start and end at every row, so
    // that each stroke, band edge and wash is cut through somewhere: the
    // rows each piece of a line reaches are worked out once per cut, and a
    // span must take from them exactly its own rows. Steep pieces, level
    // ones, pieces above the picture and below its bottom, several pieces
    // to a column; an odd width.
    constexpr int width = 37, height = 48;
    const std::vector<float> xs { -2.0f, 0.4f, 3.0f, 4.5f, 6.0f, 6.3f, 6.6f, 11.0f, 15.5f, 16.0f, 22.75f, 30.0f, 39.0f };
    const std::vector<float> ys[6] = {
        { 5, -4, 12, 30, 30, 8, 21, 21, 2, 40, 17, 9, 26 },
        { 7, -2, 14, 32, 32, 10, 23, 23.4f, 4, 42, 19, 11, 28 },
        { 20, 26, 9, 18, 46, 50, 11, 30, 7, 22, 22, 16, 3 },
        { 22, 27, 11, 19, 47, 52, 13, 31, 9, 23, 23, 18, 5 },
        { 15, 24, 3, 18, 18, 6, 30, 12, 22, -3, 10, 14, 20 },
        { 27, 30, 16, 25, 44, 20, 38, 26, 35, 12, 30, 33, 41 },
    };
    const float bottom = 45.6f;
    const int bottomRow = 46;
    const auto shadeOf = [] (juce::uint32 argb) {
        ColumnRaster::RowColours rows;
        ColumnRaster::shade (rows, height, [=] (float row) {
            return juce::Colour (argb).withMultipliedAlpha (1.0f - 0.5f * row / (float)height);
        });
        return rows;
    };
    const auto inputPeak = shadeOf (0x99C8B8E0), inputAverage = shadeOf (0xC0C8B8E0), wetPeak = shadeOf (0xA0FF8A3D),
               wetAverage = shadeOf (0xF0FF8A3D), inputWash = shadeOf (0x50C8B8E0), wetWash = shadeOf (0x80FF8A3D),
               bothWashes = shadeOf (0xB0A09080), band = shadeOf (0x705EC8FF);
    const SpanRaster::Shades shades { &inputPeak, &inputAverage, &wetPeak, &wetAverage,
                                      &inputWash, &wetWash,      &bothWashes, &band };
    SpanRaster raster;
    SpanRaster::Lines lines;
    lines.xs = xs.data();
    lines.count = (int)xs.size();
    for (std::size_t k = 0; k < 6; ++k)
        lines.ys[k] = ys[k].data();
    lines.band = true;
    raster.cut (lines, 1.0f, 1.3f, 0, width);

    // Spans of `rows` rows, the first `offset` rows high, each drawn alone.
    const auto inSlices = [&] (int rows, int offset) {
        auto image = grey (width, height);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
        ColumnSpans spans;
        for (int y = offset - rows; y < height; y += rows)
        {
            spans.build ({ juce::Rectangle<int>::leftTopRightBottom (0, std::max (y, 0), width, y + rows) },
                         { 0, 0, width, height });
            for (int k = 0; k < spans.layerCount(); ++k)
                raster.paint (pixels, spans.layer (k), shades, bottom, bottomRow);
        }
        return image;
    };
    // The same layers drawn one after another over the whole picture.
    auto layered = grey (width, height);
    {
        juce::Image::BitmapData pixels (layered, juce::Image::BitmapData::readWrite);
        ColumnRaster drawn (pixels, { 0, 0, width, bottomRow });
        const int count = (int)xs.size();
        drawn.stroke (xs.data(), ys[0].data(), count, 1.0f, inputPeak);
        drawn.stroke (xs.data(), ys[1].data(), count, 1.3f, inputAverage);
        drawn.fillUnderBoth (xs.data(), ys[1].data(), ys[3].data(), bottom, count, inputWash, wetWash, bothWashes);
        drawn.stroke (xs.data(), ys[2].data(), count, 1.0f, wetPeak);
        drawn.stroke (xs.data(), ys[3].data(), count, 1.3f, wetAverage);
        drawn.fillBetween (xs.data(), ys[4].data(), ys[5].data(), count, band);
    }
    const auto whole = inSlices (height, height);
    for (const auto& [rows, offset] : { std::pair { height, height }, { 1, 1 }, { 2, 1 }, { 3, 2 }, { 5, 3 }, { 7, 6 } })
    {
        const auto sliced = inSlices (rows, offset);
        // Shares summed in another order may round a pixel a level apart;
        // a row of a piece lost or given twice moves many.
        EXPECT_LE (worstDistance (sliced, layered), 1) << rows << " rows from " << offset;
        EXPECT_LE (pixelsApart (sliced, layered, 0), 4) << rows << " rows from " << offset;
        EXPECT_EQ (pixelsApart (sliced, whole, 0), 0) << rows << " rows from " << offset;
    }
}
