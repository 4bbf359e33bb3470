#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace reverb
{
/** Plays a test loop from disk in place of the effect's input.

    The message thread decodes a whole file into memory (`load`); the audio
    thread only interpolates it (`render`) and never waits: it tries the spin
    lock once and keeps the live input when the message thread holds it.
*/
class LoopPlayer
{
public:
    LoopPlayer() = default;

    /** Message thread: decodes `file` and switches to it from its start.
        Leaves the previous loop loaded and returns false when it cannot.
        Opens regular files only, and believes a header's length no further
        than the file can hold. */
    bool load (const juce::File& file);

    /** Audio thread: overwrites `count` channels of `n` samples while active. */
    void render (float* const* out, int count, int n) noexcept;

    /** Before playback starts (audio thread stopped): rewinds and sets the rate. */
    void prepare (double sampleRate);

    /** Message thread: the loaded file's name without extension, or empty. */
    juce::String loadedName() const;

    /** Message thread: plays the loaded loop, if any; true when it plays.
        Calls `onStart` each time it starts. */
    bool start();

    /** Message thread: stops the loop and rewinds it. */
    void stop();

    /** Called on the message thread when the loop starts: the host may have
        stopped processing on silence and must be asked to go on. */
    std::function<void()> onStart;

    /** Longest loop we decode: 2^28 samples, and no more than 256 MiB of samples. */
    static constexpr juce::int64 maxLengthSamples = 268435456;
    static constexpr juce::int64 maxDecodedBytes = 256ll * 1024 * 1024;
    /** Files claiming rates above this are taken as corrupt. */
    static constexpr double maxSourceRate = 768000.0;
    /** Decoded samples are held within +-4 (12 dB above full scale); a
        NaN becomes 0. */
    static constexpr float maxSampleMagnitude = 4.0f;
    /** No FLAC frame codes more than 65535 samples in fewer than 12 bytes. */
    static constexpr juce::int64 maxFlacSamplesPerByte = 5462;

    juce::AudioBuffer<float> buffer;
    juce::SpinLock lock;
    juce::String name;
    double outputRate = 48000.0;
    double sourceRate = 48000.0;
    double position = 0.0;
    std::atomic<bool> active { false };

private:
    JUCE_DECLARE_NON_COPYABLE (LoopPlayer)
};

/** The test loops of the folders, listed when first asked for: a host's
    plug-in scan constructs processors that never need them. Any thread. */
class LoopList
{
public:
    explicit LoopList (juce::Array<juce::File> folders) : where (std::move (folders)) {}

    /** The loop files (see findLoops), listed by the first call. */
    const juce::Array<juce::File>& files() const;

private:
    juce::Array<juce::File> where;
    mutable juce::Array<juce::File> list;
    mutable std::once_flag listed;

    JUCE_DECLARE_NON_COPYABLE (LoopList)
};

/** The folders under `home` that may hold test loops, in search order. */
juce::Array<juce::File> loopFolders (const juce::File& home);

/** Every regular loop file directly inside the existing folders, folder by
    folder in natural order, each file once even when two folders are one on
    disk. */
juce::Array<juce::File> findLoops (const juce::Array<juce::File>& folders);

/** Natural order of paths: case ignored, runs of digits compared by value. */
int compareNatural (const juce::String& a, const juce::String& b);

} // namespace reverb
