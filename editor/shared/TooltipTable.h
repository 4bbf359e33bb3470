#pragma once

// Every tooltip text of the editor, in one table indexed by control id.

#include <juce_core/juce_core.h>

namespace reverb::ui
{
// Rows of the table that several widgets name.
namespace tips
{
enum : int
{
    registerA = 0,
    previousPreset = 4,
    nextPreset = 5,
    presets = 6,
    options = 7,
    bypass = 8,
    fullScreen = 9,
    leaveFullScreen = 10,
    inputPicker = 11,
    plate = 12,
    decay = 16,
    preDelay = 17,
    tone = 18,
    bassDecay = 19,
    mix = 20,
    clickToType = 21,
    dryMeter = 22,
    wetMeter = 23,
    mixBar = 24,
    mixLocked = 25,
    mixUnlocked = 26,
    mixLockGreyed = 27,
    mixNotInPlay = 28,
    wetOnlyOn = 29,
    wetOnlyOff = 30,
    lowCut = 31, // the graph's chips, one per filter stage
    lowPass = 32,
    bassMono = 33,
    deesser = 34,
    width = 35,
    lowCutCorner = 37, // the graph's handles and lines
    lowPassCorner = 38,
    monoCorner = 39,
    deessBand = 40,
    deessThreshold = 41,
    widthLine = 42,
    balance = 43,
    dspLoad = 44,
    playStop = 45,
    pickLoop = 46,
    density = 47,
    mod = 48,
    none = 49
};
}

constexpr int tipCount = 49;

// The text of row id for 0 ≤ id ≤ 48; an empty text for any other id.
juce::String tipText (int id);

} // namespace reverb::ui
