/*
 * Checks how a compare history is laid out in a ValueTree and how it is read and changed. Most
 * checks start from the tree that written() makes, with four registers and one live state, then
 * damage or replace a part and read it back through the historytree functions. The mix value
 * serves as each state's fingerprint, and -1 stands for a state that is not there. The child names
 * \"Live\" and \"Snaps\" and the property \"i\" are used directly, so a change to the stored
 * layout must be matched here.
 */
#include "appkit/HistoryTree.h"

#include "HistoryStates.h"

#include <gtest/gtest.h>

#include <vector>

namespace historytree = quorvane::appkit::historytree;

using history_states::mixOf;
using history_states::stateWithMix;

namespace
{
struct Seen
{
    int index;
    double mix; // -1 for an empty snapshot
};

// Flattens the visits into a list, in visiting order, so that a test can compare count, index and
// content. An invalid state is recorded as -1 and not skipped, which keeps empty registers
// countable.
std::vector<Seen> snapshotsOf (const juce::ValueTree& tree)
{
    std::vector<Seen> seen;
    historytree::forEachSnapshot (tree, [&] (int index, const juce::ValueTree& state) {
        seen.push_back ({ index, state.isValid() ? mixOf (state) : -1.0 });
    });
    return seen;
}

// Registers 0 (30 %) and 2 (50 %) filled, 1 empty, 3 active; live 40 %.
juce::ValueTree written()
{
    return historytree::make (1, 4, 3, stateWithMix (40.0), { stateWithMix (30.0), {}, stateWithMix (50.0), {} });
}
} // namespace

TEST (HistoryTree, ReadsWhatItWrites)
{
    const auto tree = written();
    EXPECT_TRUE (historytree::isHistoryTree (tree));
    EXPECT_EQ (historytree::schemaOf (tree), 1);
    EXPECT_EQ (historytree::activeOf (tree), 3);
    EXPECT_EQ (mixOf (historytree::liveState (tree)), 40.0);

    const auto seen = snapshotsOf (tree);
    ASSERT_EQ (seen.size(), 4u);
    const double expected[] = { 30.0, -1.0, 50.0, -1.0 };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (seen[(size_t)i].index, i);
        EXPECT_EQ (seen[(size_t)i].mix, expected[i]) << "register " << i;
    }
}

TEST (HistoryTree, MissingPartsReadAsNothing)
{
    // Two ways to have no live state: the holder is gone, or it is there with nothing in it. Both
    // read as an invalid tree.
    auto noLive = written();
    noLive.removeChild (noLive.getChildWithName ("Live"), nullptr);
    EXPECT_FALSE (historytree::liveState (noLive).isValid());

    auto emptyLive = written();
    emptyLive.getChildWithName ("Live").removeAllChildren (nullptr);
    EXPECT_FALSE (historytree::liveState (emptyLive).isValid());

    // Without any properties or children the numbers read as 0 and no snapshot is visited.
    juce::ValueTree bare ("Workspace");
    EXPECT_EQ (historytree::schemaOf (bare), 0);
    EXPECT_EQ (historytree::activeOf (bare), 0);
    EXPECT_TRUE (snapshotsOf (bare).empty());
    EXPECT_FALSE (historytree::isHistoryTree (juce::ValueTree ("Other")));

    auto unnumbered = written();
    // A snapshot that lost its number is still visited, with index -1, so readers must check the
    // index before using it as a register.
    unnumbered.getChildWithName ("Snaps").getChild (0).removeProperty ("i", nullptr);
    EXPECT_EQ (snapshotsOf (unnumbered).front().index, -1);
}

TEST (HistoryTree, ReplaceLiveKeepsOneStateAndNeverAddsAHolder)
{
    auto tree = written();
    // A second state in the holder shows that replacing clears all of them: two children go in,
    // one with 60 comes out.
    tree.getChildWithName ("Live").appendChild (stateWithMix (99.0), nullptr);
    historytree::replaceLive (tree, stateWithMix (60.0));
    EXPECT_EQ (tree.getChildWithName ("Live").getNumChildren(), 1);
    EXPECT_EQ (mixOf (historytree::liveState (tree)), 60.0);

    // A tree with no \"Live\" child is left as it was.
    juce::ValueTree other ("ReverbState");
    historytree::replaceLive (other, stateWithMix (60.0));
    EXPECT_EQ (other.getNumChildren(), 0);
}

TEST (HistoryTree, ReplaceSnapshotsVisitsOnlyFilledOnesAndMayEmptyThem)
{
    auto tree = written();
    int calls = 0;
    historytree::replaceSnapshots (tree, [&] (const juce::ValueTree& state) {
        ++calls;
        // Register 0 holds 30 and is emptied; register 2 holds 50 and becomes 51. The empty
        // registers 1 and 3 get no call, hence two calls for four registers.
        return mixOf (state) == 30.0 ? juce::ValueTree() : stateWithMix (mixOf (state) + 1.0);
    });
    EXPECT_EQ (calls, 2);

    const auto seen = snapshotsOf (tree);
    ASSERT_EQ (seen.size(), 4u);
    EXPECT_EQ (seen[0].mix, -1.0) << "an invalid replacement empties the snapshot";
    EXPECT_EQ (seen[1].mix, -1.0);
    EXPECT_EQ (seen[2].mix, 51.0);
    EXPECT_EQ (seen[3].mix, -1.0);
    EXPECT_EQ (mixOf (historytree::liveState (tree)), 40.0) << "the live state is no snapshot";
}
