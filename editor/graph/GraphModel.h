#pragma once

// The layout and the settings-driven curves of the response graph, computed
// before every paint and kept for the hit test: chips, mono corner, width
// line, decay contours, the filters' response, the de-esser band and the
// handles. Point lists keep their capacity from paint to paint.

#include "editor/graph/GraphGeometry.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace reverb::ui
{
// Which width parts the pointer is on or holds.
struct GraphEmphasis
{
    bool widthLine = false;
    bool widthChip = false;
};

struct DecayContour
{
    std::vector<juce::Point<float>> points;
    juce::String label;
    juce::Rectangle<float> labelArea;
};

class GraphModel
{
public:
    static constexpr int pointCapacity = 4098;
    // The de-esser's scale: a mark every 12 dB from 0 down, with these texts.
    static constexpr double thresholdStepDb = 12.0;
    static const std::array<const char*, 5> thresholdTexts;

    GraphModel();

    // The geometry that the hit test and the drags need.
    void place (const GraphInputs& inputs, GraphEmphasis emphasis);

    // place, then every curve; deessGainDb is the de-esser's reduction. The
    // curves are kept while the inputs stay the same, as they do while only
    // the spectra move.
    void compute (const GraphInputs& inputs, GraphEmphasis emphasis, float deessGainDb);

    // The y of the width line at a frequency.
    float widthLineY (double hz) const noexcept;

    // 0 no width line, 1 a faint one (its chip is under the pointer), 2 the
    // line in play.
    static int widthModeFor (const EngineParams& params, GraphEmphasis emphasis) noexcept;

    GraphInputs inputs;
    GraphLayout layout;
    std::array<bool, 5> chipOn {}; // in chip row order
    float monoX = 0.0f;
    juce::Rectangle<float> monoRegion;
    int widthMode = 0;
    std::vector<juce::Point<float>> widthLine;
    juce::Point<float> widthDot;
    std::array<DecayContour, 3> contours;
    std::vector<juce::Point<float>> response;
    bool responseFilled = false;
    float zeroDbY = 0.0f, minus24DbY = 0.0f;

    double deessLo = 0.0, deessHi = 0.0; // the band's edges as drawn, Hz
    float deessLoX = 0.0f, deessHiX = 0.0f, thresholdY = 0.0f;
    juce::Rectangle<float> deessBand, thresholdBar, deessCaption;
    std::array<juce::Rectangle<float>, 5> thresholdLabels;
    juce::Point<float> dip;
    bool dipShown = false;

    juce::Point<float> lowCutPoint, lowPassPoint;
    const FrequencyGrid& grid() const noexcept { return frequencyGridCache; }

private:
    void placeDeesser();
    void computeWidthLine();
    void computeContours();
    void computeResponse (float deessGainDb);

    bool curvesFor (GraphEmphasis emphasis, float deessGainDb) const noexcept;

    FrequencyGrid frequencyGridCache;
    float gridWidth = -1.0f;
    double gridTop = -1.0;

    bool hasCurves = false;
    GraphInputs curveInputs;
    GraphEmphasis curveEmphasis;
    float curveGainDb = 0.0f;
};

} // namespace reverb::ui
