#include "editor/shared/ParameterHandle.h"
#include "ProcessorRig.h"
#include "editor/shared/HandleTable.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>

namespace
{
using reverb::params::Handle;

int indexOf (rig::Plugin& plugin, const char* id) { return plugin.parameter (id).getParameterIndex(); }
} // namespace

TEST (ParameterHandle, NestedGesturesReachHostAndHistoryOnce)
{
    rig::Plugin plugin;
    plugin.settle();
    auto mix = plugin.handle ("mix");

    mix.beginGesture();
    mix.beginGesture();
    EXPECT_EQ (mix.openGestures(), 2);
    EXPECT_EQ (plugin.workspace().activeGestures, 1);
    mix.setNormalised (mix.toNormalised (55.0f));
    mix.endGesture();
    EXPECT_EQ (plugin.workspace().activeGestures, 1);
    EXPECT_TRUE (plugin.host.ends.empty());
    mix.endGesture();

    EXPECT_EQ (plugin.host.begins, std::vector<int> { indexOf (plugin, "mix") });
    EXPECT_EQ (plugin.host.ends, std::vector<int> { indexOf (plugin, "mix") });
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    ASSERT_EQ (plugin.history().activeHistory().undo.size(), 1u);
    EXPECT_EQ (plugin.history().undoLabel(), "Mix");
}

TEST (ParameterHandle, DragOfTheMixIsOneUndoStepLabelledWithItsName)
{
    rig::Plugin plugin;
    plugin.settle();
    ASSERT_FLOAT_EQ (plugin.real ("mix"), 30.0f);
    auto mix = plugin.handle ("mix");

    mix.beginGesture();
    for (float v = 31.0f; v <= 50.0f; v += 1.0f)
    {
        mix.setNormalised (mix.toNormalised (v));
        plugin.history().tick(); // the workspace's timer keeps running during a drag
    }
    mix.endGesture();
    plugin.settle();

    EXPECT_FLOAT_EQ (plugin.real ("mix"), 50.0f);
    ASSERT_EQ (plugin.history().activeHistory().undo.size(), 1u);
    EXPECT_EQ (plugin.history().undoLabel(), plugin.parameter ("mix").getName (64));
    ASSERT_TRUE (plugin.history().undo());
    EXPECT_FLOAT_EQ (plugin.real ("mix"), 30.0f);
}

TEST (ParameterHandle, EndsOnAnIdleHandleDoNothing)
{
    rig::Plugin plugin;
    auto mix = plugin.handle ("mix");

    mix.endGesture();
    mix.endAllGestures();
    mix.beginGesture();
    mix.endAllGestures();
    mix.endAllGestures();
    mix.endGesture();

    EXPECT_EQ (plugin.host.begins.size(), 1u);
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    EXPECT_EQ (mix.openGestures(), 0);
}

TEST (ParameterHandle, BypassGesturesReachOnlyTheHost)
{
    rig::Plugin plugin;
    plugin.settle();
    Handle bypass (plugin.processor->bypassParameter, {});

    bypass.beginGesture();
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    bypass.setNormalised (1.0f);
    bypass.endGesture();
    plugin.settle();

    EXPECT_EQ (plugin.host.begins.size(), 1u);
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    EXPECT_FALSE (plugin.history().canUndo());
}

TEST (ParameterHandle, MovingTransfersAnOpenGesture)
{
    rig::Plugin plugin;
    std::optional<Handle> from (plugin.handle ("width"));
    from->beginGesture();

    Handle to (std::move (*from));
    EXPECT_EQ (to.openGestures(), 1);
    EXPECT_EQ (from->openGestures(), 0);
    EXPECT_FALSE (from->isBound());
    from.reset();
    EXPECT_TRUE (plugin.host.ends.empty());
    EXPECT_EQ (plugin.workspace().activeGestures, 1);

    to.endGesture();
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
}

TEST (ParameterHandle, AssigningOverAHandleEndsItsOpenGesture)
{
    rig::Plugin plugin;
    auto decay = plugin.handle ("decayplate");
    decay.beginGesture();

    decay = plugin.handle ("decayhall");

    EXPECT_EQ (plugin.host.ends, std::vector<int> { indexOf (plugin, "decayplate") });
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    EXPECT_EQ (decay.openGestures(), 0);
    EXPECT_EQ (decay.getParameter(), &plugin.parameter ("decayhall"));
}

TEST (ParameterHandle, DestroyedInMidGestureClosesHostGestureAndCommitsStep)
{
    rig::Plugin plugin;
    plugin.settle();
    {
        auto predelay = plugin.handle ("predelay");
        predelay.beginGesture();
        predelay.beginGesture();
        predelay.setNormalised (0.9f);
    }
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    ASSERT_EQ (plugin.history().activeHistory().undo.size(), 1u);
    EXPECT_EQ (plugin.history().undoLabel(), "Pre-delay");
}

TEST (ParameterHandle, SetAsGestureIsOneCompleteStep)
{
    rig::Plugin plugin;
    plugin.setReal ("mix", 70.0f);
    plugin.settle();
    const auto steps = plugin.history().activeHistory().undo.size();
    auto mix = plugin.handle ("mix");

    mix.setAsGesture (30.0f);

    EXPECT_FLOAT_EQ (plugin.real ("mix"), 30.0f);
    EXPECT_EQ (plugin.host.begins.size(), 1u);
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (plugin.history().activeHistory().undo.size(), steps + 1);
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
}

// A handle whose id names no parameter must not report a gesture to the
// workspace (it would stay counted as open and block undo) nor touch the
// missing parameter on any path.
TEST (ParameterHandle, WithoutAParameterEveryPathDoesNothing)
{
    rig::Plugin plugin;
    plugin.settle();
    int calls = 0;
    Handle none (nullptr, [&] (bool, const juce::String&) { ++calls; });
    auto unknown = plugin.handle ("nosuchid");
    ASSERT_FALSE (unknown.isBound());

    for (auto* h : { &none, &unknown })
    {
        h->beginGesture();
        h->setNormalised (0.5f);
        h->setAsGesture (1.0f);
        h->endGesture();
        h->endAllGestures();
        EXPECT_EQ (h->openGestures(), 0);
        EXPECT_EQ (h->normalised(), 0.0f);
        EXPECT_TRUE (h->valueText().isEmpty());
    }

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    EXPECT_TRUE (plugin.host.begins.empty());
    plugin.history().beginGesture ("probe"); // the history has no gesture left open
    plugin.history().endGesture();
    EXPECT_FALSE (plugin.history().canUndo());
}

TEST (ParameterHandle, WorkspaceCallbackIgnoresAnEndWithoutBegin)
{
    rig::Plugin plugin;
    plugin.settle();
    auto notify = reverb::params::workspaceGestures (plugin.workspace());

    notify (false, {});
    EXPECT_EQ (plugin.workspace().activeGestures, 0);

    notify (true, "Mix");
    plugin.setReal ("mix", 80.0f);
    notify (false, {});
    notify (false, {});
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
    EXPECT_EQ (plugin.history().activeHistory().undo.size(), 1u);
}

TEST (ParameterHandle, SetNormalisedClampsAndRefusesNonFiniteValues)
{
    rig::Plugin plugin;
    auto width = plugin.handle ("width");
    width.beginGesture();
    width.setNormalised (0.25f);
    width.setNormalised (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (width.normalised(), 0.25f);
    width.setNormalised (7.0f);
    EXPECT_FLOAT_EQ (width.normalised(), 1.0f);
    width.endGesture();
}

TEST (HandleTable, HoldsTheThirteenGraphHandlesInOrder)
{
    rig::Plugin plugin;
    auto table = reverb::params::fillHandleTable ([&] (const juce::String& id) { return plugin.handle (id); });

    for (size_t i = 0; i < reverb::params::HandleTable::ids.size(); ++i)
        EXPECT_EQ (table[i].getParameter(), &plugin.parameter (reverb::params::HandleTable::ids[i])) << i;
    EXPECT_EQ (table.lowcut.getParameter(), &plugin.parameter ("lowcut"));
    EXPECT_EQ (table.width.getParameter(), &plugin.parameter ("width"));

    table.deessthr.beginGesture();
    auto moved = std::move (table);
    moved.deessthr.endGesture();
    EXPECT_EQ (plugin.host.ends.size(), 1u);
    EXPECT_EQ (plugin.workspace().activeGestures, 0);
}
