#include "Fixture.h"

#include "presets/PresetCodec.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace wspresets
{
namespace
{
using reverb::PresetKind;

// Every entry of the folder, hidden ones too, sorted.
juce::StringArray filesIn (const juce::File& folder)
{
    // Hidden files are not filtered out, so a leftover temporary file shows up even with a leading
    // dot. The search promises no order, hence the case-sensitive sort before lists are compared.
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

TEST_F (PresetTest, SavedFileHoldsTheCanonicalTextOfTheParameters)
{
    ws().loadFactory (2);
    // Factory presets hold no setup values, so this one is set by hand: the file has to take it
    // from the parameter, as density_pct = 80.0.
    set ("density", 80.0f);
    ASSERT_TRUE (ws().saveUser ("Ballad"));

    const auto text = readRaw ("Ballad.reverb");
    // A search backwards from position 0 can match only at the very start, so this checks that the
    // text begins with these two lines.
    EXPECT_EQ (text.rfind ("name = \"Ballad\"\nmode = \"HALL\"\n", 0), 0u) << text;
    EXPECT_EQ (text.find ('\r'), std::string::npos) << "LF line ends";
    EXPECT_NE (text.find ("\n[setup]\ndensity_pct = 80.0\nmod_pct = 100.0\n"), std::string::npos) << text;
    EXPECT_EQ (text.find ("ducking"), std::string::npos);
    EXPECT_EQ (text.find ("voice"), std::string::npos);

    const auto parsed = reverb::presets::parsePreset (text, false);
    EXPECT_FALSE (parsed.ok()) << "saved files carry setup values, which only the lenient reading takes";
    ASSERT_TRUE (reverb::presets::parsePreset (text, true).ok());

    const auto info = ws().currentPreset();
    EXPECT_EQ (info.kind, PresetKind::User);
    EXPECT_EQ (info.name, "Ballad");
    EXPECT_EQ (ws().history.undoLabel(), "Save as Ballad");
    EXPECT_FALSE (ws().isModified());
    set ("density", 81.0f);
    EXPECT_TRUE (ws().isModified()) << "a user preset carries its setup values";
    EXPECT_EQ (filesIn (PresetTest::presetsDir()), juce::StringArray ("Ballad.reverb")) << "no temporary file is left";
}

// Trimming changes both the remembered name and the file name. Dropping illegal characters and
// cutting to 128 change the file name alone: the 200 letters stay whole in the reference.
TEST_F (PresetTest, SaveNamesAndTheirFiles)
{
    struct Case
    {
        juce::String typed;
        juce::String reference;
        juce::String file;
    };
    const juce::String longName = juce::String::repeatedString ("n", 200);
    const Case cases[] = {
        { "My/Plate:1", "My/Plate:1", "MyPlate1.reverb" },
        { "  Warm Hall  ", "Warm Hall", "Warm Hall.reverb" },
        { "a\"#@,;:<>*^|?\\/b", "a\"#@,;:<>*^|?\\/b", "ab.reverb" },
        { longName, longName, longName.substring (0, 128) + ".reverb" },
        { "~", "~", "~.reverb" }, // no home folder
        { "~root", "~root", "~root.reverb" },
        { juce::CharPointer_UTF8 ("Dämpfer – groß"), juce::CharPointer_UTF8 ("Dämpfer – groß"),
          juce::CharPointer_UTF8 ("Dämpfer – groß.reverb") },
    };

    for (const auto& c : cases)
    {
        // 12.5 goes into the file and 70 then replaces it in the parameter, so the reload can end
        // at 12.5 only by reading that file.
        set ("mix", 12.5f);
        ASSERT_TRUE (ws().saveUser (c.typed)) << c.typed;
        EXPECT_TRUE (presetFile (c.file).existsAsFile()) << c.file;
        EXPECT_EQ (ws().presetName(), c.reference);
        EXPECT_EQ (ws().currentPreset().kind, PresetKind::User);

        // The reference name finds its file again.
        set ("mix", 70.0f);
        EXPECT_TRUE (ws().reload()) << c.typed;
        EXPECT_FLOAT_EQ (real ("mix"), 12.5f);
        EXPECT_EQ (ws().presetName(), c.reference);
        // ".reverb" has seven characters. The list shows the file's form of the name, "MyPlate1"
        // and not the typed "My/Plate:1".
        EXPECT_TRUE (ws().userPresetNames().contains (c.file.dropLastCharacters (7)));
    }
}

TEST_F (PresetTest, NamesWithoutAFileNameFailWithoutTouchingTheDisk)
{
    const auto before = processor->parameters.copyState();
    const int generation = ws().generation.load();
    // Trimming and dropping illegal characters leave nothing of these names. The refusal has to
    // come before the presets folder is created, which is why its existence is checked after each
    // attempt.
    for (const juce::String name : { "", "   ", "\t\n", "/", "::??", " // " })
    {
        EXPECT_FALSE (ws().saveUser (name)) << name;
        EXPECT_FALSE (presetsDir().exists()) << name;
    }
    EXPECT_TRUE (processor->parameters.copyState().isEquivalentTo (before));
    EXPECT_EQ (ws().generation.load(), generation);
    EXPECT_EQ (ws().presetName(), "Default");
}

// A name that draws nothing by itself would leave the header showing no name.
TEST_F (PresetTest, NamesWithNoVisibleCharacterAreRefused)
{
    const char* refused[] = {
        "\xcc\x81",                 // a combining acute accent alone
        "\xcc\x81\xcc\x88\xcc\xa7", // three combining marks
        " \xe2\x80\x8b ",           // a zero-width space between spaces
        "\xc2\xa0",                 // a no-break space
        "\xe3\x80\x80\xe3\x85\xa4", // an ideographic space and a Hangul filler
        "\xe2\xa0\x80",             // the braille blank
        "\xef\xb8\x8f\xe2\x81\xa0", // a variation selector and a word joiner
        "\xd6\xb7\xd9\x8e",         // a Hebrew and an Arabic vowel mark
    };
    for (const char* name : refused)
    {
        EXPECT_FALSE (ws().saveUser (juce::String::fromUTF8 (name))) << name;
        EXPECT_EQ (ws().lastError, "the name has no visible character") << name;
    }
    EXPECT_FALSE (presetsDir().exists());
    EXPECT_EQ (ws().presetName(), "Default");

    for (const char* name : { "e\xcc\x81", "\xc3\xa9", "\xd7\x90", "\xe2\x80\x8b" "A", "." })
    {
        EXPECT_TRUE (ws().saveUser (juce::String::fromUTF8 (name))) << name << ": " << ws().lastError;
        EXPECT_EQ (ws().presetName(), juce::String::fromUTF8 (name).trim());
    }
}

// The name already owns its file, so the second save needs no consent to replace it.
TEST_F (PresetTest, SavingOverAnExistingPresetReplacesIt)
{
    set ("mix", 20.0f);
    ASSERT_TRUE (ws().saveUser ("Same"));
    set ("mix", 80.0f);
    ASSERT_TRUE (ws().saveUser ("Same"));
    EXPECT_NE (readRaw ("Same.reverb").find ("mix_pct = 80.0\n"), std::string::npos);
    EXPECT_EQ (filesIn (presetsDir()), juce::StringArray ("Same.reverb"));
}

TEST_F (PresetTest, FailedWriteKeepsTheGoodPreset)
{
    set ("mix", 20.0f);
    ASSERT_TRUE (ws().saveUser ("Keep"));
    const auto good = readRaw ("Keep.reverb");
    const auto label = ws().history.undoLabel();

    // Files may grow to 100 bytes only: the write fails part way, as on a full disk.
    std::signal (SIGXFSZ, SIG_IGN);
    // With the signal ignored, a write past the limit returns an error instead of ending the
    // process. Only the soft limit is lowered, so it can be raised again without special rights.
    rlimit old {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 100;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);
    set ("mix", 90.0f);
    // The result is kept and the limit lifted before the checks, because it holds for the whole
    // process and would also stop the test framework from writing a longer report file.
    const bool saved = ws().saveUser ("Keep");
    setrlimit (RLIMIT_FSIZE, &old);

    EXPECT_FALSE (saved);
    EXPECT_EQ (ws().lastError, "cannot write the file");
    // The old bytes can survive only if the new text is complete before it takes the preset's
    // name; writing straight into the existing file would have cut it off at 100 bytes.
    EXPECT_EQ (readRaw ("Keep.reverb"), good);
    EXPECT_EQ (filesIn (presetsDir()), juce::StringArray ("Keep.reverb")) << "the partial file is gone";
    EXPECT_EQ (ws().history.undoLabel(), label);
    EXPECT_EQ (ws().presetName(), "Keep");
    EXPECT_FLOAT_EQ (real ("mix"), 90.0f);
}

// Names whose legal forms meet ("A:B" and "AB") would share a file: saving
// says which preset owns it and replaces it only when asked to.
TEST_F (PresetTest, SavingOverAnotherPresetsFileAsksFirst)
{
    set ("mix", 20.0f);
    ASSERT_TRUE (ws().saveUser ("AB"));
    const auto theirs = readRaw ("AB.reverb");
    set ("mix", 80.0f);
    const int generation = ws().generation.load();

    // Without its colon A:B becomes AB.reverb, which another preset holds. The save below must
    // then refuse and leave file, reference and generation alone.
    EXPECT_EQ (ws().presetInTheWay ("A:B"), "AB");
    EXPECT_FALSE (ws().saveUser ("A:B"));
    EXPECT_EQ (ws().lastError, "the preset \"AB\" already has this file name");
    EXPECT_EQ (readRaw ("AB.reverb"), theirs);
    EXPECT_EQ (ws().presetName(), "AB");
    EXPECT_EQ (ws().generation.load(), generation);

    // The second argument is the consent to replace. The file stays AB.reverb, while the reference
    // takes the typed name A:B.
    ASSERT_TRUE (ws().saveUser ("A:B", true)) << ws().lastError;
    EXPECT_TRUE (ws().lastError.isEmpty());
    EXPECT_NE (readRaw ("AB.reverb").find ("mix_pct = 80.0\n"), std::string::npos);
    EXPECT_EQ (ws().presetName(), "A:B");

    // Its own file now: saving under the same name again needs no question.
    EXPECT_TRUE (ws().presetInTheWay ("A:B").isEmpty());
    EXPECT_TRUE (ws().saveUser ("A:B"));
    EXPECT_TRUE (ws().presetInTheWay ("AB").isEmpty()) << "the listed name owns its file";
    // The answer is the listed name AB, although the last save to this file was made as A:B.
    EXPECT_EQ (ws().presetInTheWay ("A?B"), "AB");
    EXPECT_TRUE (ws().presetInTheWay ("Nothing yet").isEmpty());
}

// A hand-made file whose name has characters a saved one cannot have: save,
// load, revert and delete all mean that very file.
TEST_F (PresetTest, OneNameOneFileForEveryOperation)
{
    writeRaw ("a#b.reverb", "mix_pct = 64.0\n");
    set ("mix", 12.0f);
    ASSERT_TRUE (ws().saveUser ("a#b")) << ws().lastError;
    // ab.reverb is where this name would go if no a#b.reverb existed. A second file here would
    // mean that save and load no longer use the same one.
    EXPECT_FALSE (presetFile ("ab.reverb").exists());
    EXPECT_NE (readRaw ("a#b.reverb").find ("mix_pct = 12.0\n"), std::string::npos);

    set ("mix", 70.0f);
    ASSERT_TRUE (ws().reload());
    EXPECT_FLOAT_EQ (real ("mix"), 12.0f);
    ASSERT_TRUE (ws().loadUser ("a#b"));
    EXPECT_FLOAT_EQ (real ("mix"), 12.0f);
    EXPECT_TRUE (ws().deleteUser ("a#b"));
    EXPECT_TRUE (filesIn (presetsDir()).isEmpty());
}

TEST_F (PresetTest, ANameTooLongForAFileNameFailsWithAReason)
{
    // 100 characters, 300 bytes: within the name's limit, beyond the file system's.
    const auto name = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x82\xac"), 100);
    // length() counts characters, so the cut at 128 does not apply, though each of them takes 3
    // bytes in UTF-8.
    ASSERT_EQ (name.length(), 100);
    EXPECT_FALSE (ws().saveUser (name));
    EXPECT_EQ (ws().lastError, "the name is too long for a file name");
    EXPECT_TRUE (filesIn (presetsDir()).isEmpty());
    EXPECT_EQ (ws().presetName(), "Default");

    // 253 bytes in all, within the usual limit of 255 for a file name; one more character would
    // make 256.
    const auto fits = juce::String::repeatedString (juce::CharPointer_UTF8 ("\xe2\x82\xac"), 82); // 246 + 7 bytes
    EXPECT_TRUE (ws().saveUser (fits)) << ws().lastError;
    EXPECT_TRUE (ws().lastError.isEmpty());
}

TEST_F (PresetTest, FolderInTheWayFailsTheSave)
{
    // create() makes the parents as well, so Blocked.reverb becomes a folder with a file in it.
    // The save must fail without emptying that folder or leaving a temporary file next to it.
    presetFile ("Blocked.reverb").getChildFile ("inside").create();
    EXPECT_FALSE (ws().saveUser ("Blocked"));
    EXPECT_TRUE (presetFile ("Blocked.reverb").getChildFile ("inside").existsAsFile());
    EXPECT_EQ (filesIn (presetsDir()), juce::StringArray ("Blocked.reverb"));
    EXPECT_EQ (ws().presetName(), "Default");
}

TEST_F (PresetTest, ListedFilesLoadAndDeleteWhateverTheirNames)
{
    // A save into an empty folder could not produce these file names: they have illegal
    // characters, outer spaces or more than 128 letters. An exact match therefore has to be tried
    // before the name is trimmed, stripped or cut.
    const juce::String names[] = { "a:b?c", "semi;colon#hash", "back\\slash", "  spaced  ",
                                   juce::String::repeatedString ("L", 150) };
    writeRaw ("abc.reverb", "mix_pct = 1.0\n"); // the legal form of the first name: never touched

    for (const auto& name : names)
    {
        writeRaw (name + ".reverb", "mix_pct = 64.0\n");
        EXPECT_TRUE (ws().userPresetNames().contains (name)) << name;

        ASSERT_TRUE (ws().loadUser (name)) << name << ": " << ws().lastError;
        // abc.reverb holds 1.0 and the listed file 64.0, so mix tells which of the two was read.
        EXPECT_FLOAT_EQ (real ("mix"), 64.0f);
        EXPECT_EQ (ws().presetName(), name);

        set ("mix", 3.0f);
        EXPECT_TRUE (ws().reload()) << name;
        EXPECT_FLOAT_EQ (real ("mix"), 64.0f);

        EXPECT_TRUE (ws().deleteUser (name)) << name;
        EXPECT_FALSE (presetFile (name + ".reverb").exists()) << name;
        EXPECT_FALSE (ws().userPresetNames().contains (name));
    }
    EXPECT_EQ (readRaw ("abc.reverb"), "mix_pct = 1.0\n");
}

// A file name that is not UTF-8, as another program may leave one: it is
// listed with U+FFFD for each byte that starts no character, and that name
// stands for that very file in load, revert, save and delete.
TEST_F (PresetTest, AFileNameThatIsNotUtf8IsShownDecodedAndStandsForItsFile)
{
    presetsDir().createDirectory();
    const auto raw = presetsDir().getFullPathName().toStdString() + "/X\xff\xc3.reverb";
    std::ofstream (raw, std::ios::binary) << "mix_pct = 64.0\n";
    // Gone before the fixture lists the folder with the framework, which such names break.
    const std::unique_ptr<const std::string, void (*) (const std::string*)> removal (
        &raw, [] (const std::string* path) {
            std::error_code error;
            std::filesystem::remove (*path, error);
        });
    const auto shown = juce::String::fromUTF8 ("X\xef\xbf\xbd\xef\xbf\xbd");

    EXPECT_EQ (ws().userPresetNames(), juce::StringArray (shown));
    ASSERT_TRUE (ws().loadUser (shown)) << ws().lastError;
    EXPECT_FLOAT_EQ (real ("mix"), 64.0f);
    EXPECT_EQ (ws().presetName(), shown);

    set ("mix", 12.0f);
    EXPECT_TRUE (ws().presetInTheWay (shown).isEmpty());
    ASSERT_TRUE (ws().saveUser (shown)) << ws().lastError;
    const std::filesystem::directory_iterator folder (presetsDir().getFullPathName().toStdString());
    EXPECT_EQ (std::distance (begin (folder), end (folder)), 1) << "saved over the file it came from";
    std::stringstream saved;
    saved << std::ifstream (raw, std::ios::binary).rdbuf();
    EXPECT_NE (saved.str().find ("mix_pct = 12.0\n"), std::string::npos);

    set ("mix", 70.0f);
    ASSERT_TRUE (ws().reload()) << ws().lastError;
    EXPECT_FLOAT_EQ (real ("mix"), 12.0f);
    EXPECT_TRUE (ws().deleteUser (shown));
    EXPECT_FALSE (std::filesystem::exists (raw));
    EXPECT_TRUE (ws().userPresetNames().isEmpty());
}

TEST_F (PresetTest, NamesFromAStoredReferenceStayInsideThePresetsFolder)
{
    // A state block from elsewhere may name any file; only presets are reached.
    const auto outside = presetsDir().getParentDirectory().getChildFile ("outside.reverb");
    ASSERT_TRUE (outside.replaceWithText ("mix_pct = 99.0\n"));
    presetsDir().createDirectory();

    auto& root = processor->parameters.state;
    // The kind "user" makes reload take its name from presetFile, the way a restored state would;
    // loadUser and deleteUser get the same names directly.
    root.setProperty ("presetKind", "user", nullptr);
    // Joined to the presets folder as paths, the first two lead to the very file made above.
    for (const char* name : { "../outside", "../../Reverb/outside", "/tmp/outside" })
    {
        root.setProperty ("presetFile", name, nullptr);
        EXPECT_FALSE (ws().reload()) << name;
        EXPECT_EQ (ws().lastError, "cannot open the file");
        EXPECT_FALSE (ws().loadUser (name)) << name;
        // True means here that no such preset is left, not that a file was removed; the next line
        // checks that the outer file is still there.
        EXPECT_TRUE (ws().deleteUser (name)) << name;
        EXPECT_TRUE (outside.existsAsFile()) << name;
    }
    EXPECT_FLOAT_EQ (real ("mix"), 30.0f);
    // TearDown clears the presets folder only, and this file lies one level above it.
    outside.deleteFile();
}

TEST_F (PresetTest, DeleteRemovesTheFileAndTheListEntry)
{
    ASSERT_TRUE (ws().saveUser ("One"));
    ASSERT_TRUE (ws().saveUser ("Two"));
    const int generation = ws().generation.load();

    EXPECT_TRUE (ws().deleteUser ("One"));
    // Deleting raises the counter although no parameter changes, since the list of presets is
    // different afterwards.
    EXPECT_GT (ws().generation.load(), generation);
    EXPECT_EQ (ws().userPresetNames(), juce::StringArray ("Two"));
    EXPECT_TRUE (ws().deleteUser ("One")) << "a preset already gone counts as deleted";
    // The slash is dropped, so Tw/o means Two.reverb.
    EXPECT_TRUE (ws().deleteUser ("Tw/o")) << "the name as typed when saving";
    EXPECT_TRUE (ws().userPresetNames().isEmpty());
    EXPECT_EQ (ws().presetName(), "Two") << "the reference stays";
}

TEST_F (PresetTest, UserPresetNamesInNaturalOrder)
{
    // The last three must stay out of the list: a different ending, ".reverb" not at the end, and
    // nothing in front of it. So must the folder with a fitting name and the file one level down,
    // both made below.
    for (const char* name : { "Preset 10.reverb", "preset 2.reverb", "Preset 1.reverb", "a.reverb", "B.reverb",
                              "notes.txt", "x.reverb.bak", ".reverb" })
        writeRaw (name, "mix_pct = 1.0\n");
    presetFile ("folder.reverb").createDirectory();
    presetFile ("sub").getChildFile ("inner.reverb").create();

    juce::StringArray expected;
    // Digits compare as numbers, so 2 comes before 10, and case is ignored, so a comes before B.
    for (const char* name : { "a", "B", "Preset 1", "preset 2", "Preset 10" })
        expected.add (name);
    EXPECT_EQ (ws().userPresetNames(), expected);
}

TEST_F (PresetTest, PresetFolderIsCreatedUnderTheUserConfiguration)
{
    // SetUp has already built a processor, so this shows that construction does not create the
    // folder. presetsDir() only forms the path; it is presetFolder() in the next line that creates
    // it.
    EXPECT_FALSE (presetsDir().exists());
    EXPECT_EQ (reverb::Workspace::presetFolder(), presetsDir());
    EXPECT_TRUE (presetsDir().isDirectory());
    EXPECT_TRUE (reverb::Workspace::userPresetNames().isEmpty());
}
} // namespace
} // namespace wspresets
