#pragma once

// The editor's response graph: the live spectra of the input and of the
// reverb, the filters' response, bass mono, the de-esser, the stereo width,
// the decay display underneath and the wet/dry balance strip; the filter,
// mono, de-esser and width settings are edited by dragging them on the
// curves. Message thread only.

#include "editor/graph/BalanceStrip.h"
#include "editor/graph/GraphDrag.h"
#include "editor/graph/GraphLayers.h"
#include "editor/graph/GraphModel.h"
#include "editor/graph/GraphScheme.h"
#include "editor/graph/SpectraChange.h"
#include "editor/graph/SpectraRaster.h"
#include "editor/graph/SpectrumCurves.h"
#include "editor/raster/GroundBuffer.h"
#include "editor/raster/SparseLayer.h"
#include "editor/shared/HandleTable.h"
#include "editor/shared/TipParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>

namespace reverb
{
class SpectrumAnalyser;
}

namespace reverb::ui
{
class SpectrumView : public juce::Component, public TipParts
{
public:
    // The de-esser's detector level and its (smoothed) gain reduction.
    struct DeessReadout
    {
        float levelDb = -120.0f;
        float gainDb = 0.0f;
    };

    SpectrumView (params::HandleTable handles, const SpectrumAnalyser& input, const SpectrumAnalyser& wetMid,
                  const SpectrumAnalyser& wetSide);
    ~SpectrumView() override;

    // Paints the decay display under the curves, into the plot rectangle.
    Underlay underlay;

    // Optional: the revision of what the underlay draws (DecayGlass::revision).
    // With it the underlay is kept in the buffered ground and drawn again only
    // when the revision changes; without it, it is drawn at every paint.
    std::function<std::uint64_t()> underlayRevision;

    // What shows the view's picture (an RGB image of the view at a pixel
    // scale) straight on the screen, from a copy of it that the view keeps
    // up to date; where it cannot, the view repaints through the framework.
    class Presenter
    {
    public:
        virtual ~Presenter() = default;
        // Whether it can show that picture now; a copy it has not held
        // before it takes whole from the picture.
        virtual bool ready (const juce::Component& view, const juce::Image& picture, float scale) = 0;
        // The picture's pixels [x0, x1) of row y into the copy.
        virtual void copy (const juce::Image::BitmapData& picture, int y, int x0, int x1) noexcept = 0;
        // The copy's areas (pixels) on the screen.
        virtual void show (const juce::RectangleList<int>& areas) = 0;
    };
    // Optional; it must outlive the view.
    void setPresenter (Presenter* p) noexcept { presenter = p; }

    // The refresh's snapshot (the mix already forced for wet only), the
    // processing rate, whether any spectrum was updated, and the de-esser's
    // readouts. Repaints only when something shown changed, and says whether
    // it did.
    bool update (const EngineParams& params, double sampleRate, bool spectraUpdated, DeessReadout meters);

    // Writes the changes through the handles; with asGesture each one is a
    // gesture of its own. Ids without a handle are skipped.
    void apply (const ParamChange* changes, int count, bool asGesture);

    void setBalanceStrip (bool shown);
    bool isBalanceStripShown() const noexcept { return balanceStrip; }

    // The first colour set draws the curves; the second the ground, which
    // is painted again when it changes.
    void setColours (const GraphScheme& colours);
    void setGroundColours (const GraphScheme& colours);

    // The settings the graph shows: the last update with the handles' own
    // values for the parameters that the drags change.
    GraphInputs liveInputs() const;

    GraphPart hoveredPart() const noexcept { return hoverPart; }
    GraphPart activePart() const noexcept { return active; }
    const BalanceBands& balanceBands() const noexcept { return bands; }
    const GraphDrag& dragState() const noexcept { return drag; }
    const GraphModel& placedModel(); // placed for the current settings and pointer

    juce::String tip (juce::Point<float> point) override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void resized() override;

    // The whole picture: the buffered background (the lit well, its grain,
    // the grid and the decay display), the spectra over it and the layers
    // of the settings over them, each kept until what it shows changes.
    class Ground : public juce::Component
    {
    public:
        explicit Ground (SpectrumView& owner);
        void paint (juce::Graphics&) override;

        // Paints the background again at the next paint.
        void invalidate();
        // The background as the last paint left it, while no paint would
        // make it again at that scale; else null.
        const juce::Image* currentPicture (float scale) const;
        std::uint64_t version() const noexcept { return buffer.version(); }
        int renders() const noexcept { return buffer.baseRenders(); }

    private:
        SpectrumView& view;
        GroundBuffer buffer;
    };

    const Ground& groundComponent() const noexcept { return ground; }

    // How often the layers of the settings were painted.
    int settingLayerRenders() const noexcept { return layerRenders; }

    // The parts of the view that new spectra left out of date and the next
    // paint composes again (a repaint of all of them is pending).
    const juce::RectangleList<int>& staleAreas() const noexcept { return toShow; }

private:
    // What the layers of the settings depend on beyond the model.
    struct LayerKey
    {
        GraphInputs inputs;
        GraphEmphasis emphasis;
        GraphPart hover = GraphPart::none, active = GraphPart::none;
        float deessLevelDb = 0.0f, deessGainDb = 0.0f;
        GraphScheme colours;
        juce::Rectangle<int> size;
        float scale = 0.0f;
        bool operator== (const LayerKey& other) const noexcept;
    };

    // Draws the picture over the background into g, at the background's
    // scale; backgroundVersion changes whenever the background was painted.
    void paintOver (juce::Graphics& g, const juce::Image& background, std::uint64_t backgroundVersion, float scale);
    // With the model computed: the layers' key at that scale, whether only
    // the stale parts of the picture need drawing again, and the picture,
    // the curves and the settings layer made ready for a paint (false when
    // the whole picture must be painted; direct: the settings layers go
    // straight into it).
    LayerKey layerKey (float scale) const;
    bool onlyStale (const juce::Image& background, std::uint64_t backgroundVersion, float scale) const;
    bool prepare (const juce::Image& background, std::uint64_t backgroundVersion, float scale, bool& direct);
    // The stale parts drawn again into the picture; gives the areas (the
    // view's units) that must be shown.
    juce::RectangleList<int> composeStale (const juce::Image& background, float scale);
    // What the last stale parts changed, into the presenter's copy, with
    // what framework paints changed before.
    void copyChanges();
    // The stale parts shown: straight on the screen when the picture needs
    // nothing else, or repainted through the framework.
    void showStale();
    bool presentStale();
    // New spectra: the curves now, and a repaint of what they changed.
    // False when the picture stays as it is.
    bool followSpectra();
    // The balance strip's bars now, and a repaint of those that changed.
    bool followStrip();
    void repaintStale (juce::Rectangle<int> area);
    GraphLayout currentLayout() const;
    // The background copied into the picture within the area (pixels).
    void composeArea (juce::Rectangle<int> area, const juce::Image& background);
    static void composeSpans (juce::Image::BitmapData& to, const juce::Image::BitmapData& from,
                              const ColumnSpans::Layer& layer);
    // Everything of the picture drawn again, over the background.
    void paintWhole (const GraphLayout& layout, const juce::Image& background, float scale, bool widthLit, bool direct);
    // The picture into g: the areas asked for (the view's pixels), or all of it.
    void drawPicture (juce::Graphics& g, const juce::RectangleList<int>& areas, float scale);
    // withText: the width's value text too, which only the readout needs.
    LayerState layerState (bool withText) const;
    void paintSettingsLayer (const LayerKey& key, const LayerState& state);

    GraphEmphasis emphasis() const noexcept;
    void setHover (GraphPart part);
    // The handles whose gestures a press on the part opens, in order.
    std::array<params::Handle*, 2> gestureHandles (GraphPart part);
    void openGestures (GraphPart part);
    void closeGestures (GraphPart part);
    params::Handle* handleFor (const char* id);

    GraphDrag drag;
    GraphModel model;
    params::HandleTable handles;
    const SpectrumAnalyser& inputSpectrum;
    const SpectrumAnalyser& midSpectrum;
    const SpectrumAnalyser& sideSpectrum;
    EngineParams params;
    double sampleRate = 48000.0;
    GraphPart active = GraphPart::none, hoverPart = GraphPart::none;
    float deessLevelDb = -120.0f;
    float deessGainDb = 0.0f;
    GraphScheme colours = plainScheme(), groundColours = plainScheme();
    bool balanceStrip = true;
    BalanceBands bands;
    SpectrumCurves curves, previousCurves;
    SpectraChange change;
    std::vector<juce::Rectangle<int>> changedAreas, shownAreas;
    // The analysers' revisions that the curves were computed from.
    std::array<std::uint64_t, 3> spectraRevisions {};
    // The balance strip's bars now, and as the picture holds them.
    BalanceBars bars, barsShown;
    // What the bands last followed, whether they moved then, and the colour
    // the bars were made in: the strip is left alone while all hold.
    std::array<std::uint64_t, 2> bandsFollowed {};
    bool bandsMoved = true, barsValid = false;
    juce::Colour stripColour;
    juce::Image picture;
    SpectraRaster spectra;
    SparseLayer settingsLayer;
    LayerKey shownKey;
    bool keyValid = false, layerValid = false;
    // What the curves were computed for.
    GraphLayout curvesLayout;
    bool curvesValid = false;
    // What new spectra left out of date (the view's pixels): the parts of
    // the picture to draw again, and the larger ones around them that the
    // window repaints.
    std::vector<juce::Rectangle<int>> toRedraw;
    juce::RectangleList<int> toShow;
    // A paint's parts to draw again, in the picture's pixels.
    std::vector<juce::Rectangle<int>> rectAreas, spanAreas;
    ColumnSpans spans;
    std::uint64_t shownBackground = 0;
    float shownScale = 1.0f;
    Presenter* presenter = nullptr;
    // The picture's pixels that the presenter's copy does not hold yet.
    juce::RectangleList<int> uncopied;
    bool pictureValid = false;
    int layerRenders = 0;
    Ground ground { *this };

    JUCE_DECLARE_NON_COPYABLE (SpectrumView)
};

} // namespace reverb::ui
