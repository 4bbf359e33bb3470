// The workspace's preset operations: default, factory and user presets, the
// preset reference the parameters carry, and the modified test.

#include "plugin/Workspace.h"

#include "plugin/FileNameText.h"
#include "plugin/LoopPlayer.h"
#include "plugin/ParameterBinding.h"
#include "plugin/ParameterTree.h"
#include "plugin/RegularFile.h"
#include "plugin/Settings.h"
#include "plugin/StateIds.h"
#include "plugin/VisibleText.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetCodec.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace reverb
{
namespace
{
const juce::String presetExtension (".reverb");
const juce::String kindDefault ("default"), kindFactory ("factory"), kindUser ("user");
const juce::String defaultName ("Default");
const juce::String cannotOpen ("cannot open the file");
const juce::String cannotWrite ("cannot write the file");
const juce::String noFileName ("the name has no characters a file name can hold");
const juce::String noVisibleCharacter ("the name has no visible character");
const juce::String tooLong ("the name is too long for a file name");

// The longest file name, in bytes, of the usual file systems.
constexpr int maxFileNameBytes = 255;

juce::String idOf (const PresetField& row) { return juce::String::fromUTF8 (row.id.data(), (int)row.id.size()); }

// Rows that stand for a parameter of the effect; the others are never
// written into parameters or preset references.
template <typename Fn>
void forEachParameterRow (Fn&& fn)
{
    for (size_t i = 0; i < presetSchema.size(); ++i)
        if (params::hasParameter (idOf (presetSchema[i])))
            fn (i, idOf (presetSchema[i]));
}

bool isMixRow (size_t row) { return (int)row == presetRow::mix; }

// A preset's file as the file system names it: the bytes of its path, which
// need not be UTF-8. Empty for none.
using PresetPath = std::string;

// The preset name of a file: its name without the extension, decoded. A file
// named just ".reverb" has none and is no preset.
juce::String presetNameOf (const PresetPath& path)
{
    const auto fileName = std::filesystem::path (path).filename().string();
    const auto ext = presetExtension.toStdString();
    return fileNameText (
        std::string_view (fileName).substr (0, fileName.size() - std::min (ext.size(), fileName.size())));
}

// The regular files "*.reverb" directly in the folder. A FIFO or a device is
// no preset: loading one would wait or never end.
std::vector<PresetPath> presetFilesIn (const juce::File& folder)
{
    const auto ext = presetExtension.toStdString();
    std::vector<PresetPath> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it (folder.getFullPathName().toStdString(), error), end;
         ! error && it != end; it.increment (error))
    {
        const auto fileName = it->path().filename().string();
        std::error_code typeError;
        if (fileName.size() > ext.size() && fileName.compare (fileName.size() - ext.size(), ext.size(), ext) == 0 &&
            it->is_regular_file (typeError))
            files.push_back (it->path().string());
    }
    return files;
}

juce::StringArray presetNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : presetFilesIn (folder))
        names.add (presetNameOf (file));
    return names;
}

// Beside the settings file: <user configuration>/Tarnwick/Reverb/Presets.
juce::File presetsFolderPath() { return Settings::settingsFile().getParentDirectory().getChildFile ("Presets"); }

// A file directly in the folder. Built by hand: the framework's getChildFile
// takes a name that starts with "~" for a home folder.
PresetPath childOf (const juce::File& folder, const juce::String& fileName)
{
    return (folder.getFullPathName() + "/" + fileName).toStdString();
}

bool fitsAFileName (const juce::String& fileName) { return fileName.getNumBytesAsUTF8() <= maxFileNameBytes; }

// The one file a preset name stands for, whether it is saved, loaded,
// reverted or deleted: the listed file of that very name when there is one
// (whatever characters it holds), else the file of the name's legal form.
// Found without listing the folder, but for a name that shows a file name
// which is not UTF-8: that one is looked up among the listed files. None,
// with the reason, when the name maps to no file.
PresetPath presetFileFor (const juce::String& name, juce::String* whyNot = nullptr)
{
    const auto folder = presetsFolderPath();
    const auto exact = name + presetExtension;
    if (name.isNotEmpty() && ! name.containsChar ('/') && fitsAFileName (exact))
        if (const auto listed = childOf (folder, exact); isRegularFile (listed))
            return listed;

    if (name.containsChar (replacementCharacter))
        for (const auto& file : presetFilesIn (folder))
            if (presetNameOf (file) == name)
                return file;

    const auto legal = juce::String::fromUTF8 (presetFileName (name.toStdString()).c_str());
    const auto problem = legal.isEmpty()                             ? noFileName
                         : ! fitsAFileName (legal + presetExtension) ? tooLong
                                                                     : juce::String();
    if (problem.isEmpty())
        return childOf (folder, legal + presetExtension);
    if (whyNot != nullptr)
        *whyNot = problem;
    return {};
}

// The file's bytes as they are (the framework's text loader would drop a
// byte-order mark), one byte more than a preset may hold so that the reader
// sees an oversized file. False when the file cannot be read or is no
// regular file.
bool readPresetBytes (const PresetPath& file, std::string& bytes)
{
    const auto in = openRegularFile (file);
    if (in == nullptr)
        return false;

    bytes.assign ((size_t)presets::presetReadBytes, '\0');
    size_t filled = 0;
    while (filled < bytes.size())
    {
        const auto got = in->read (bytes.data() + filled, (int)(bytes.size() - filled));
        if (got <= 0)
            break;
        filled += (size_t)got;
    }
    bytes.resize (filled);
    // Fewer bytes than the file holds: a read failed part way.
    return filled == (size_t)std::min (in->getTotalLength(), (juce::int64)presets::presetReadBytes);
}

// Another preset whose file saving under `name` would replace: its listed
// name. A file that carries the name itself was saved under it before.
juce::String otherOwnerOf (const PresetPath& file, const juce::String& name)
{
    if (! isRegularFile (file) || presetNameOf (file) == name)
        return {};
    std::string bytes;
    if (readPresetBytes (file, bytes))
        if (const auto parsed = presets::parsePreset (bytes, true);
            parsed.ok() && parsed.record->name == name.toStdString())
            return {};
    return presetNameOf (file);
}

// Writes the text beside the target and moves it into place, so that a failed
// write never leaves a truncated preset where a good one was.
bool replaceFileWith (const PresetPath& target, const std::string& text)
{
    // Hidden and without the preset extension: never listed, even when left over.
    const juce::TemporaryFile temp (presetsFolderPath().getChildFile (".saving.tmp"));
    {
        // Unbuffered: the framework's buffered flush does not report a short
        // write (a full disk), a direct write does.
        juce::FileOutputStream out (temp.getFile(), 0);
        if (! out.openedOk())
            return false;
        if (! out.write (text.data(), text.size()) || out.getPosition() != (juce::int64)text.size())
            return false;
        out.flush(); // also syncs the file to the disk before it replaces the old one
        if (! out.getStatus().wasOk())
            return false;
    }

    std::error_code error;
    std::filesystem::rename (temp.getFile().getFullPathName().toStdString(), target, error);
    return ! error;
}
} // namespace

bool Workspace::mixLockEffective() const
{
    // The availability check first, then the switch.
    return mixLockAvailable != nullptr && mixLockAvailable() && mixLock.load();
}

float Workspace::currentValue (const juce::String& id) const
{
    if (auto* value = parameters.getRawParameterValue (id))
        return value->load();
    return 0.0f;
}

double Workspace::defaultValue (const juce::String& id) const
{
    if (auto* p = parameters.getParameter (id))
        return (double)p->convertFrom0to1 (p->getDefaultValue());
    return 0.0;
}

//==============================================================================
PresetInfo Workspace::currentPreset() const
{
    const auto& ids = stateIds();
    const auto& root = parameters.state;
    const auto kind = root.getProperty (ids.presetKind).toString();

    PresetInfo info;
    info.name = presetName();

    if (kind == kindFactory)
    {
        const auto file = root.getProperty (ids.presetFile).toString().toStdString();
        const auto& list = factory::entries();
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].path == file)
            {
                info.kind = PresetKind::Factory;
                info.factoryIndex = (int32_t)i;
                break;
            }
    }
    else if (kind == kindUser)
        info.kind = PresetKind::User;
    else if (kind == kindDefault || (! root.hasProperty (ids.presetKind) && info.name == defaultName))
        info.kind = PresetKind::Default;

    return info;
}

juce::String Workspace::presetName() const
{
    return parameters.state.getProperty (stateIds().preset, defaultName).toString();
}

bool Workspace::isModified() const
{
    const auto info = currentPreset();
    if (info.kind == PresetKind::None)
        return false;

    const bool keepMix = mixLockEffective();
    const auto ref = parameters.state.getChildWithName (stateIds().presetRef);

    PresetRecord current, reference;
    forEachParameterRow ([&] (size_t row, const juce::String& id) {
        if (keepMix && isMixRow (row))
            return;
        if (info.kind == PresetKind::Default)
            reference.values[row] = defaultValue (id);
        else if (ref.hasProperty (id))
            reference.values[row] = paramtree::finiteNumber (ref.getProperty (id));

        // A preset without setup values (every factory preset) leaves them
        // as they are: departing from it there is no modification.
        if (! reference.values[row] && presetSchema[row].setup)
            return;
        current.values[row] = (double)currentValue (id);
    });

    // Current values first: any other row the reference lacks counts as modified.
    return presetDiffers (current, reference);
}

//==============================================================================
void Workspace::writePresetValues (const PresetRecord& record, juce::ValueTree& state, bool keepMix) const
{
    const auto& ids = stateIds();
    forEachParameterRow ([&] (size_t row, const juce::String& id) {
        const auto& value = record.values[row];
        if (! value || (keepMix && isMixRow (row)))
            return;
        auto child = state.getChildWithProperty (ids.id, id);
        if (child.isValid())
            child.setProperty (ids.value, *value, nullptr);
    });
}

juce::ValueTree Workspace::withPreset (juce::ValueTree state, const juce::String& name, const juce::String& kind,
                                       const juce::String& file, const PresetRecord* record)
{
    const auto& ids = stateIds();
    state.setProperty (ids.preset, name, nullptr);
    state.setProperty (ids.presetKind, kind, nullptr);
    if (file.isNotEmpty())
        state.setProperty (ids.presetFile, file, nullptr);
    else
        state.removeProperty (ids.presetFile, nullptr);

    auto old = state.getChildWithName (ids.presetRef);
    if (old.isValid())
        state.removeChild (old, nullptr);

    if (record != nullptr)
    {
        // Holds the preset's mix also when the mix lock kept the current one.
        juce::ValueTree ref (ids.presetRef);
        forEachParameterRow ([&] (size_t row, const juce::String& id) {
            if (const auto& value = record->values[row])
                ref.setProperty (id, *value, nullptr);
        });
        state.appendChild (ref, nullptr);
    }
    return state;
}

juce::ValueTree Workspace::defaultState() const
{
    const auto& ids = stateIds();
    const bool keepMix = mixLockEffective();
    auto state = parameters.copyState();
    for (auto child : state)
    {
        if (! child.hasType (ids.param))
            continue;
        const auto id = child.getProperty (ids.id).toString();
        if (parameters.getParameter (id) == nullptr || (keepMix && id == "mix"))
            continue;
        child.setProperty (ids.value, defaultValue (id), nullptr);
    }
    return state;
}

//==============================================================================
void Workspace::loadDefault()
{
    auto state = withPreset (defaultState(), defaultName, kindDefault, {}, nullptr);
    history.storeAsStep (history.activeRegister(), state, defaultName);
    generation.fetch_add (1);
}

void Workspace::loadFactory (int index)
{
    if (index < 0 || index >= factory::count())
        return;

    const auto& entry = factory::entries()[(size_t)index];
    const auto name = juce::String::fromUTF8 (entry.preset.name.c_str());

    auto state = parameters.copyState();
    writePresetValues (entry.preset, state, mixLockEffective());
    state = withPreset (state, name, kindFactory, juce::String::fromUTF8 (entry.path.c_str()), &entry.preset);
    history.storeAsStep (history.activeRegister(), state, "Load " + name);
    generation.fetch_add (1);
}

bool Workspace::loadUser (const juce::String& name)
{
    lastError = {};

    std::string bytes;
    if (! readPresetBytes (presetFileFor (name), bytes))
    {
        lastError = cannotOpen;
        return false;
    }

    auto parsed = presets::parsePreset (bytes, true);
    if (! parsed.ok())
    {
        lastError = juce::String::fromUTF8 (presets::errorText (parsed.errors).c_str());
        return false;
    }

    auto record = std::move (*parsed.record);
    presets::applyLegacyKeys (record, modeIndexOf ((double)currentValue ("mode")));

    auto state = parameters.copyState();
    writePresetValues (record, state, mixLockEffective());
    state = withPreset (state, name, kindUser, name, &record);
    history.storeAsStep (history.activeRegister(), state, "Load " + name);
    generation.fetch_add (1);
    return true;
}

bool Workspace::saveUser (const juce::String& name, bool replaceOther)
{
    lastError = {};
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
    {
        lastError = noFileName;
        return false;
    }
    if (! hasVisibleCharacter (trimmed))
    {
        lastError = noVisibleCharacter;
        return false;
    }

    // Only the file takes the legal form; the reference keeps the name as typed.
    const auto file = presetFileFor (trimmed, &lastError);
    if (file.empty())
        return false;
    if (const auto owner = otherOwnerOf (file, trimmed); owner.isNotEmpty() && ! replaceOther)
    {
        lastError = "the preset \"" + owner + "\" already has this file name";
        return false;
    }

    PresetRecord record;
    record.name = trimmed.toStdString();
    forEachParameterRow ([&] (size_t row, const juce::String& id) { record.values[row] = (double)currentValue (id); });

    const auto text = presets::writePreset (record);
    if (text.empty() || ! presetFolder().isDirectory() || ! replaceFileWith (file, text))
    {
        lastError = cannotWrite;
        return false;
    }

    auto state = withPreset (parameters.copyState(), trimmed, kindUser, trimmed, &record);
    history.storeAsStep (history.activeRegister(), state, "Save as " + trimmed);
    generation.fetch_add (1);
    return true;
}

bool Workspace::deleteUser (const juce::String& name)
{
    const auto file = presetFileFor (name);
    std::error_code error;
    if (file.empty() || std::filesystem::is_directory (file, error))
        return false;
    // True also when there was no such file.
    std::filesystem::remove (file, error);
    generation.fetch_add (1);
    return ! error;
}

bool Workspace::reload()
{
    const auto info = currentPreset();
    switch (info.kind)
    {
        case PresetKind::Default: loadDefault(); return true;
        case PresetKind::Factory: loadFactory (info.factoryIndex); return true;
        case PresetKind::User:
            return loadUser (parameters.state.getProperty (stateIds().presetFile, info.name).toString());
        case PresetKind::None: break;
    }
    return false;
}

//==============================================================================
juce::File Workspace::presetFolder()
{
    auto folder = presetsFolderPath();
    if (! folder.isDirectory())
        folder.createDirectory();
    return folder;
}

juce::String Workspace::presetInTheWay (const juce::String& name)
{
    const auto trimmed = name.trim();
    const auto file = presetFileFor (trimmed);
    return file.empty() ? juce::String() : otherOwnerOf (file, trimmed);
}

juce::StringArray Workspace::userPresetNames()
{
    auto names = presetNamesIn (presetFolder());

    // Names equal but for case keep a fixed order.
    std::sort (names.begin(), names.end(), [] (const juce::String& a, const juce::String& b) {
        const int c = compareNatural (a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}
} // namespace reverb
