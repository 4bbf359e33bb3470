// Feeds arbitrary state blocks to the processor as a host would. A block the
// processor refuses leaves the whole state as it was, switches included; one
// it takes saves a state that reads back to the same parameters.

#include "plugin/ReverbProcessor.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
struct Rig
{
    Rig()
    {
        // Never the real user's settings.
        const auto home = juce::File::createTempFile ("fuzz-home");
        home.getChildFile (".config").createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        ::setenv ("XDG_CONFIG_HOME", home.getChildFile (".config").getFullPathName().toRawUTF8(), 1);
        framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor.reset (dynamic_cast<reverb::ReverbProcessor*> (createPluginFilter()));

        // Switches on and a register filled, so that a refused block that
        // still changed them shows.
        processor->bypassParameter->setValueNotifyingHost (1.0f);
        processor->workspace.setMixLock (true);
        processor->workspace.setWetOnly (true);
        processor->workspace.history.selectRegister (1);
    }

    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    std::unique_ptr<reverb::ReverbProcessor> processor;
};

Rig& rig()
{
    static Rig instance;
    return instance;
}

juce::MemoryBlock saved (juce::AudioProcessor& p)
{
    juce::MemoryBlock b;
    p.getStateInformation (b);
    return b;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = *rig().processor;

    // Half of the inputs are XML text: wrap them in a well-formed block header
    // so that the fuzzer reaches the tree handling, not only the header checks.
    juce::MemoryBlock block;
    if (size > 0 && (data[0] & 1) != 0)
    {
        juce::MemoryOutputStream out (block, false);
        out.write ("VC2!", 4);
        out.writeInt ((int)(size - 1));
        out.write (data + 1, size - 1);
        out.writeByte (0);
    }
    else
    {
        block.append (data, size);
    }

    const auto before = saved (p);
    if (! p.receiveState (block.getData(), block.getSize()))
    {
        if (saved (p) != before)
            std::abort();
        return 0;
    }

    // Whatever was accepted, the saved state reads back to the same parameters.
    const auto first = saved (p);
    std::vector<float> values;
    for (auto* param : p.getParameters())
        values.push_back (param->getValue());

    p.setStateInformation (first.getData(), (int)first.getSize());
    for (size_t i = 0; i < values.size(); ++i)
        if (p.getParameters()[(int)i]->getValue() != values[i])
            std::abort();
    return 0;
}
