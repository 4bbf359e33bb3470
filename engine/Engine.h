#pragma once

namespace quorvane::space::engines
{
/** One reverberator as the core runs it. */
class Engine
{
public:
    virtual ~Engine() = default;

    /** Silence: every line and state cleared, every glide finished. */
    virtual void reset() = 0;

    /** Reads n samples of each input and writes n samples of each output. */
    virtual void process (const float* inL, const float* inR, float* outL, float* outR, int n) = 0;
};

} // namespace quorvane::space::engines
