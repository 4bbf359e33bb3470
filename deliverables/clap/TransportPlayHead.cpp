/*
 * Turns the host's CLAP transport into the position a JUCE processor asks its play head for.
 * startBlock and update store a transport together with the offset it holds at, moveTo works out
 * the position at an offset from that stored event, and getPosition hands out the last result.
 * Offsets count samples from the block's start, so startBlock comes first in each block and sets
 * the reference back to 0.
 */
#include "deliverables/clap/TransportPlayHead.h"

#include <cmath>

namespace reverb::clap
{
namespace
{
// CLAP sends beats and seconds as fixed-point integers; dividing by the factor gives plain units.
double beats (clap_beattime t) { return double (t) / double (CLAP_BEATTIME_FACTOR); }
double seconds (clap_sectime t) { return double (t) / double (CLAP_SECTIME_FACTOR); }
} // namespace

void TransportPlayHead::startBlock (const clap_event_transport* transport) noexcept
{
    known = transport != nullptr;

    if (known)
        update (*transport, 0);
}

void TransportPlayHead::update (const clap_event_transport& transport, uint32_t offset) noexcept
{
    known = true;
    last = transport;
    lastOffset = offset;
    moveTo (offset);
}

void TransportPlayHead::moveTo (uint32_t offset) noexcept
{
    if (! known)
        return;

    const auto flags = last.flags;
    const bool playing = (flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
    // The host's position holds at the event; while playing it moves on with the samples.
    const double elapsed = playing ? double (offset - lastOffset) / sampleRate : 0.0;

    PositionInfo info;
    info.setIsPlaying (playing);
    info.setIsRecording ((flags & CLAP_TRANSPORT_IS_RECORDING) != 0);
    info.setIsLooping ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0);

    double tempo = 0.0;

    if ((flags & CLAP_TRANSPORT_HAS_TEMPO) != 0)
    {
        tempo = last.tempo;
        info.setBpm (tempo);
    }

    if ((flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) != 0)
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { last.tsig_num, last.tsig_denom });

    if ((flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) != 0)
    {
        // Seconds times tempo / 60 are beats: 0.5 s at 120 bpm adds 1 beat. Without the tempo
        // flag, tempo is 0 and the position stays at the event's.
        info.setPpqPosition (beats (last.song_pos_beats) + elapsed * tempo / 60.0);
        info.setPpqPositionOfLastBarStart (beats (last.bar_start));
        info.setBarCount (last.bar_number);

        if ((flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0)
            info.setLoopPoints (
                juce::AudioPlayHead::LoopPoints { beats (last.loop_start_beats), beats (last.loop_end_beats) });
    }

    if ((flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE) != 0)
    {
        const double time = seconds (last.song_pos_seconds) + elapsed;
        info.setTimeInSeconds (time);
        info.setTimeInSamples ((int64_t)std::llround (time * sampleRate));
    }

    position = info;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> TransportPlayHead::getPosition() const
{
    if (! known)
        return {};

    return position;
}
} // namespace reverb::clap
