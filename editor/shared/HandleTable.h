#pragma once

// The handles of the graph's filter, mono, de-esser and width controls,
// filled once by the editor and moved into the spectrum view.

#include "editor/shared/ParameterHandle.h"

#include <array>
#include <cstddef>
#include <functional>

namespace reverb::params
{
struct HandleTable
{
    Handle lowcut, cutslope, lpf, lpfslope, monoon, monobass, deesson, deesslo, deesshi, deessthr, cuton, lpfon, width;

    // The parameter ids of the members, in member order.
    static const std::array<const char*, 13> ids;

    // The member for row i of ids; i must be below 13.
    Handle& operator[] (std::size_t i);
};

// A table whose every handle comes from handleFor (its id).
HandleTable fillHandleTable (const std::function<Handle (const juce::String& id)>& handleFor);

} // namespace reverb::params
