#pragma once

// What the pointer does on the response graph: which part lies under it,
// and which parameter changes a drag, a chip click or a double-click makes.
// Pure functions of the placed model; the view applies the changes.

#include "editor/graph/GraphModel.h"

#include <juce_graphics/juce_graphics.h>

namespace reverb::ui
{
// One parameter change, the value in the parameter's own units.
struct ParamChange
{
    const char* id = nullptr;
    float value = 0.0f;
};

// At most this many changes come from one event.
constexpr int maxChanges = 2;

struct GraphDrag
{
    // The width the WIDTH chip brings back; survives the drags.
    float lastWidth = 60.0f;

    GraphPart part = GraphPart::none;
    juce::Point<float> last;
    double startHz = 0.0;
    float slopeSum = 0.0f;
    float anchorY = 0.0f, anchorWidth = 100.0f, reachedWidth = 100.0f;
    bool fine = false;
    bool widthUnderWay = false; // the width line's first effective step was made

    // Forgets the drag; lastWidth stays.
    void reset() noexcept;
};

// The part under the point, by the model as last placed.
GraphPart partAt (const GraphModel& model, juce::Point<float> point) noexcept;

// Starts a drag of the part at the point.
void beginDrag (GraphDrag& drag, const GraphModel& model, GraphPart part, juce::Point<float> point, bool fine) noexcept;

// The changes of one drag event; returns how many it wrote to out.
int dragChanges (GraphDrag& drag, const GraphModel& model, juce::Point<float> point, bool fine,
                 ParamChange* out) noexcept;

// The switch a released chip flips, when the pointer is still on it.
int chipToggle (GraphDrag& drag, const GraphModel& model, juce::Point<float> point, ParamChange* out) noexcept;

// Remembers a width that a finished width-line drag left below 100 %.
void endDrag (GraphDrag& drag, const GraphModel& model) noexcept;

// The default a double-click on the part restores; none for chips.
int defaultFor (GraphPart part, ParamChange* out) noexcept;

} // namespace reverb::ui
