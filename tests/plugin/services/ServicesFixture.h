#pragma once

// Shared pieces of the processor-services tests: processors made as the
// wrappers make them, blocks run through them, small loop files on disk.

#include "plugin/ReverbProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace services
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

inline std::unique_ptr<reverb::ReverbProcessor> makeProcessor()
{
    return std::unique_ptr<reverb::ReverbProcessor> (dynamic_cast<reverb::ReverbProcessor*> (createPluginFilter()));
}

// As a wrapper does it: the rate and block size first, then prepareToPlay.
inline void prepare (reverb::ReverbProcessor& p, double sampleRate = rate, int block = blockSize)
{
    p.setRateAndBufferSizeDetails (sampleRate, block);
    p.prepareToPlay (sampleRate, block);
}

inline void setReal (reverb::ReverbProcessor& p, const juce::String& id, float value)
{
    auto* param = p.parameters.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

inline void setBypass (reverb::ReverbProcessor& p, bool on)
{
    p.bypassParameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
}

// The live input of sample t (counted from the first block) on a channel.
inline float liveInput (int channel, int t)
{
    return (t == 0 ? 1.0f : 0.0f) + 0.05f * std::sin (0.013f * (float)t + (float)channel);
}

// Runs `blocks` blocks of live input through the processor and returns each
// output channel; `beforeBlock` runs before every block.
inline std::vector<std::vector<float>> run (reverb::ReverbProcessor& p, int blocks, int channels = 2,
                                            const std::function<void (int)>& beforeBlock = {})
{
    std::vector<std::vector<float>> out ((size_t)channels);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, liveInput (ch, b * blockSize + i));
        if (beforeBlock)
            beforeBlock (b);
        p.processBlock (buffer, midi);
        for (int ch = 0; ch < channels; ++ch)
            out[(size_t)ch].insert (out[(size_t)ch].end(), buffer.getReadPointer (ch),
                                    buffer.getReadPointer (ch) + blockSize);
    }
    return out;
}

inline double largestDifference (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    double d = 0.0;
    for (size_t ch = 0; ch < std::min (a.size(), b.size()); ++ch)
        for (size_t i = 0; i < std::min (a[ch].size(), b[ch].size()); ++i)
            d = std::max (d, (double)std::abs (a[ch][i] - b[ch][i]));
    return d;
}

// A folder in the temporary home that the test removes again.
struct TempFolder
{
    juce::File root = juce::File::createTempFile ("services");
    TempFolder() { root.createDirectory(); }
    ~TempFolder() { root.deleteRecursively(); }
};

// A 32-bit float WAV file whose channels differ: channel c, sample i holds
// loopSample (c, i) exactly.
inline float loopSample (int channel, int i)
{
    return channel == 0 ? 0.5f * std::sin (0.05f * (float)i) : -0.3f * std::cos (0.11f * (float)i) + 0.1f;
}

inline juce::File writeLoop (const juce::File& file, int channels, int length, double fileRate = rate)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), fileRate, (unsigned)channels, 32, {}, 0));
    EXPECT_NE (writer, nullptr);
    if (writer == nullptr)
        return file;
    stream.release();

    juce::AudioBuffer<float> data (channels, length);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            data.setSample (c, i, loopSample (c, i));
    writer->writeFromAudioSampleBuffer (data, 0, length);
    return file;
}
} // namespace services
