#pragma once

#include "plugin/ReverbProcessor.h"
#include "plugin/Settings.h"
#include "presets/FactoryPresets.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wspresets
{
// A fresh processor over an empty presets folder, with both optional
// buttons hidden.
class PresetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        presetsDir().deleteRecursively();
        processor.reset (dynamic_cast<reverb::ReverbProcessor*> (createPluginFilter()));
        ASSERT_NE (processor, nullptr);
        showButtons (false, false);
    }

    void TearDown() override
    {
        processor.reset();
        presetsDir().deleteRecursively();
    }

    // The folder as the tests expect it, looked up without creating it.
    static juce::File presetsDir()
    {
        return juce::File (juce::String (std::getenv ("XDG_CONFIG_HOME"))).getChildFile ("Tarnwick/Reverb/Presets");
    }

    // By hand: getChildFile would take a name starting with "~" for a home folder.
    static juce::File presetFile (const juce::String& fileName)
    {
        return juce::File (presetsDir().getFullPathName() + "/" + fileName);
    }

    static void writeRaw (const juce::String& fileName, const std::string& bytes)
    {
        presetsDir().createDirectory();
        ASSERT_TRUE (presetFile (fileName).replaceWithData (bytes.data(), bytes.size()));
    }

    static std::string readRaw (const juce::String& fileName)
    {
        juce::MemoryBlock block;
        presetFile (fileName).loadFileAsData (block);
        return block.toString().toStdString();
    }

    void showButtons (bool mixLock, bool wetOnly)
    {
        processor->settings->file().setValue ("mixLockButton", mixLock);
        processor->settings->file().setValue ("wetOnlyButton", wetOnly);
    }

    reverb::Workspace& ws() { return processor->workspace; }

    void set (const juce::String& id, float value)
    {
        auto* p = processor->parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float real (const juce::String& id) { return processor->parameters.getRawParameterValue (id)->load(); }

    juce::var refValue (const juce::String& id)
    {
        return processor->parameters.state.getChildWithName ("PresetRef").getProperty (id);
    }

    // Number of undo steps of the active register, counted by undoing them
    // all and redoing them again.
    int undoSteps()
    {
        auto& h = ws().history;
        int n = 0;
        while (h.undo())
            ++n;
        for (int i = 0; i < n; ++i)
            h.redo();
        return n;
    }

    std::unique_ptr<reverb::ReverbProcessor> processor;
};

inline int factoryIndexOf (const std::string& name)
{
    for (int i = 0; i < reverb::factory::count(); ++i)
        if (reverb::factory::nameOf (i) == name)
            return i;
    return -1;
}
} // namespace wspresets
