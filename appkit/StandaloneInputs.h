#pragma once

// The standalone program's input picker: which interface inputs feed the
// effect, per audio interface. One input on both sides, two inputs summed,
// or two inputs as a stereo pair. The pieces:
//   InputSelection  one choice, its text form (3, 1+2, 1/2) and routing word
//   Router          the audio side: level peaks, routing with 20 ms ramps
//   Config          what the owner hands the picker
//   Picker          the one picker of the process (see InputPicker.h)

#include <juce_core/juce_core.h>

namespace quorvane::appkit::standalone_inputs_held
{

struct StandaloneInputs
{
    struct InputSelection;
    class Router;
    struct Config;
    class Picker;

    // The input button's text: "IN 3", "IN 1 + IN 2", "IN 1, IN 2", or
    // "IN –" while no picker offers an input.
    static juce::String buttonLabel();
};

} // namespace quorvane::appkit::standalone_inputs_held
