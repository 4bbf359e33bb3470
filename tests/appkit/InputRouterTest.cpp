/*
 * Tests the router that copies interface channels to the processor's inputs according to the
 * wanted selection. Started puts a router in the state after a device start, and Block supplies
 * constant input channels and collects the output. A test calls want to change the choice and run
 * to push one block through pick. The gain ramp and the peaks live in the router between blocks,
 * so the order and length of the blocks matter.
 */
#include "appkit/InputRouter.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvane::appkit::standalone_inputs_held;
using Selection = StandaloneInputs::InputSelection;

namespace
{
// Interface channel k carries the constant (k + 1) / 10, so every output
// sample tells which channels it came from.
struct Block
{
    // The pointer tables refer to this object's own vectors. A copied Block would still point into
    // the original, so run it where it was built.
    Block (int deviceInputs, int pluginInputs, int length) : n (length)
    {
        for (int k = 0; k < deviceInputs; ++k)
            in.emplace_back ((size_t)n, (float)(k + 1) / 10.0f);
        // Outputs start at -1, a value no case expects, so a sample the router fails to write
        // cannot pass for silence.
        out.assign ((size_t)pluginInputs, std::vector<float> ((size_t)n, -1.0f));
        for (auto& c : in)
            inPointers.push_back (c.data());
        for (auto& c : out)
            outPointers.push_back (c.data());
    }

    void run (StandaloneInputs::Router& router)
    {
        router.pick (inPointers.data(), (int)inPointers.size(), outPointers.data(), (int)outPointers.size(), n);
    }

    int n;
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inPointers;
    std::vector<float*> outPointers;
};

// A router as a device start leaves it, playing the selection.
struct Started : StandaloneInputs::Router
{
    // The selection is wanted before the reset, so the router starts on it with no fade. Bit k of
    // active stands for interface channel k; the default 0xF opens the first four. At 48000 Hz a
    // fade of 20 ms is 960 samples.
    explicit Started (const Selection& selection, std::uint64_t active = 0xF)
    {
        want (selection);
        reset (active, 48000.0);
    }
};

TEST (InputRouter, RoutesSinglesSumsAndPairs)
{
    struct Case
    {
        const char* text;
        float left, right;
    };
    // A sum halves each input: "1+3" gives (0.1 + 0.3) / 2 = 0.2. For "2+2" the two halves of 0.2
    // add up to 0.2 again.
    const Case cases[] = {
        { "3", 0.3f, 0.3f },   { "1/2", 0.1f, 0.2f }, { "2/1", 0.2f, 0.1f },
        { "1+3", 0.2f, 0.2f }, { "2+2", 0.2f, 0.2f }, // one input summed with itself plays at full level
    };
    for (const auto& c : cases)
    {
        Started router (*Selection::parse (c.text));
        Block block (4, 2, 64);
        block.run (router);
        EXPECT_FLOAT_EQ (block.out[0][63], c.left) << c.text;
        EXPECT_FLOAT_EQ (block.out[1][63], c.right) << c.text;
        EXPECT_FLOAT_EQ (block.out[0][0], c.left) << c.text << ": a started device plays the choice at once";
    }
}

TEST (InputRouter, AChangeFadesOverTwentyMilliseconds)
{
    Started router (Selection::one (0));
    router.want (*Selection::parse ("1/2"));

    Block block (2, 2, 960);
    block.run (router);
    // The right side moves from input 1 to input 2 linearly, the left stays.
    EXPECT_FLOAT_EQ (block.out[0][500], 0.1f);
    // Sample 479 is the 480th of 960, so both inputs weigh one half: 0.05 + 0.1 = 0.15.
    EXPECT_NEAR (block.out[1][479], 0.1f * 0.5f + 0.2f * 0.5f, 1e-4f);
    EXPECT_NEAR (block.out[1][959], 0.2f, 1e-4f);
    // About a tenth of the way the value is near 0.1105. The bounds rule out both a jump to the
    // new input and a fade that has not begun.
    EXPECT_GT (block.out[1][100], 0.1f);
    EXPECT_LT (block.out[1][100], 0.12f);
    // Two samples of the ramp are left after 960, which is why the checks above allow a small
    // difference. The short block below plays them, and the gains then have to be exactly 1 and 0.
    EXPECT_EQ (router.rampRemaining(), 2);

    Block tail (2, 2, 2);
    tail.run (router);
    EXPECT_EQ (router.rampRemaining(), 0);
    // The first argument is the output row, here the right side, and the second the input channel.
    EXPECT_EQ (router.gain (1, 1), 1.0f);
    EXPECT_EQ (router.gain (1, 0), 0.0f);
}

TEST (InputRouter, ReadsOnlyActiveChannelsInTheDeviceOrder)
{
    // Channels 1 and 3 active: the device hands their samples at positions 0 and 1.
    Started router (*Selection::parse ("4/2"), 0b1010);
    Block block (2, 2, 16);
    block.run (router);
    EXPECT_FLOAT_EQ (block.out[0][8], 0.2f); // channel 3 = device array 1
    EXPECT_FLOAT_EQ (block.out[1][8], 0.1f);

    // An inactive channel plays silence.
    Started silent (Selection::one (0), 0b1010);
    Block quiet (2, 2, 16);
    quiet.run (silent);
    EXPECT_FLOAT_EQ (quiet.out[0][8], 0.0f);
}

TEST (InputRouter, FurtherPluginInputsCopyTheThirdRow)
{
    Started router (*Selection::parse ("1/2"));
    Block block (4, 4, 8);
    block.run (router);
    EXPECT_FLOAT_EQ (block.out[0][4], 0.1f);
    EXPECT_FLOAT_EQ (block.out[1][4], 0.2f);
    EXPECT_FLOAT_EQ (block.out[2][4], 0.0f); // a pair leaves the further inputs silent
    EXPECT_FLOAT_EQ (block.out[3][4], 0.0f);

    // Unlike a pair, a single input reaches all the processor's inputs, also the third and fourth.
    Started single (Selection::one (3));
    Block wide (4, 4, 8);
    wide.run (single);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (wide.out[(size_t)i][4], 0.4f) << i;
}

TEST (InputRouter, KeepsTheLargestLevelUntilTaken)
{
    Started router (Selection::one (0));
    Block block (2, 2, 32);
    // Channel 1 is not part of the selection, yet its peak is kept: the meters cover inputs that
    // are not playing. The sample is negative because the peak is a magnitude.
    block.in[1][7] = -0.9f;
    block.run (router);
    EXPECT_FLOAT_EQ (router.takePeak (1), 0.9f);
    // Taking a peak clears it, so a second take with no block in between gives 0.
    EXPECT_FLOAT_EQ (router.takePeak (1), 0.0f);
    EXPECT_FLOAT_EQ (router.takePeak (0), 0.1f);
    // Channel 5 lies outside the active mask 0xF and has no samples to measure.
    EXPECT_FLOAT_EQ (router.takePeak (5), 0.0f);
}

TEST (InputRouter, PickingAllocatesNothing)
{
    Started router (Selection::one (0));
    Block block (4, 2, 256);
    router.want (*Selection::parse ("3+4"));
    const test_support::AllocationCount count;
    // 8 blocks of 256 are 2048 samples. The fade takes about 960 of them, so both the ramp and the
    // steady state after it are counted.
    for (int i = 0; i < 8; ++i)
        block.run (router);
    EXPECT_EQ (count.allocations(), 0);
}
} // namespace
