/*
 * Builds and reads the ValueTree form of a history, keeping its node and property names in one
 * place. States sit in holder nodes, one for the live state and one per register, and hold and
 * heldState are the pair through which they are written and read. Reading hands out the nodes
 * themselves rather than copies, so a caller that wants to keep a state elsewhere must copy it.
 */
#include "appkit/HistoryTree.h"

namespace quorvane::appkit::historytree
{
namespace
{
struct Ids
{
    const juce::Identifier workspace { "Workspace" };
    const juce::Identifier schema { "schema" };
    const juce::Identifier count { "count" };
    const juce::Identifier active { "active" };
    const juce::Identifier live { "Live" };
    const juce::Identifier snaps { "Snaps" };
    const juce::Identifier snap { "Snap" };
    const juce::Identifier index { "i" };
};

// Built at first use, so other static objects cannot reach the identifiers before they exist.
const Ids& ids()
{
    static const Ids instance;
    return instance;
}

// A holder keeps its state as its only child.
void hold (juce::ValueTree holder, const juce::ValueTree& state)
{
    // Emptying comes first, so an invalid state clears the holder. The holder is passed by value
    // but refers to the same node.
    holder.removeAllChildren (nullptr);
    if (state.isValid())
        holder.appendChild (state, nullptr);
}

juce::ValueTree heldState (const juce::ValueTree& holder)
{
    return holder.getNumChildren() > 0 ? holder.getChild (0) : juce::ValueTree();
}
} // namespace

// The states become children without being copied, so they must not belong to another tree.
juce::ValueTree make (int schema, int registers, int active, const juce::ValueTree& live,
                      const std::vector<juce::ValueTree>& snapshots)
{
    const auto& id = ids();
    juce::ValueTree tree (id.workspace);
    tree.setProperty (id.schema, schema, nullptr);
    tree.setProperty (id.count, registers, nullptr);
    tree.setProperty (id.active, active, nullptr);

    juce::ValueTree liveHolder (id.live);
    hold (liveHolder, live);
    tree.appendChild (liveHolder, nullptr);

    juce::ValueTree snaps (id.snaps);
    // An invalid snapshot still gets its holder: for 4 registers the indices 0 to 3 are written,
    // filled or not.
    for (int i = 0; i < (int)snapshots.size(); ++i)
    {
        juce::ValueTree snap (id.snap);
        snap.setProperty (id.index, i, nullptr);
        hold (snap, snapshots[(size_t)i]);
        snaps.appendChild (snap, nullptr);
    }
    tree.appendChild (snaps, nullptr);
    return tree;
}

// Looks at the type only; whether a live state is present has to be asked separately.
bool isHistoryTree (const juce::ValueTree& tree) { return tree.hasType (ids().workspace); }

int schemaOf (const juce::ValueTree& tree) { return (int)tree.getProperty (ids().schema, 0); }

// The value comes back unchecked, so the caller must compare it with its own register count.
int activeOf (const juce::ValueTree& tree) { return (int)tree.getProperty (ids().active, 0); }

juce::ValueTree liveState (const juce::ValueTree& tree) { return heldState (tree.getChildWithName (ids().live)); }

void replaceLive (juce::ValueTree& tree, const juce::ValueTree& state)
{
    auto holder = tree.getChildWithName (ids().live);
    // An existing but empty holder is filled; only a tree without the holder stays unchanged.
    if (holder.isValid())
        hold (holder, state);
}

void forEachSnapshot (const juce::ValueTree& tree,
                      const std::function<void (int index, const juce::ValueTree& state)>& visit)
{
    // Without a snapshot node the loop runs zero times. Indices are passed on as stored, so visit
    // must check their range.
    for (const auto& snap : tree.getChildWithName (ids().snaps))
        visit ((int)snap.getProperty (ids().index, -1), heldState (snap));
}

void replaceSnapshots (juce::ValueTree& tree,
                       const std::function<juce::ValueTree (const juce::ValueTree& state)>& replacement)
{
    for (auto snap : tree.getChildWithName (ids().snaps))
        if (const auto state = heldState (snap); state.isValid())
            hold (snap, replacement (state));
}
} // namespace quorvane::appkit::historytree
