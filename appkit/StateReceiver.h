#pragma once

#include <cstddef>

namespace reverb
{
// A processor that tells whether it took a state block. The framework's
// setStateInformation cannot say, and a CLAP host must be told of a refusal.
class StateReceiver
{
public:
    virtual ~StateReceiver() = default;

    // False when the block was refused; a refused block changes nothing.
    virtual bool receiveState (const void* data, size_t size) = 0;
};
} // namespace reverb
