#include "editor/graph/GraphGround.h"

#include "appkit/Look.h"

namespace reverb::ui
{
namespace
{
constexpr int noiseSize = 256;
constexpr float cornerRadius = 6.0f;

juce::Image makeNoise()
{
    juce::Image image (juce::Image::ARGB, noiseSize, noiseSize, true, juce::SoftwareImageType());
    juce::Random random (1152);
    for (int y = 0; y < noiseSize; ++y)
        for (int x = 0; x < noiseSize; ++x)
        {
            const int a = random.nextInt (5);
            const auto shade = a < 2 ? juce::Colour ((juce::uint8)0, 0, 0, (juce::uint8) (2 - a))
                                     : juce::Colour ((juce::uint8)255, 255, 255, (juce::uint8) (a - 2));
            image.setPixelAt (x, y, shade);
        }
    return image;
}

void paintWell (juce::Graphics& g, juce::Rectangle<float> area, const GraphScheme& colours)
{
    const juce::Colour centre = juce::Colour (0xFF1C1C26).interpolatedWith (colours[0], 0.1f);
    const juce::Colour edge (0xFF07070B);
    juce::ColourGradient light (centre, area.getCentreX(), area.getCentreY() - 0.06f * area.getHeight(), edge,
                                area.getX(), area.getBottom(), true);
    light.addColour (0.55, centre.interpolatedWith (edge, 0.55f));
    g.setGradientFill (light);
    g.fillRect (area);

    g.setTiledImageFill (groundNoise(), 0, 0, 1.0f);
    g.fillRect (area);

    g.setGradientFill (juce::ColourGradient (withAlphaOf (juce::Colours::black, 0.45), 0.0f, area.getY(),
                                             juce::Colours::transparentBlack, 0.0f, area.getY() + 5.0f, false));
    g.fillRect (area.withHeight (5.0f));

    g.setColour (withAlphaOf (juce::Colours::white, 0.05));
    g.fillRect (juce::Rectangle<float> (area.getX() + 6.0f, area.getBottom() - 1.0f, area.getWidth() - 12.0f, 1.0f));
}

void paintGrid (juce::Graphics& g, const GraphLayout& layout, const FrequencyGrid& grid, const GraphScheme& colours)
{
    g.setColour (withAlphaOf (colours[1], 0.04));
    g.fillRect (juce::Rectangle<float> (0.0f, grid.dbLines[0].y - 2.5f, layout.W, 5.0f));

    const auto halfWash = palette::accentWash.withAlpha ((juce::uint8) (palette::accentWash.getAlpha() / 2));
    for (const auto& tick : grid.ticks)
    {
        if (! tick.major)
            continue;
        g.setColour (tick.decade ? palette::accentWash : halfWash);
        g.fillRect (juce::Rectangle<float> (std::round (tick.x), 0.0f, 1.0f, layout.B));
    }

    for (const auto& line : grid.dbLines)
    {
        g.setColour (line.db == 0 ? palette::accentEdge : palette::accentWash);
        g.fillRect (juce::Rectangle<float> (0.0f, std::round (line.y), layout.W, 1.0f));
    }
}

void paintLabels (juce::Graphics& g, const GraphLayout& layout, const FrequencyGrid& grid)
{
    g.setColour (palette::textFaint);
    g.setFont (textFont (11.0f));
    for (const auto& tick : grid.ticks)
        if (tick.labelled)
            g.drawText (tick.label, juce::Rectangle<float> (tick.x + 2.0f, layout.B + 3.0f, 34.0f, 12.0f),
                        juce::Justification::centredLeft, false);
    for (const auto& line : grid.dbLines)
        g.drawText (line.label, juce::Rectangle<float> (layout.W - 4.0f - 42.0f, line.y - 14.0f, 42.0f, 13.0f),
                    juce::Justification::centredRight, false);
}
} // namespace

const juce::Image& groundNoise()
{
    static const juce::Image noise = makeNoise();
    return noise;
}

void paintGround (juce::Graphics& g, const GraphLayout& layout, const FrequencyGrid& grid, const GraphScheme& colours)
{
    g.fillAll (palette::bgDeep);
    {
        const juce::Graphics::ScopedSaveState keep (g);
        juce::Path well;
        well.addRoundedRectangle (layout.graphArea, cornerRadius);
        g.reduceClipRegion (well);
        paintWell (g, layout.graphArea, colours);
        paintGrid (g, layout, grid, colours);
    }
    paintLabels (g, layout, grid);
}

} // namespace reverb::ui
