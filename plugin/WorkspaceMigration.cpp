// Migration of restored states: older states had one "decay" and one "tone"
// parameter instead of one per mode, and a "level" that no longer exists.

#include "plugin/Workspace.h"

#include "plugin/ParameterLayout.h"
#include "plugin/ParameterTree.h"
#include "plugin/StateIds.h"

namespace reverb
{
namespace
{
const juce::Identifier modeId { "mode" };
const juce::Identifier levelId { "level" };

// Clamps the mode index to 0..3, so an index of 5 selects row 3 rather than reading past the
// table.
const params::ModeRow& targetRow (const params::LegacyRow& row, int modeIndex)
{
    return (*row.perMode)[(size_t)juce::jlimit (0, 3, modeIndex)];
}

// Carries the old value over, limited to the target's range; a value that finiteNumber rejects
// becomes the target's default.
double migratedValue (const juce::var& legacyValue, const params::ModeRow& target)
{
    if (auto number = paramtree::finiteNumber (legacyValue))
        return juce::jlimit ((double)target.min, (double)target.max, *number);
    return target.defaultValue;
}

int modeIndexOf (const juce::var& modeValue) { return params::modeIndex ((float)(double)modeValue); }
} // namespace

// Works on the tree in place and recurses, so each nested state converts by its own mode and falls
// back to the enclosing one's. restorationOf starts it at mode 0, before the live state is
// screened.
void Workspace::migrateLegacy (juce::ValueTree& tree, int inheritedModeIndex)
{
    const auto& ids = stateIds();

    int mode = inheritedModeIndex;
    const auto modeChild = tree.getChildWithProperty (ids.id, modeId.toString());
    if (modeChild.isValid() && modeChild.hasProperty (ids.value))
        mode = modeIndexOf (modeChild[ids.value]);

    for (const auto& row : params::legacyRows)
    {
        const juce::Identifier legacyId (row.id);

        auto legacy = tree.getChildWithProperty (ids.id, legacyId.toString());
        if (legacy.isValid() && legacy.hasType (ids.param))
        {
            const auto& target = targetRow (row, mode);
            // A per-mode parameter already present wins: the legacy value is then dropped, not
            // merged.
            if (! tree.getChildWithProperty (ids.id, target.id).isValid())
            {
                juce::ValueTree param (ids.param);
                param.setProperty (ids.id, target.id, nullptr);
                // A legacy child without a value counts as holding the legacy row's default, which
                // is still limited to the target's range.
                param.setProperty (ids.value, migratedValue (legacy.getProperty (ids.value, row.defaultValue), target),
                                   nullptr);
                tree.appendChild (param, nullptr);
            }
            tree.removeChild (legacy, nullptr);
        }

        // A preset reference keeps its values as properties named by parameter id, not as child
        // nodes, so it needs its own conversion.
        if (tree.hasType (ids.presetRef) && tree.hasProperty (legacyId))
        {
            // The preset may have been stored in another mode than the live state, so its own mode
            // comes first.
            const int refMode = tree.hasProperty (modeId) ? modeIndexOf (tree[modeId]) : mode;
            const auto& target = targetRow (row, refMode);
            const juce::Identifier targetId (target.id);
            if (! tree.hasProperty (targetId))
                tree.setProperty (targetId, migratedValue (tree[legacyId], target), nullptr);
            tree.removeProperty (legacyId, nullptr);
        }
    }

    for (auto child : tree)
        if (! child.hasType (ids.param))
            migrateLegacy (child, mode);
}

void Workspace::stripObsolete (juce::ValueTree& tree)
{
    const auto& ids = stateIds();
    // Runs backwards so that removing child i leaves the indices still to visit unchanged.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        auto child = tree.getChild (i);
        if (child.hasType (ids.presetRef))
            child.removeProperty (levelId, nullptr);
        else if (child.hasType (ids.param) && child[ids.id].toString() == levelId.toString())
            tree.removeChild (i, nullptr);
        else
            stripObsolete (child);
    }
}
} // namespace reverb
