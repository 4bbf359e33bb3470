/*
 * Serves the compiled-in presets by index from one list, decoded on first use and not changed
 * afterwards. Indexes count the presets that decoded, so a dropped document moves the later ones
 * down by one. The accessors check the index themselves and need no setup call.
 */
#include "presets/FactoryPresets.h"

#include "presets/PresetCodec.h"

namespace reverb::factory
{
namespace
{

std::vector<Entry> build()
{
    std::vector<Entry> list;
    list.reserve (documents.size());
    for (const Document& d : documents)
    {
        presets::PresetResult decoded = presets::decodePreset (toml::thaw (d.document), false);
        if (decoded.ok())
            list.push_back (Entry { d.category, std::string (d.path), std::move (*decoded.record) });
    }
    return list;
}

// Goes through count(), so the first range check also builds the list.
bool inList (int index) { return index >= 0 && index < count(); }

} // namespace

const std::vector<Entry>& entries()
{
    static const std::vector<Entry> list = build(); // thread-safe first use
    return list;
}

const std::vector<std::string>& categories()
{
    static const std::vector<std::string> names = {
        "Vocal", "Guitar Electric", "Guitar Acoustic", "Drums", "Bass", "Voice-over", "FX"
    };
    return names;
}

int count() { return static_cast<int> (entries().size()); }

int categoryOf (int index) { return inList (index) ? entries()[static_cast<size_t> (index)].category : -1; }

std::string nameOf (int index)
{
    return inList (index) ? entries()[static_cast<size_t> (index)].preset.name : std::string();
}

std::vector<std::string> categoryNames() { return categories(); }

} // namespace reverb::factory
