#include "plugin/LoopPlayer.h"
#include "support/FileTraps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

using reverb::LoopPlayer;

namespace
{
struct TempFolder
{
    juce::File root = juce::File::createTempFile ("loops");
    TempFolder() { root.createDirectory(); }
    // Not through the framework's listing, which names that are not UTF-8 break.
    ~TempFolder()
    {
        std::error_code error;
        std::filesystem::remove_all (root.getFullPathName().toStdString(), error);
    }
};

// Writes `channels` channels of `length` samples; channel c holds c * 1000 + i.
juce::File writeLoop (const juce::File& file, int channels, int length, double rate)
{
    // The extension picks the format in any letter case; anything unknown is written as WAV.
    std::unique_ptr<juce::AudioFormat> format;
    const auto ext = file.getFileExtension().toLowerCase();
    if (ext == ".flac")
        format = std::make_unique<juce::FlacAudioFormat>();
    else if (ext == ".aif" || ext == ".aiff")
        format = std::make_unique<juce::AiffAudioFormat>();
    else
        format = std::make_unique<juce::WavAudioFormat>();

    file.getParentDirectory().createDirectory();
    // An output stream on an existing file appends to it, so an old file has to go first.
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        format->createWriterFor (stream.get(), rate, (unsigned)channels, 24, {}, 0));
    EXPECT_NE (writer, nullptr);
    // The writer has owned the stream since it was created. Letting go here prevents a second
    // delete when both pointers leave scope.
    stream.release();

    juce::AudioBuffer<float> data (channels, length);
    // Channel 1, sample 5 is stored as 1005 / 8192, about 0.1227. Multiples of 1 / 8192 fit the
    // 24-bit steps, and the small files used here stay well below full scale, so nothing is
    // rounded away or clipped.
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            data.setSample (c, i, (float)(c * 1000 + i) / 8192.0f);
    writer->writeFromAudioSampleBuffer (data, 0, length);
    return file;
}

// Overwrites the 32-bit field `offset` bytes after the first `tag` in the
// file, in the byte order of the format.
void patchField (const juce::File& file, const char* tag, int offset, juce::uint32 value, bool bigEndian)
{
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    auto* data = static_cast<char*> (bytes.getData());
    auto* end = data + bytes.getSize();
    // If the tag is missing, search returns end and the check below fails, so that one check
    // covers both an absent tag and a field that would run past the file. The offset counts from
    // the first letter of the tag: 4 is the field right behind it.
    auto* at = std::search (data, end, tag, tag + 4);
    ASSERT_LT (at + offset + 4, end) << tag;
    // One of the two swaps does nothing on any given machine, so the bytes come out in the file's
    // order whatever the host's own order is.
    const auto stored =
        bigEndian ? juce::ByteOrder::swapIfLittleEndian (value) : juce::ByteOrder::swapIfBigEndian (value);
    std::memcpy (at + offset, &stored, 4);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// The buffer has two channels whatever count says; count is only what render is told it may use.
// That lets a caller look at a channel the player was not given.
std::vector<float> renderChannel (LoopPlayer& player, int count, int n, int channel)
{
    juce::AudioBuffer<float> io (2, n);
    io.clear();
    player.render (io.getArrayOfWritePointers(), count, n);
    return { io.getReadPointer (channel), io.getReadPointer (channel) + n };
}
} // namespace

TEST (LoopFiles, NoFoldersGiveAnEmptyList)
{
    TempFolder temp;
    EXPECT_TRUE (reverb::findLoops (reverb::loopFolders (temp.root)).isEmpty());
}

TEST (LoopFiles, NaturalOrderAnyCaseOfExtensionAndFolderOrder)
{
    TempFolder temp;
    const auto first = temp.root.getChildFile ("samples/Reverb");
    const auto second = temp.root.getChildFile ("Quorvane/Reverb");
    writeLoop (first.getChildFile ("loop10.wav"), 1, 16, 48000);
    writeLoop (first.getChildFile ("loop2.WAV"), 1, 16, 48000);
    writeLoop (first.getChildFile ("Drums.AIFF"), 1, 16, 48000);
    first.getChildFile ("notes.txt").replaceWithText ("not a loop");
    first.getChildFile ("sub").createDirectory();
    writeLoop (first.getChildFile ("sub/hidden.wav"), 1, 16, 48000);
    writeLoop (second.getChildFile ("a.flac"), 1, 16, 48000);

    juce::StringArray names;
    for (const auto& f : reverb::findLoops (reverb::loopFolders (temp.root)))
        names.add (f.getFileName());
    // Digits compare as numbers, so loop2 comes before loop10. The text file and the loop in the
    // subfolder are left out. a.flac would sort first by name but comes last, because all files of
    // the first folder precede those of the second.
    EXPECT_EQ (names.joinIntoString (","), "Drums.AIFF,loop2.WAV,loop10.wav,a.flac");
}

TEST (LoopFiles, TheSameFolderReachedTwiceListsEachFileOnce)
{
    TempFolder temp;
    const auto real = temp.root.getChildFile ("samples/Reverb");
    writeLoop (real.getChildFile ("one.wav"), 1, 16, 48000);
    temp.root.getChildFile ("Samples").createDirectory();
    // The link makes one.wav reachable by two different paths, so comparing paths as text would
    // list it twice.
    ASSERT_TRUE (real.createSymbolicLink (temp.root.getChildFile ("Samples/Reverb"), true));

    EXPECT_EQ (reverb::findLoops (reverb::loopFolders (temp.root)).size(), 1);
}

TEST (LoopFiles, NaturalComparisonTable)
{
    struct Case
    {
        const char* a;
        const char* b;
        int sign;
    };
    // Case is ignored and so are leading zeros: a007 equals a7. In x99y against x100a the numbers
    // decide, 99 before 100, before the letters behind them are looked at.
    const Case cases[] = {
        { "loop2", "loop10", -1 }, { "Loop2", "loop2", 0 }, { "a007", "a7", 0 },
        { "a", "a1", -1 },         { "b", "A", 1 },         { "x99y", "x100a", -1 },
    };
    for (const auto& c : cases)
    {
        const int r = reverb::compareNatural (c.a, c.b);
        // Only the sign of the result is promised, so it is reduced to -1, 0 or 1 before
        // comparing.
        EXPECT_EQ ((r > 0) - (r < 0), c.sign) << c.a << " vs " << c.b;
    }
}

TEST (LoopPlayer, LoadsEachFormatAndKeepsTwoOfThreeChannels)
{
    TempFolder temp;
    struct Case
    {
        const char* file;
        int channels;
        int expected;
    };
    // The three-channel file is the edge case: its third channel is dropped rather than the file
    // refused.
    const Case cases[] = { { "m.wav", 1, 1 }, { "s.aiff", 2, 2 }, { "s.flac", 2, 2 }, { "t.wav", 3, 2 } };
    for (const auto& c : cases)
    {
        LoopPlayer player;
        ASSERT_TRUE (player.load (writeLoop (temp.root.getChildFile (c.file), c.channels, 64, 44100))) << c.file;
        EXPECT_EQ (player.buffer.getNumChannels(), c.expected) << c.file;
        EXPECT_EQ (player.buffer.getNumSamples(), 64) << c.file;
        EXPECT_EQ (player.loadedName(), juce::File (c.file).getFileNameWithoutExtension());
        EXPECT_EQ (player.sourceRate, 44100.0);
        EXPECT_FALSE (player.active.load());
    }
}

TEST (LoopPlayer, RefusedFilesKeepThePreviousLoop)
{
    TempFolder temp;
    LoopPlayer player;
    ASSERT_TRUE (player.load (writeLoop (temp.root.getChildFile ("good.wav"), 1, 32, 48000)));

    // It starts like a WAV file, so a look at the first four letters alone would accept it.
    const auto garbage = temp.root.getChildFile ("bad.wav");
    garbage.replaceWithText ("RIFF this is not audio");
    EXPECT_FALSE (player.load (garbage));
    EXPECT_FALSE (player.load (temp.root.getChildFile ("missing.wav")));
    // A failed load must leave both the name and the samples of the earlier loop untouched.
    EXPECT_EQ (player.loadedName(), "good");
    EXPECT_EQ (player.buffer.getNumSamples(), 32);
}

TEST (LoopPlayer, ResamplesAtTheRatioOfTheRatesAndWrapsSeamlessly)
{
    TempFolder temp;
    LoopPlayer player;
    ASSERT_TRUE (player.load (writeLoop (temp.root.getChildFile ("l.wav"), 1, 100, 44100)));
    player.prepare (48000);
    player.active = true;

    const auto out = renderChannel (player, 2, 300, 0);
    const double step = 44100.0 / 48000.0;
    EXPECT_DOUBLE_EQ (step, 0.91875);
    for (int i = 0; i < 300; ++i)
    {
        // Each output sample moves 0.91875 file samples on. Output 108 falls at 99.225, between
        // the last sample and the first: 99 + (0 - 99) * 0.225 = 76.725, then divided by 8192.
        // Output 109 falls at 100.14375 and wraps to 0.14375.
        const double pos = std::fmod (i * step, 100.0);
        const int k = (int)pos;
        const int next = (k + 1) % 100;
        const double expected = (k + (next - k) * (pos - k)) / 8192.0;
        ASSERT_NEAR (out[(size_t)i], expected, 2e-5) << "sample " << i;
    }
}

TEST (LoopPlayer, MonoFeedsBothInputsAndStereoOnMonoInputFeedsLeft)
{
    TempFolder temp;
    LoopPlayer mono;
    ASSERT_TRUE (mono.load (writeLoop (temp.root.getChildFile ("m.wav"), 1, 8, 48000)));
    // Rendered without prepare, so the one-to-one samples expected below rely on the initial
    // output rate being equal to the file's 48000.
    mono.active = true;
    juce::AudioBuffer<float> both (2, 4);
    both.clear();
    mono.render (both.getArrayOfWritePointers(), 2, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ (both.getSample (0, i), (float)i / 8192.0f);
        EXPECT_EQ (both.getSample (1, i), both.getSample (0, i));
    }

    LoopPlayer stereo;
    ASSERT_TRUE (stereo.load (writeLoop (temp.root.getChildFile ("s.wav"), 2, 8, 48000)));
    stereo.active = true;
    juce::AudioBuffer<float> io (2, 4);
    io.clear();
    // The buffer has two channels but render is told of one. This marker shows whether it writes
    // beyond the count.
    io.setSample (1, 0, 0.5f);
    stereo.render (io.getArrayOfWritePointers(), 1, 4);
    EXPECT_FLOAT_EQ (io.getSample (0, 1), 1.0f / 8192.0f);
    EXPECT_FLOAT_EQ (io.getSample (1, 0), 0.5f); // the second channel is left alone
}

TEST (LoopPlayer, OneSampleFileAndInactivePlayerLeaveTheInputLive)
{
    TempFolder temp;
    LoopPlayer player;
    // A single sample has no neighbour to interpolate towards, yet the file still loads; only the
    // render declines to play it.
    ASSERT_TRUE (player.load (writeLoop (temp.root.getChildFile ("one.wav"), 1, 1, 48000)));

    juce::AudioBuffer<float> io (2, 16);
    io.clear();
    io.setSample (0, 3, 0.25f);
    player.render (io.getArrayOfWritePointers(), 2, 16); // not active
    player.active = true;
    player.render (io.getArrayOfWritePointers(), 2, 16); // too short to loop
    EXPECT_EQ (io.getSample (0, 3), 0.25f);
}

TEST (LoopPlayer, ABusyLockKeepsTheLiveInput)
{
    TempFolder temp;
    LoopPlayer player;
    ASSERT_TRUE (player.load (writeLoop (temp.root.getChildFile ("l.wav"), 1, 32, 48000)));
    player.active = true;

    juce::AudioBuffer<float> io (1, 8);
    io.clear();
    io.setSample (0, 5, 0.75f);
    {
        // The lock is held by the very thread that renders, so a render that waited for it would
        // hang here forever. It has to try the lock and give up.
        const juce::SpinLock::ScopedLockType editorHolds (player.lock);
        player.render (io.getArrayOfWritePointers(), 1, 8);
    }
    EXPECT_EQ (io.getSample (0, 5), 0.75f);
    // Sample 5 comes out as 5 / 8192, which shows that the skipped block did not move the
    // position: the loop still starts at its beginning.
    player.render (io.getArrayOfWritePointers(), 1, 8);
    EXPECT_FLOAT_EQ (io.getSample (0, 5), 5.0f / 8192.0f);
}

TEST (LoopPlayer, AnAbsurdStepNeverReadsOutsideTheLoop)
{
    TempFolder temp;
    LoopPlayer player;
    ASSERT_TRUE (player.load (writeLoop (temp.root.getChildFile ("l.wav"), 1, 4, 48000)));
    // Set after load, which stores the file's own rate here.
    player.sourceRate = 768000.0; // sixteen times the output rate on a four-sample loop
    // The step becomes 768000 / 8000 = 96 file samples, 24 times round the loop for each output
    // sample. Subtracting the length once would leave the position far outside.
    player.prepare (8000);
    player.active = true;
    const auto out = renderChannel (player, 1, 64, 0);
    // Interpolating between samples of the loop cannot leave their range of 0 to 3 / 8192, so any
    // value beyond it was read from elsewhere.
    for (float v : out)
        EXPECT_TRUE (v >= 0.0f && v <= 3.0f / 8192.0f) << v;
    EXPECT_LT (player.position, 4.0);
}

TEST (LoopPlayer, StopRewindsAndPrepareFallsBackToADefaultRate)
{
    TempFolder temp;
    LoopPlayer player;
    ASSERT_TRUE (player.load (writeLoop (temp.root.getChildFile ("l.wav"), 1, 32, 48000)));
    player.active = true;
    renderChannel (player, 1, 10, 0);
    EXPECT_GT (player.position, 0.0);
    player.stop();
    EXPECT_FALSE (player.active.load());
    EXPECT_EQ (player.position, 0.0);

    // A rate that is not positive would give a useless step, so 48000 takes its place; a valid
    // rate is used as it is.
    player.prepare (-1.0);
    EXPECT_EQ (player.outputRate, 48000.0);
    player.prepare (96000.0);
    EXPECT_EQ (player.outputRate, 96000.0);
}

TEST (LoopFiles, OnlyRegularFilesAreListedAndLoaded)
{
    TempFolder temp;
    const auto folder = temp.root.getChildFile ("samples/Reverb");
    writeLoop (folder.getChildFile ("real.wav"), 1, 16, 48000);
    // The name ends in .wav, so only the kind of file can rule it out, not the extension.
    const auto fifo = folder.getChildFile ("x.wav");
    ASSERT_TRUE (test_support::makeFifo (fifo));

    const auto listed = reverb::findLoops (reverb::loopFolders (temp.root));
    ASSERT_EQ (listed.size(), 1);
    EXPECT_EQ (listed[0].getFileName(), "real.wav");

    LoopPlayer player;
    // Opening a fifo for reading normally waits until somebody writes to it, so load has to turn
    // it away before opening it.
    EXPECT_TRUE (test_support::returnsWithoutWaitingOn (fifo, [&] { EXPECT_FALSE (player.load (fifo)); }));
    EXPECT_TRUE (player.loadedName().isEmpty());
}

// Names from the disk need not be UTF-8. A file whose name a framework path
// cannot hold is left out; the others are listed as they are.
TEST (LoopFiles, AFileNameThatIsNotUtf8IsLeftOut)
{
    TempFolder temp;
    const auto folder = temp.root.getChildFile ("samples/Reverb");
    const auto real = writeLoop (folder.getChildFile ("real.wav"), 1, 16, 48000);
    writeLoop (folder.getChildFile (juce::String::fromUTF8 ("caf\xc3\xa9.wav")), 1, 16, 48000);
    for (const std::string name : { "a\x80"
                                    "bcdefghijklmnopqrstuvwxyz.wav",
                                    "X\xff.wav", "\xc3(.wav" })
    {
        std::error_code error;
        std::filesystem::copy_file (real.getFullPathName().toStdString(),
                                    folder.getFullPathName().toStdString() + "/" + name, error);
        ASSERT_FALSE (error) << error.message();
    }

    juce::StringArray names;
    for (const auto& f : reverb::findLoops (reverb::loopFolders (temp.root)))
        names.add (f.getFileName());
    EXPECT_EQ (names.joinIntoString (","), juce::String::fromUTF8 ("caf\xc3\xa9.wav,real.wav"));
}

// A header may claim far more samples than its file holds: the loop gets what
// the file holds, never a buffer the size of the claim.
TEST (LoopPlayer, AHeaderClaimingMoreThanTheFileHoldsIsNotBelieved)
{
    TempFolder temp;
    struct Case
    {
        const char* file;
        const char* tag;
        int offset;
        bool bigEndian;
    };
    // 2^27 bytes of 24-bit stereo: 22 million frames, 179 MB of samples.
    const Case cases[] = {
        { "lie.wav", "data", 4, false },
        { "lie.aiff", "SSND", 4, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file);
        const auto file = writeLoop (temp.root.getChildFile (c.file), 2, 100, 48000);
        // The size field directly follows the tag. In an AIFF file the COMM tag, its size and the
        // channel count take 4 + 4 + 2 bytes, so the frame count sits at offset 10.
        patchField (file, c.tag, c.offset, 1u << 27, c.bigEndian);
        if (c.bigEndian) // the AIFF frame count of the COMM chunk too
            patchField (file, "COMM", 10, (1u << 27) / 6, true);

        LoopPlayer player;
        ASSERT_TRUE (player.load (file)) << "what the file holds still plays";
        // One frame is two channels of three bytes. Even if every byte of the file were audio
        // there could be no more than size / 6 frames; the 100 written frames must all be there.
        EXPECT_LE (player.buffer.getNumSamples(), file.getSize() / 6);
        EXPECT_GE (player.buffer.getNumSamples(), 100);
        for (int i = 0; i < 100; ++i)
            ASSERT_FLOAT_EQ (player.buffer.getSample (1, i), (float)(1000 + i) / 8192.0f) << i;
    }
}

TEST (LoopPlayer, SamplesOfAbsurdSizeAreClamped)
{
    TempFolder temp;
    const auto file = temp.root.getChildFile ("loud.wav");
    {
        // The inner scope destroys the writer, which completes the header and closes the file
        // before it is loaded.
        auto stream = file.createOutputStream();
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        stream.release();
        const float inf = std::numeric_limits<float>::infinity();
        const float samples[] = { 3e38f, -3e38f, inf, -inf, std::nanf (""), 0.5f, -1.5f, 0.0f };
        const float* channels[] = { samples };
        ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, 8));
    }

    LoopPlayer player;
    ASSERT_TRUE (player.load (file));
    const float bound = LoopPlayer::maxSampleMagnitude;
    // Infinities are clamped like any large value and NaN becomes silence. -1.5 passes unchanged:
    // the bound is there against absurd values, not to keep samples within full scale.
    const float expected[] = { bound, -bound, bound, -bound, 0.0f, 0.5f, -1.5f, 0.0f };
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (player.buffer.getSample (0, i), expected[i]) << i;

    player.active = true;
    // Interpolation subtracts neighbours. From 3e38 to -3e38 that is a difference of 6e38, beyond
    // the largest float of about 3.4e38, so without the clamp the output could become infinite.
    for (float v : renderChannel (player, 1, 64, 0))
        ASSERT_TRUE (std::abs (v) <= bound) << v;
}
