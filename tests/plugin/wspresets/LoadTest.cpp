/*
 * Drives preset loading through the workspace and reads the outcome back from four places: the
 * parameter values, the reference kept in the state tree (presetKind, presetFile and the PresetRef
 * child), the undo history and the generation counter. isModified compares the parameters with
 * that reference, so several checks hang on which rows a preset brought along and which it left
 * out. A load that fails has to leave all four as they were and put a reason in lastError.
 * Messages are pumped between actions where undo steps are counted, because the history needs time
 * to settle before a step is complete.
 */
#include "Fixture.h"
#include "support/FileTraps.h"

#include <cmath>

namespace wspresets
{
namespace
{
using reverb::PresetKind;
using testing_support::pumpMessages;

// A user preset written by hand: Hall, a long decay, a wide mix, a low cut
// section; everything else absent, as an older or hand-edited file may be.
const std::string handPreset = "name = \"Hand\"\n"
                               "mode = \"HALL\"\n"
                               "hall_decay_s = 4.200\n"
                               "mix_pct = 55.0\n"
                               "\n"
                               "[low_cut]\n"
                               "hz = 321.0\n"
                               "slope_db_oct = 24\n";

TEST_F (PresetTest, FactoryLoadSetsEveryValueAndTagsTheReference)
{
    set ("density", 80.0f); // factory presets leave the setup values alone
    // The counter is compared with its own earlier value; how far one load raises it is not fixed
    // here.
    const int before = ws().generation.load();
    const int index = factoryIndexOf ("Pop Lead Plate");
    ASSERT_EQ (index, 0);

    ws().loadFactory (index);

    struct Expected
    {
        const char* id;
        float value;
    };
    // Choice parameters are read as list positions, so cutslope 1 is an index and not a slope in
    // dB. The tolerance grows with the value: 9 for the 9000 of toneplate, but 0.001 for values up
    // to 1, since a purely relative limit would be zero for mode 0.
    for (const auto& e : { Expected { "mode", 0 }, { "decayplate", 1.6f }, { "toneplate", 9000 }, { "predelay", 70 },
                           { "bass", 0.8f },       { "mix", 46 },          { "width", 100 },      { "cuton", 1 },
                           { "lowcut", 250 },      { "cutslope", 1 },      { "lpfon", 1 },        { "lpf", 16000 },
                           { "lpfslope", 0 },      { "monoon", 0 },        { "deesson", 1 },      { "deesslo", 5000 },
                           { "deesshi", 10000 },   { "deessthr", -42 },    { "decayhall", 3.5f }, { "tonehall", 5000 },
                           { "density", 80 } })
        EXPECT_NEAR (real (e.id), e.value, 1e-3 * std::max (1.0f, std::abs (e.value))) << e.id;

    const auto info = ws().currentPreset();
    EXPECT_EQ (info.kind, PresetKind::Factory);
    EXPECT_EQ (info.factoryIndex, index);
    EXPECT_EQ (info.name, "Pop Lead Plate");
    EXPECT_EQ (ws().presetName(), "Pop Lead Plate");
    // This path identifies the preset in a stored state. The name alone is not enough, as
    // ReferencesThatNameNoPresetShowAsNone shows.
    EXPECT_EQ (processor->parameters.state.getProperty ("presetFile").toString(), "Vocal/01-pop-lead-plate.toml");
    // density stands at 80, a value the preset knows nothing about, and the preset still counts as
    // unmodified below: under a factory preset, setup values without a reference row are not
    // compared.
    EXPECT_TRUE (refValue ("density").isVoid()) << "absent rows are not in the reference";
    EXPECT_FALSE (refValue ("mix").isVoid());
    EXPECT_FALSE (ws().isModified());
    EXPECT_EQ (ws().history.undoLabel(), "Load Pop Lead Plate");
    EXPECT_GT (ws().generation.load(), before);
}

// Takes the whole list from preset text to parameter and back to the comparison. A value that a
// parameter's range or step shifted by more than the written precision would show here as
// modified.
TEST_F (PresetTest, EveryFactoryPresetLoadsUnmodified)
{
    // The fixed count keeps the loop from passing on an empty or shortened list; it has to be
    // updated when a preset is added.
    ASSERT_EQ (reverb::factory::count(), 48);
    for (int i = 0; i < reverb::factory::count(); ++i)
    {
        ws().loadFactory (i);
        const auto info = ws().currentPreset();
        EXPECT_EQ (info.kind, PresetKind::Factory) << i;
        EXPECT_EQ (info.factoryIndex, i);
        EXPECT_EQ (info.name.toStdString(), reverb::factory::nameOf (i));
        EXPECT_FALSE (ws().isModified()) << "preset " << i << " reads back at the precision it is written in";
    }
}

TEST_F (PresetTest, FactoryIndexOutsideTheListDoesNothing)
{
    const auto state = processor->parameters.copyState();
    const int before = ws().generation.load();
    // count() is one past the last index, so -1 and 48 are the nearest values outside the list on
    // either side.
    for (int index : { -1, reverb::factory::count(), 1000 })
        ws().loadFactory (index);
    EXPECT_TRUE (processor->parameters.copyState().isEquivalentTo (state));
    EXPECT_EQ (ws().generation.load(), before);
    EXPECT_FALSE (ws().history.canUndo());
}

// The second load writes values that are already in place, so it must not open a step of its own.
// One undo then leads straight back to the defaults, with mix at 30.
TEST_F (PresetTest, SameFactoryPresetTwiceIsOneUndoStep)
{
    ws().loadFactory (5);
    pumpMessages (700); // parameters write their values back; the history settles
    ws().loadFactory (5);
    pumpMessages (700);

    EXPECT_EQ (undoSteps(), 1);
    ASSERT_TRUE (ws().history.undo());
    EXPECT_FLOAT_EQ (real ("mix"), 30.0f);
    EXPECT_EQ (ws().currentPreset().kind, PresetKind::Default);
}

TEST_F (PresetTest, DefaultRestoresEveryDefaultAndDropsTheReference)
{
    ws().loadFactory (8);
    // A factory load leaves density alone, so it is moved by hand: loadDefault has to bring back
    // the setup values too.
    set ("density", 20.0f);
    ws().loadDefault();

    // Comparing in the normalised 0 to 1 form lets one check serve all ranges. The cast skips
    // parameters without a range, and bypass is left out of the comparison.
    for (auto* p : processor->getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
            ranged != nullptr && ranged->paramID != "bypass")
        {
            EXPECT_FLOAT_EQ (ranged->getValue(), ranged->getDefaultValue()) << ranged->paramID;
        }
    }

    const auto& root = processor->parameters.state;
    EXPECT_EQ (root.getProperty ("presetKind").toString(), "default");
    EXPECT_FALSE (root.hasProperty ("presetFile"));
    // The default keeps no reference rows, yet the width edit below must still count as a
    // modification, so the comparison cannot rely on PresetRef alone.
    EXPECT_FALSE (root.getChildWithName ("PresetRef").isValid());
    EXPECT_EQ (ws().presetName(), "Default");
    EXPECT_EQ (ws().history.undoLabel(), "Default");
    EXPECT_FALSE (ws().isModified());

    set ("width", 50.0f);
    EXPECT_TRUE (ws().isModified());
}

// With no load done yet the kind must read as Default and not as None; -1 is the index of whatever
// is not a factory preset.
TEST_F (PresetTest, FreshProcessorIsAnUnmodifiedDefault)
{
    const auto info = ws().currentPreset();
    EXPECT_EQ (info.kind, PresetKind::Default);
    EXPECT_EQ (info.factoryIndex, -1);
    EXPECT_EQ (info.name, "Default");
    EXPECT_FALSE (ws().isModified());
}

TEST_F (PresetTest, UserLoadAppliesThePresentValuesOnly)
{
    writeRaw ("Hand.reverb", handPreset);
    // Both values are moved off their defaults first, so that a load which reset the rows missing
    // from the file would be caught.
    set ("width", 33.0f);
    set ("decayplate", 7.0f);

    ASSERT_TRUE (ws().loadUser ("Hand"));
    EXPECT_TRUE (ws().lastError.isEmpty());
    // Words and slopes in the file become list positions: HALL is 1, and 24 dB per octave is
    // cutslope 2.
    EXPECT_FLOAT_EQ (real ("mode"), 1.0f);
    EXPECT_NEAR (real ("decayhall"), 4.2f, 1e-4f);
    EXPECT_FLOAT_EQ (real ("mix"), 55.0f);
    EXPECT_FLOAT_EQ (real ("lowcut"), 321.0f);
    EXPECT_FLOAT_EQ (real ("cutslope"), 2.0f);
    EXPECT_FLOAT_EQ (real ("width"), 33.0f) << "absent from the file: left as it was";
    EXPECT_FLOAT_EQ (real ("decayplate"), 7.0f);

    const auto info = ws().currentPreset();
    EXPECT_EQ (info.kind, PresetKind::User);
    EXPECT_EQ (info.name, "Hand");
    EXPECT_EQ (processor->parameters.state.getProperty ("presetFile").toString(), "Hand");
    EXPECT_EQ (ws().history.undoLabel(), "Load Hand");
    // A row missing from a user file marks the preset as modified whatever the parameter's value;
    // ReferenceSurvivesTheStateBlock sees the same without touching width.
    EXPECT_TRUE (ws().isModified()) << "width has no reference value";
    EXPECT_TRUE (refValue ("width").isVoid());
}

// A file from saveUser has the rows that handPreset lacks, so its reference is complete and the
// load ends unmodified. mix goes from 46 to 5 and back to 46, which shows that the value came from
// the file.
TEST_F (PresetTest, UserPresetWithEveryRowIsUnmodifiedAfterLoading)
{
    ws().loadFactory (12);
    ASSERT_TRUE (ws().saveUser ("Full"));
    set ("mix", 5.0f);
    ASSERT_TRUE (ws().loadUser ("Full"));
    EXPECT_FALSE (ws().isModified());
    EXPECT_NEAR (real ("mix"), 46.0f, 1e-4f);
}

// decay_s and tone_hz name no mode, so they go to the rows of the mode in force: with mode 3 these
// are decayroom and toneroom, and the plate decay keeps its default of 2.0.
TEST_F (PresetTest, LegacyDecayGoesToTheCurrentMode)
{
    writeRaw ("Old.reverb", "name = \"Old\"\ndecay_s = 12.0\n");
    // 12 is beyond the legacy range: refused, not clamped.
    EXPECT_FALSE (ws().loadUser ("Old"));

    // Two limits apply in turn. 6.5 passes the legacy range and is then cut to 4.0, the top of the
    // Room row; 1000 Hz is raised to 1850, the bottom of its row.
    writeRaw ("Old.reverb", "name = \"Old\"\ndecay_s = 6.5\ntone_hz = 1000.0\n");
    set ("mode", 3.0f);
    ASSERT_TRUE (ws().loadUser ("Old"));
    EXPECT_FLOAT_EQ (real ("decayroom"), 4.0f) << "clamped to the Room row";
    EXPECT_FLOAT_EQ (real ("toneroom"), 1850.0f);
    EXPECT_FLOAT_EQ (real ("decayplate"), 2.0f);
}

TEST_F (PresetTest, FailedLoadChangesNothingAndSaysWhy)
{
    ws().loadFactory (3);
    set ("width", 12.0f);
    // Lets the load and the width edit settle as two undo steps, so that neither label nor state
    // moves between the snapshots and the checks below.
    pumpMessages (700);

    struct Case
    {
        const char* label;
        const char* file;
        std::string bytes;
        std::string error;
    };
    const std::string bom = "\xEF\xBB\xBF";
    const Case cases[] = {
        { "no such preset", nullptr, {}, "cannot open the file" },
        { "unknown mode word", "Bad.reverb", "name = \"x\"\nmode = \"plate\"\n", "Refused mode at 2:8" },
        { "out of range", "Bad.reverb", "[low_cut]\nhz = 5.0\n", "OutOfRange low_cut.hz at 2:6" },
        { "nothing to load", "Bad.reverb", "name = \"only a name\"\n", "Refused at 1:1" },
        { "not the dialect", "Bad.reverb", "mix_pct = = 3\n", "" },
        { "byte-order mark", "Bad.reverb", bom + "mix_pct = 40.0\n", "" },
        { "one byte too long", "Bad.reverb", "mix_pct = 40.0\n#" + std::string (1048576 - 16, 'x') + "\n", "" },
    };

    for (const auto& c : cases)
    {
        presetFile ("Bad.reverb").deleteFile();
        if (c.file != nullptr)
            writeRaw (c.file, c.bytes);

        // Taken anew for each case, so that a change is reported under the label of the case that
        // caused it.
        const auto state = processor->parameters.copyState();
        const int generation = ws().generation.load();
        const auto label = ws().history.undoLabel();

        EXPECT_FALSE (ws().loadUser ("Bad")) << c.label;
        EXPECT_FALSE (ws().lastError.isEmpty()) << c.label;
        if (! c.error.empty())
        {
            EXPECT_EQ (ws().lastError.toStdString(), c.error) << c.label;
        }
        EXPECT_TRUE (processor->parameters.copyState().isEquivalentTo (state)) << c.label;
        EXPECT_EQ (ws().generation.load(), generation) << c.label;
        EXPECT_EQ (ws().history.undoLabel(), label) << c.label;
    }
    EXPECT_EQ (ws().currentPreset().name, "Metal Lead Tight Plate");
    EXPECT_EQ (undoSteps(), 2) << "the load and the width edit";

    writeRaw ("Good.reverb", "mix_pct = 40.0\n");
    EXPECT_TRUE (ws().loadUser ("Good"));
    EXPECT_TRUE (ws().lastError.isEmpty()) << "cleared by the next load";
}

// Opening a FIFO for reading normally blocks until a writer appears, so a load that simply opened
// the path would hang its caller. The name must be missing from the list, and the load must return
// with the same error as for a missing file.
TEST_F (PresetTest, AFifoIsNoPresetAndLoadsNothing)
{
    writeRaw ("real.reverb", "mix_pct = 40.0\n");
    const auto fifo = presetFile ("x.reverb");
    ASSERT_TRUE (test_support::makeFifo (fifo));
    EXPECT_EQ (ws().userPresetNames(), juce::StringArray ("real"));

    EXPECT_TRUE (test_support::returnsWithoutWaitingOn (fifo, [&] { EXPECT_FALSE (ws().loadUser ("x")); }));
    EXPECT_EQ (ws().lastError, "cannot open the file");
    EXPECT_EQ (ws().presetName(), "Default");
}

// With thousands of presets a load must not list the folder: it loads here
// from a folder that this user may enter but not list.
TEST_F (PresetTest, ALoadFindsItsFileWithoutListingTheFolder)
{
    writeRaw ("a#b.reverb", "mix_pct = 64.0\n");
    // 0311 keeps the right to enter but takes the read bit from owner, group and others. Root is
    // not bound by these bits, hence the switch to an ordinary user and the check that it took
    // effect.
    ASSERT_EQ (::chmod (presetsDir().getFullPathName().toRawUTF8(), 0311), 0);
    // Declared outside the block so that the result is judged after the folder has its normal mode
    // back.
    bool loaded = false;
    {
        test_support::Unprivileged asUser;
        ASSERT_TRUE (asUser.inForce());
        ASSERT_TRUE (ws().userPresetNames().isEmpty()) << "the folder cannot be listed";
        loaded = ws().loadUser ("a#b");
    }
    ::chmod (presetsDir().getFullPathName().toRawUTF8(), 0755);
    EXPECT_TRUE (loaded) << ws().lastError;
    EXPECT_FLOAT_EQ (real ("mix"), 64.0f);
}

// Exactly at the limit: 16 bytes of text, 1048559 bytes of filler in a comment line and a newline
// make 1048576.
TEST_F (PresetTest, LargestAcceptedFileLoads)
{
    std::string bytes = "mix_pct = 40.0\n#";
    bytes += std::string (1048576 - bytes.size() - 1, 'x') + "\n";
    ASSERT_EQ (bytes.size(), 1048576u);
    writeRaw ("Big.reverb", bytes);
    EXPECT_TRUE (ws().loadUser ("Big")) << ws().lastError;
    EXPECT_FLOAT_EQ (real ("mix"), 40.0f);
}

// The kind of the current reference decides where reload reads from: the factory list, the user's
// file or the defaults. Each part edits one value and expects it back, as 53, 321 and 30.
TEST_F (PresetTest, ReloadByKind)
{
    ws().loadFactory (20);
    set ("mix", 1.0f);
    EXPECT_TRUE (ws().isModified());
    EXPECT_TRUE (ws().reload());
    EXPECT_FALSE (ws().isModified());
    EXPECT_NEAR (real ("mix"), 53.0f, 1e-4f);

    writeRaw ("Hand.reverb", handPreset);
    ASSERT_TRUE (ws().loadUser ("Hand"));
    set ("lowcut", 99.0f);
    EXPECT_TRUE (ws().reload());
    EXPECT_FLOAT_EQ (real ("lowcut"), 321.0f);

    ws().loadDefault();
    set ("mix", 77.0f);
    EXPECT_TRUE (ws().reload());
    EXPECT_FLOAT_EQ (real ("mix"), 30.0f);
}

// Deleting the file leaves the reference alone, so the preset keeps its name while reload has
// nothing to read. The edited mix of 10 must survive that failure.
TEST_F (PresetTest, ReloadOfADeletedUserPresetFailsAndKeepsTheReference)
{
    writeRaw ("Hand.reverb", handPreset);
    ASSERT_TRUE (ws().loadUser ("Hand"));
    set ("mix", 10.0f);
    ASSERT_TRUE (ws().deleteUser ("Hand"));

    EXPECT_EQ (ws().currentPreset().kind, PresetKind::User);
    EXPECT_EQ (ws().presetName(), "Hand");
    EXPECT_FALSE (ws().reload());
    EXPECT_EQ (ws().lastError, "cannot open the file");
    EXPECT_FLOAT_EQ (real ("mix"), 10.0f);
}

TEST_F (PresetTest, ReferencesThatNameNoPresetShowAsNone)
{
    auto& root = processor->parameters.state;
    struct Case
    {
        const char* kind;
        const char* file;
        const char* name;
    };
    // A factory file that is not in the list, a factory kind without a file, an unknown kind and
    // no kind at all. The name is only displayed: "Pop Lead Plate" and "Default" belong to real
    // presets, yet neither is looked up by it.
    for (const auto& c :
         { Case { "factory", "Vocal/99-gone.toml", "Gone" }, Case { "factory", nullptr, "Pop Lead Plate" },
           Case { "something", nullptr, "Default" }, Case { nullptr, nullptr, "Mine" } })
    {
        if (c.kind != nullptr)
            root.setProperty ("presetKind", c.kind, nullptr);
        else
            root.removeProperty ("presetKind", nullptr);
        if (c.file != nullptr)
            root.setProperty ("presetFile", c.file, nullptr);
        else
            root.removeProperty ("presetFile", nullptr);
        root.setProperty ("preset", c.name, nullptr);
        // Without a usable reference there is nothing to compare with or go back to, so 90 must
        // neither count as a modification nor be changed by reload.
        set ("mix", 90.0f);

        const auto info = ws().currentPreset();
        EXPECT_EQ (info.kind, PresetKind::None) << c.name;
        EXPECT_EQ (info.factoryIndex, -1) << c.name;
        EXPECT_EQ (info.name, c.name);
        EXPECT_FALSE (ws().isModified()) << c.name;
        EXPECT_FALSE (ws().reload()) << c.name;
        EXPECT_FLOAT_EQ (real ("mix"), 90.0f);
    }
}

TEST_F (PresetTest, ModifiedAtTheWrittenPrecision)
{
    ws().loadFactory (0); // plate decay 1.600 s, mix 46.0 %
    struct Case
    {
        const char* id;
        float value;
        bool modified;
    };
    // 1.6004 is written as 1.600 and equals the preset, while 1.601 differs in the last written
    // digit; likewise 46.04 becomes 46.0 and 46.1 does not. density and mod have no row in a
    // factory reference, so edits to them do not count.
    for (const auto& c :
         { Case { "decayplate", 1.6004f, false }, Case { "decayplate", 1.601f, true }, Case { "mix", 46.04f, false },
           Case { "mix", 46.1f, true }, Case { "density", 20.0f, false }, Case { "mod", 150.0f, false },
           Case { "cuton", 0.0f, true }, Case { "cutslope", 2.0f, true } })
    {
        // Each case starts from the preset again, otherwise an earlier edit would keep the answer
        // at modified.
        ws().loadFactory (0);
        set (c.id, c.value);
        EXPECT_EQ (ws().isModified(), c.modified) << c.id << " " << c.value;
    }
}

TEST_F (PresetTest, ReferenceSurvivesTheStateBlock)
{
    writeRaw ("Hand.reverb", handPreset);
    ASSERT_TRUE (ws().loadUser ("Hand"));
    juce::MemoryBlock block;
    processor->getStateInformation (block);

    // A new instance starts as an unmodified Default, so the kind, the name and the modified flag
    // seen below must have come out of the block.
    std::unique_ptr<reverb::ReverbProcessor> other (dynamic_cast<reverb::ReverbProcessor*> (createPluginFilter()));
    other->setStateInformation (block.getData(), (int)block.getSize());
    const auto info = other->workspace.currentPreset();
    EXPECT_EQ (info.kind, PresetKind::User);
    EXPECT_EQ (info.name, "Hand");
    EXPECT_TRUE (other->workspace.isModified()) << "width is still without reference";

    // The same instance then takes a second block: the factory reference has to replace the user
    // one fully, with no missing width row left to count.
    ws().loadFactory (40);
    processor->getStateInformation (block);
    other->setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (other->workspace.currentPreset().factoryIndex, 40);
    EXPECT_FALSE (other->workspace.isModified());
}
} // namespace
} // namespace wspresets
