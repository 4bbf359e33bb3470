// A processor whose output shows what the wrapper did: out = in × gain, negated
// while the play head says playing, untouched while bypassed. Turning "Poke"
// on makes it edit "Gain" itself on the message thread, inside a gesture, as
// an editor would, and report a change of state beyond its parameters.
// Turning "Ring" on makes it play a constant 0.25 in place of its input from
// the message thread, as a test loop started in an editor does, and ask the
// host to process. Its state names the format it believes it runs in.

#include "deliverables/clap/ProcessorSource.h"
#include "plugin/HostWake.h"
#include "plugin/PluginFormat.h"

namespace
{
// Requests cross threads in two steps: a parameter callback only sets an atomic flag and triggers
// the async update, and handleAsyncUpdate then acts on the message thread. The audio callback
// reads the parameters and the ringing flag and leaves the request flags alone.
class ProbeProcessor final : public juce::AudioProcessor,
                             public reverb::HostWake,
                             private juce::AudioProcessorParameter::Listener,
                             private juce::AsyncUpdater
{
public:
    ProbeProcessor()
        : AudioProcessor (BusesProperties()
                              .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                              .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        auto gainAttributes =
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([] (float v, int) { return juce::String (v, 2) + " x"; })
                .withValueFromStringFunction ([] (const juce::String& t) { return t.getFloatValue(); });
        addParameter (gain =
                          new juce::AudioParameterFloat ({ "gain", 1 }, "Gain", { 0.0f, 2.0f }, 1.0f, gainAttributes));
        addParameter (shape = new juce::AudioParameterChoice ({ "shape", 1 }, "Shape", { "Soft", "Hard", "Fold" }, 1));
        addParameter (poke = new juce::AudioParameterBool ({ "poke", 1 }, "Poke", false));
        addParameter (bypass = new juce::AudioParameterBool ({ "bypass", 1 }, "Bypass", false));
        addParameter (ring = new juce::AudioParameterBool ({ "ring", 1 }, "Ring", false));
        // Only "Poke" and "Ring" are listened to, so parameterValueChanged can take any index
        // other than that of "Ring" for "Poke". Listening to a third parameter would break that.
        poke->addListener (this);
        ring->addListener (this);
    }

    ~ProbeProcessor() override
    {
        // The listeners go first, so no late parameter change can trigger another update after the
        // cancel. An update still pending would otherwise run on a destroyed object.
        poke->removeListener (this);
        ring->removeListener (this);
        cancelPendingUpdate();
    }

    const juce::String getName() const override { return "Probe"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    bool isBusesLayoutSupported (const BusesLayout& layout) const override
    {
        const auto in = layout.getMainInputChannelSet();
        return layout.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
               (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // The constant replaces the input before bypass and gain are looked at, so a bypassed ring
        // still gives 0.25, and one at gain 0.5 while playing gives 0.25 × 0.5 × -1 = -0.125.
        if (ringing.load())
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.25f, buffer.getNumSamples());

        // With mono in and stereo out, channel 1 carries no input of its own, so it gets a copy of
        // channel 0. This comes before the bypass return, so bypassed mono reaches both sides too.
        if (getTotalNumInputChannels() == 1)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());

        if (bypass->get())
            return;

        // Without a play head, or without a position from it, the block counts as stopped and
        // keeps its sign.
        bool playing = false;

        if (auto* head = getPlayHead())
            if (auto position = head->getPosition())
                playing = position->getIsPlaying();

        buffer.applyGain (gain->get() * (playing ? -1.0f : 1.0f));
    }

    double getTailLengthSeconds() const override { return 0.5; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypass; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // Only the gain, the index of the shape and the format are stored; "Poke", "Bypass" and "Ring"
    // are left out, so loading a state leaves them as they are.
    void getStateInformation (juce::MemoryBlock& block) override
    {
        juce::XmlElement xml ("ProbeState");
        xml.setAttribute ("gain", (double)gain->get());
        xml.setAttribute ("shape", shape->getIndex());
        xml.setAttribute ("format", reverb::formatName (*this));
        copyXmlToBinary (xml, block);
    }

    // Data that doesn't parse, or that has another root tag, changes nothing. A missing attribute
    // falls back to 1.0 for the gain and index 1, "Hard", for the shape. The stored format is not
    // read back.
    void setStateInformation (const void* data, int size) override
    {
        if (auto xml = getXmlFromBinary (data, size))
        {
            if (! xml->hasTagName ("ProbeState"))
                return;

            *gain = (float)xml->getDoubleAttribute ("gain", 1.0);
            *shape = xml->getIntAttribute ("shape", 1);
        }
    }

    void setWakeRequest (std::function<void()> request) override { wake = std::move (request); }

private:
    // The value is normalised, so 0.5 and above means on. "Ring" follows both directions, while
    // "Poke" counts only when turned on. The call can come from whichever thread changes the
    // parameter, so the work itself is deferred.
    void parameterValueChanged (int index, float value) override
    {
        if (index == ring->getParameterIndex())
            ringRequested = value >= 0.5f;
        else if (value >= 0.5f)
            pokeRequested = true;
        triggerAsyncUpdate();
    }

    void parameterGestureChanged (int, bool) override {}

    void handleAsyncUpdate() override
    {
        // Comparing the two flags makes the wake happen once per change from off to on, not on
        // updates caused by "Poke". ringing is set before wake is called, so a block the host then
        // processes already finds it set.
        if (ringRequested.load() != ringing.load())
        {
            ringing = ringRequested.load();
            if (ringing.load() && wake)
                wake();
        }
        // The exchange clears the request as it reads it, so several pokes before one update make
        // a single edit.
        if (pokeRequested.exchange (false))
            editGainAsAnEditorWould();
    }

    void editGainAsAnEditorWould()
    {
        gain->beginChangeGesture();
        *gain = 0.5f;
        gain->endChangeGesture();
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
    }

    juce::AudioParameterFloat* gain = nullptr;
    juce::AudioParameterChoice* shape = nullptr;
    juce::AudioParameterBool* poke = nullptr;
    juce::AudioParameterBool* bypass = nullptr;
    juce::AudioParameterBool* ring = nullptr;
    std::atomic<bool> pokeRequested { false }, ringRequested { false }, ringing { false };
    // Empty until setWakeRequest is called, hence the test before the call.
    std::function<void()> wake;
};
} // namespace

namespace reverb::clap
{
std::unique_ptr<juce::AudioProcessor> createProcessor() { return std::make_unique<ProbeProcessor>(); }
} // namespace reverb::clap
