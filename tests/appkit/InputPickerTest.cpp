#include "MousePress.h"
#include "StandaloneRig.h"

#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using namespace test_support;
using quorvane::appkit::standalone_inputs_held::StandaloneInputs;
using Selection = StandaloneInputs::InputSelection;

namespace
{
const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
const auto alt = juce::ModifierKeys (juce::ModifierKeys::altModifier);
const juce::ModifierKeys plain;

class InputPicker : public ::testing::Test
{
protected:
    // JUCE's message manager has to exist before the rig creates devices and components. As a
    // fixture member it is built before the test body and outlives the rig, which is a local of
    // that body.
    juce::ScopedJuceInitialiser_GUI framework;
};

// Counts the inputs that are open now, not those the interface has: a fake with 8 inputs gives 2
// until the picker enables the rest.
int activeInputs (StandaloneRig& rig) { return rig.device().getActiveInputChannels().countNumberOfSetBits(); }

TEST_F (InputPicker, FirstUseOfAnInterfaceStoresInputOneAndEnablesAllInputs)
{
    StandaloneRig rig ({ { "Fake Eight", 8 } });
    EXPECT_EQ (activeInputs (rig), 2) << "the holder opens the processor's two inputs";
    // Without a picker the label is "IN" and an en dash. The bytes go through CharPointer_UTF8
    // because a plain char literal given to juce::String is expected to be ASCII.
    EXPECT_EQ (StandaloneInputs::buttonLabel(), juce::String (juce::CharPointer_UTF8 ("IN \xe2\x80\x93")));

    auto& picker = rig.startPicker();
    EXPECT_EQ (picker.getInterfaceName(), "Fake Eight");
    EXPECT_EQ (picker.getInputCount(), 8);
    // No text was stored for this interface, which makes it a first use: input 1 is written under
    // a key that ends in the interface name, and the open inputs go from 2 to 8.
    EXPECT_EQ (rig.choices.getValue ("inputOf Fake Eight"), "1");
    EXPECT_EQ (activeInputs (rig), 8);
    EXPECT_EQ (StandaloneInputs::buttonLabel(), "IN 1");
    EXPECT_EQ (rig.holder->getInputPicker(), &picker);
    EXPECT_TRUE (rig.programSettings.containsKey ("audioSetup")) << "an enabled input is kept";
}

TEST_F (InputPicker, PlaysTheStoredChoiceOfEachInterface)
{
    StandaloneRig rig ({ { "Fake A", 4 }, { "Fake B", 4 } });
    rig.choices.setValue ("inputOf Fake A", "2/1");
    rig.choices.setValue ("inputOf Fake B", "1+2");
    auto& picker = rig.startPicker();

    EXPECT_EQ (StandaloneInputs::buttonLabel(), "IN 2, IN 1");
    auto out = rig.render (constants ({ 0.1f, 0.2f }), 256);
    // "2/1" is a pair with input 2 on the left and input 1 on the right, so the constants 0.1 and
    // 0.2 come out swapped.
    EXPECT_FLOAT_EQ (out[0][0], 0.2f);
    EXPECT_FLOAT_EQ (out[1][0], 0.1f);

    rig.use ("Fake B");
    // The test tells the picker about the switch itself; the label and the routing are checked
    // only after this call.
    picker.followDevice();
    EXPECT_EQ (StandaloneInputs::buttonLabel(), "IN 1 + IN 2");
    // The new interface starts with the old choice and fades to its own.
    out = rig.render (constants ({ 0.1f, 0.2f }), 1024);
    // A sum plays at half level per input: (0.1 + 0.2) / 2 = 0.15 on both sides. The last of the
    // 1024 samples is read because earlier ones may still belong to the fade.
    EXPECT_FLOAT_EQ (out[0][1023], 0.15f);
    EXPECT_FLOAT_EQ (out[1][1023], 0.15f);

    picker.click (1, plain);
    EXPECT_EQ (rig.choices.getValue ("inputOf Fake B"), "2");
    EXPECT_EQ (rig.choices.getValue ("inputOf Fake A"), "2/1") << "each interface keeps its own choice";

    rig.use ("Fake A");
    picker.followDevice();
    EXPECT_EQ (StandaloneInputs::buttonLabel(), "IN 2, IN 1");
}

TEST_F (InputPicker, AnInactiveStoredInputFallsBackUntilItIsEnabledAgain)
{
    // The rig opens inputs 1 and 2 only. The stored "3" means channel index 2, which is closed, so
    // input 1 plays in its place while the text waits for input 3 to come back.
    StandaloneRig rig ({ { "Fake A", 4 } });
    rig.choices.setValue ("inputOf Fake A", "3");
    auto& picker = rig.startPicker();
    EXPECT_EQ (activeInputs (rig), 2) << "a stored choice is no first use";
    EXPECT_EQ (StandaloneInputs::buttonLabel(), "IN 1");
    auto out = rig.render (constants ({ 0.1f, 0.2f, 0.3f }), 256);
    EXPECT_FLOAT_EQ (out[1][10], 0.1f);
    EXPECT_EQ (rig.choices.getValue ("inputOf Fake A"), "3") << "validation leaves the stored text alone";

    auto setup = rig.holder->deviceManager.getAudioDeviceSetup();
    // With the default flag left on, JUCE's device manager would choose the input channels itself
    // and ignore the bit set below. The setup is a copy of the current one, so inputs 1 and 2 stay
    // open and the device then delivers three channels.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.setBit (2);
    rig.holder->deviceManager.setAudioDeviceSetup (setup, true);
    picker.followDevice();
    EXPECT_EQ (StandaloneInputs::buttonLabel(), "IN 3");
    out = rig.render (constants ({ 0.1f, 0.2f, 0.3f }), 1024);
    EXPECT_FLOAT_EQ (out[0][1023], 0.3f);
}

TEST_F (InputPicker, ClicksChooseSumAndPairInputs)
{
    StandaloneRig rig ({ { "Fake Six", 6 } });
    auto& picker = rig.startPicker();

    // One click and the state expected after it. The input counts from 0, so input 2 is stored as
    // "3".
    struct Step
    {
        int input;
        juce::ModifierKeys mods;
        const char* stored;
        const char* label;
    };
    // The steps share one picker, so each starts from the choice the previous one left and their
    // order matters. A plain click replaces the whole choice. Shift stores a sum with the lower
    // input first: 3, then a shift-click on input 1, gives "1+3". Alt keeps the first input on the
    // left: 3, then an alt-click on input 1, gives "3/1".
    const Step steps[] = {
        { 2, plain, "3", "IN 3" },
        { 4, shift, "3+5", "IN 3 + IN 5" },
        { 2, plain, "3", "IN 3" },
        { 0, alt, "3/1", "IN 3, IN 1" },
        { 2, alt, "3", "IN 3" }, // its own first input: alone again
        { 0, shift, "1+3", "IN 1 + IN 3" },
        { 5, plain, "6", "IN 6" },
        { 6, plain, "6", "IN 6" }, // past the last input: ignored
        { -1, plain, "6", "IN 6" },
    };
    for (const auto& s : steps)
    {
        picker.click (s.input, s.mods);
        EXPECT_EQ (rig.choices.getValue ("inputOf Fake Six"), s.stored) << s.input;
        EXPECT_EQ (StandaloneInputs::buttonLabel(), s.label) << s.input;
    }
    EXPECT_TRUE (rig.device().getActiveInputChannels()[5]) << "a clicked input is enabled";
}

TEST_F (InputPicker, LongDeviceBlocksPlayInPreparedChunksThroughThePicker)
{
    StandaloneRig rig ({ { "Fake A", 4 } });
    auto& picker = rig.startPicker();
    picker.click (3, plain);
    picker.click (2, alt);
    ASSERT_EQ (rig.choices.getValue ("inputOf Fake A"), "4/3");
    // The numbers below rest on this prepared length, so the test stops here if it differs.
    ASSERT_EQ (rig.processor().preparedBlock, 256);
    rig.render (constants ({ 0.1f, 0.2f, 0.3f, 0.4f }), 1024); // the change has faded in
    // The render above ran the processor too; the count starts again so that only the long block
    // below is measured.
    rig.processor().blocks = 0;

    // Some drivers hand over more than they announced.
    const auto out = rig.render (constants ({ 0.1f, 0.2f, 0.3f, 0.4f }), 1000);
    // Samples 255 and 256 lie on either side of the first chunk border, 700 is inside the third
    // chunk and 999 is the last one. A chunk left out or written to the wrong place would show
    // here.
    for (int i : { 0, 255, 256, 700, 999 })
    {
        EXPECT_FLOAT_EQ (out[0][(size_t)i], 0.4f) << i;
        EXPECT_FLOAT_EQ (out[1][(size_t)i], 0.3f) << i;
    }
    EXPECT_EQ (rig.processor().largestBlock, 256);
    // 1000 samples make three chunks of 256 and a last one of 232, so four calls.
    EXPECT_EQ (rig.processor().blocks, 4);
}

TEST_F (InputPicker, AMutedInputPlaysSilenceAtAnyBlockLength)
{
    StandaloneRig rig ({ { "Fake A", 4 } });
    auto& picker = rig.startPicker();
    rig.holder->setInputMuted (true);

    // 1500 samples are far more than one prepared block, so the mute has to hold for every chunk
    // and not just the first.
    const auto out = rig.render (constants ({ 0.5f, 0.5f, 0.5f, 0.5f }), 1500);
    // Silence is compared exactly, as a faint remainder would also be wrong. ASSERT ends the test
    // at the first bad sample and so avoids thousands of messages.
    for (const auto& channel : out)
        for (float v : channel)
            ASSERT_EQ (v, 0.0f);

    // Levels change in refresh, so it has to run after the render before getLevel can say anything
    // about that audio.
    picker.refresh();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (picker.getLevel (i), 0.0f) << "the meters show nothing while muted";
}

TEST_F (InputPicker, WithoutAPickerEveryInputFeedsTheProcessorInOrder)
{
    StandaloneRig rig ({ { "Fake A", 4 } });
    // With no picker only the two inputs opened by the holder are active, hence two constants.
    // Sample 599 falls in the third chunk of 256, so the order is checked beyond the first.
    const auto out = rig.render (constants ({ 0.1f, 0.2f }), 600);
    EXPECT_FLOAT_EQ (out[0][599], 0.1f);
    EXPECT_FLOAT_EQ (out[1][599], 0.2f);
}

TEST_F (InputPicker, LevelsFollowTheInputsAndDecay)
{
    StandaloneRig rig ({ { "Fake A", 4 } });
    auto& picker = rig.startPicker();
    auto inputs = constants ({ 0.0f, 0.5f, 0.0f, 0.0f });
    inputs[3] = std::vector<float> (256, 0.0f);
    // One negative sample in an otherwise silent block: the meter has to report the peak
    // magnitude, 0.8, not an average or a signed maximum.
    inputs[3][17] = -0.8f;
    rig.render (inputs, 256);

    picker.refresh();
    EXPECT_FLOAT_EQ (picker.getLevel (1), 0.5f);
    EXPECT_FLOAT_EQ (picker.getLevel (3), 0.8f);
    EXPECT_EQ (picker.getLevel (0), 0.0f);

    // No audio ran since the last refresh, so no new peak is waiting and the shown level drops by
    // the factor 0.85: 0.8 becomes 0.68.
    picker.refresh();
    EXPECT_FLOAT_EQ (picker.getLevel (3), 0.8f * 0.85f);
}

TEST_F (InputPicker, AFailedDeviceChangeRestoresTheSetupAndSavesNothing)
{
    // This interface opens no more than two inputs at a time.
    StandaloneRig rig ({ { "Fake Picky", 4 } },
                       [] (const juce::BigInteger& inputs) { return inputs.countNumberOfSetBits() > 2; });
    auto& picker = rig.startPicker();

    // This has to be an ASSERT, because the lines below use the open device.
    ASSERT_NE (rig.type->live, nullptr) << "enabling all inputs failed; the interface must still be open";
    EXPECT_TRUE (rig.device().isPlaying());
    EXPECT_EQ (activeInputs (rig), 2);
    EXPECT_FALSE (rig.programSettings.containsKey ("audioSetup"));

    picker.click (3, plain);
    ASSERT_NE (rig.type->live, nullptr);
    EXPECT_TRUE (rig.device().isPlaying());
    EXPECT_EQ (activeInputs (rig), 2);
    EXPECT_FALSE (rig.programSettings.containsKey ("audioSetup"));
    EXPECT_EQ (StandaloneInputs::buttonLabel(), "IN 1") << "input 4 stays off, so input 1 plays";

    const auto out = rig.render (constants ({ 0.1f, 0.2f }), 256);
    EXPECT_FLOAT_EQ (out[0][5], 0.1f) << "audio keeps running";
}

TEST_F (InputPicker, TheMenuHoldsTheListAndTheHints)
{
    StandaloneRig rig ({ { "Fake Ten", 10 } });
    auto& picker = rig.startPicker();

    // The menu is built once with normal and once with upper-case text; only the hints are
    // compared in both spellings.
    for (bool upper : { false, true })
    {
        juce::PopupMenu menu;
        picker.addTo (menu, upper);
        // The iterator starts before the first item, so next has to succeed before getItem may be
        // used.
        juce::PopupMenu::MenuItemIterator items (menu);

        ASSERT_TRUE (items.next());
        EXPECT_EQ (items.getItem().itemID, 0x7F000000);
        auto* list = dynamic_cast<StandaloneInputs::Picker::ListItem*> (items.getItem().customComponent.get());
        ASSERT_NE (list, nullptr);
        EXPECT_EQ (list->getList().inputCount(), 10);
        EXPECT_EQ (list->getList().columnCount(), 2);

        const char* hints[] = { "Shift-click adds a second input: the two summed",
                                "Alt-click adds it as the right side of a stereo pair" };
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE (items.next());
            EXPECT_EQ (items.getItem().itemID, 0x7F000001 + i);
            // The hints are plain text in the menu; being disabled, they cannot be chosen.
            EXPECT_FALSE (items.getItem().isEnabled);
            const juce::String hint (hints[i]);
            EXPECT_EQ (items.getItem().text, upper ? hint.toUpperCase() : hint);
        }
        EXPECT_FALSE (items.next());
    }
}

TEST_F (InputPicker, TheListClicksAndShowsThroughThePicker)
{
    StandaloneRig rig ({ { "Fake Four", 4 } });
    rig.choices.setValue ("inputOf Fake Four", "2");
    auto& picker = rig.startPicker();

    juce::PopupMenu menu;
    picker.addTo (menu, false);
    juce::PopupMenu::MenuItemIterator items (menu);
    ASSERT_TRUE (items.next());
    // The list belongs to the menu item, so the menu has to outlive this reference. The cast to a
    // reference throws if the component has another type, which fails the test.
    auto& list = dynamic_cast<StandaloneInputs::Picker::ListItem&> (*items.getItem().customComponent).getList();

    // Cell 3 is input 4. With a stored choice only inputs 1 and 2 are open at the start, so the
    // label "IN 2, IN 4" also shows that the click opened input 4.
    pressOn (list, list.cellBounds (3).getCentre().toFloat(), alt);
    EXPECT_EQ (rig.choices.getValue ("inputOf Fake Four"), "2/4");
    EXPECT_EQ (StandaloneInputs::buttonLabel(), "IN 2, IN 4");
}

TEST_F (InputPicker, ADestroyedPickerLeavesTheHolder)
{
    StandaloneRig rig ({ { "Fake A", 4 } });
    // The picker is deleted by the test while the holder lives on. Both ways to reach it, through
    // the holder and through current, have to give null afterwards, or later calls would use a
    // dead object.
    delete &rig.startPicker();
    EXPECT_EQ (rig.holder->getInputPicker(), nullptr);
    EXPECT_EQ (StandaloneInputs::Picker::current(), nullptr);
    EXPECT_EQ (StandaloneInputs::buttonLabel(), juce::String (juce::CharPointer_UTF8 ("IN \xe2\x80\x93")));
}

TEST_F (InputPicker, TheAudioPathAllocatesNothing)
{
    StandaloneRig rig ({ { "Fake A", 4 } });
    auto& picker = rig.startPicker();
    const auto inputs = constants ({ 0.1f, 0.2f, 0.3f, 0.4f });
    rig.render (inputs, 256);
    // The click comes before counting starts, so only rendering is measured. It also leaves a fade
    // waiting, which the counted blocks then play.
    picker.click (2, shift);

    // The fake device reuses its buffers for a block of the same shape.
    const AllocationCount count;
    rig.render (inputs, 256);
    rig.render (inputs, 256);
    EXPECT_EQ (count.allocations(), 0);
}
} // namespace

// Only an input list shows the levels: without one the picker looks at the
// device five times a second (a peak decays slowly), with one thirty times.
TEST_F (InputPicker, LooksThirtyTimesASecondOnlyWhileAnInputListShowsTheLevels)
{
    StandaloneRig rig ({ { "Fake A", 4 } });
    auto& picker = rig.startPicker();
    auto inputs = constants ({ 0.0f, 0.0f, 0.0f, 0.0f });
    inputs[3] = std::vector<float> (256, 0.0f);
    inputs[3][17] = -0.8f;

    rig.render (inputs, 256);
    testing_support::pumpMessages (1000);
    EXPECT_GT (picker.getLevel (3), 0.2f) << "about five looks in a second";

    juce::PopupMenu menu;
    picker.addTo (menu, false);
    rig.render (inputs, 256);
    testing_support::pumpMessages (1000);
    EXPECT_LT (picker.getLevel (3), 0.05f) << "about thirty looks in a second";
}
