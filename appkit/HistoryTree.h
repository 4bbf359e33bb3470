#pragma once

// The serialised form of a CompareHistory: a "Workspace" tree with the live
// state and one snapshot per register. The history writes and reads it; an
// owner that screens or patches a stored tree goes through these functions,
// never through the tree's names.

#include <juce_data_structures/juce_data_structures.h>

#include <functional>
#include <vector>

namespace quorvane::appkit::historytree
{
// A tree of the form: schema, register count, active register, the live state
// and, per register, its snapshot (an invalid state leaves it empty).
juce::ValueTree make (int schema, int registers, int active, const juce::ValueTree& live,
                      const std::vector<juce::ValueTree>& snapshots);

bool isHistoryTree (const juce::ValueTree& tree);
int schemaOf (const juce::ValueTree& tree); // 0 when missing
int activeOf (const juce::ValueTree& tree); // 0 when missing

// The live state the tree holds; invalid when it holds none.
juce::ValueTree liveState (const juce::ValueTree& tree);

// Makes state the tree's live state. Nothing happens to a tree without one.
void replaceLive (juce::ValueTree& tree, const juce::ValueTree& state);

// Each snapshot in stored order, with its register index (-1 when missing)
// and its state (invalid when it is empty).
void forEachSnapshot (const juce::ValueTree& tree,
                      const std::function<void (int index, const juce::ValueTree& state)>& visit);

// Replaces the state of each snapshot that holds one by what replacement
// returns for it; an invalid result leaves the snapshot empty.
void replaceSnapshots (juce::ValueTree& tree,
                       const std::function<juce::ValueTree (const juce::ValueTree& state)>& replacement);
} // namespace quorvane::appkit::historytree
