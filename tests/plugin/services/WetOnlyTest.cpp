/*
 * Renders fresh processors with wet only on or off and compares them with processors whose mix is
 * set to 100 by hand. Prepare and the blocks get their own settings, which shows that the forcing
 * applies in both places. The fixture switches the button setting on first, because wet only has
 * no effect while the button is hidden.
 */
#include "ServicesFixture.h"

namespace services
{
namespace
{
class WetOnly : public ::testing::Test
{
protected:
    void SetUp() override { showWetOnlyButton (true); }
    // The settings object is shared, so the value would otherwise reach later tests.
    void TearDown() override { showWetOnlyButton (false); }

    static void showWetOnlyButton (bool shown) { reverb::Settings::shared()->file().setValue ("wetOnlyButton", shown); }
};

// The output of a fresh processor prepared at one mix and run at another.
std::vector<std::vector<float>> runWithMix (float mixAtPrepare, float mixInBlocks, bool wetOnlyAtPrepare = false,
                                            bool wetOnlyInBlocks = false)
{
    auto p = makeProcessor();
    setReal (*p, "mix", mixAtPrepare);
    p->workspace.setWetOnly (wetOnlyAtPrepare);
    prepare (*p);

    setReal (*p, "mix", mixInBlocks);
    p->workspace.setWetOnly (wetOnlyInBlocks);
    auto out = run (*p, 20);
    EXPECT_FLOAT_EQ (p->parameters.getRawParameterValue ("mix")->load(), mixInBlocks)
        << "wet only leaves the mix parameter alone";
    return out;
}

TEST_F (WetOnly, ForcesFullMixInPrepareAndInEveryBlock)
{
    // Each case runs as a processor without wet only whose mix is 100 where
    // wet only is in force.
    struct Case
    {
        const char* name;
        bool wetOnlyAtPrepare;
        bool wetOnlyInBlocks;
    };
    const Case cases[] = {
        { "blocks only", false, true },
        { "prepare only", true, false },
        { "both", true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const float mix = 0.0f;
        // For "blocks only" this prepares at 0 and runs at 100; the processor under test keeps its
        // mix at 0 throughout.
        const auto expected = runWithMix (c.wetOnlyAtPrepare ? 100.0f : mix, c.wetOnlyInBlocks ? 100.0f : mix);
        const auto unforced = runWithMix (mix, mix);
        ASSERT_GT (largestDifference (expected, unforced), 1e-3) << "the case must show the forced mix";

        EXPECT_LT (largestDifference (runWithMix (mix, mix, c.wetOnlyAtPrepare, c.wetOnlyInBlocks), expected), 1e-7);
    }
}

TEST_F (WetOnly, AHiddenButtonLeavesTheMixAsSet)
{
    showWetOnlyButton (false);
    // 30 is far from 100, so a mix forced in spite of the hidden button would show.
    const auto asSet = runWithMix (30.0f, 30.0f);
    EXPECT_LT (largestDifference (runWithMix (30.0f, 30.0f, true, true), asSet), 1e-7);
}
} // namespace
} // namespace services
