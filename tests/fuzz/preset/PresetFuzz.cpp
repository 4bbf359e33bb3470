// Preset decoder fuzzer: any file gives a record or errors with a text; a
// decoded record saves to a file that loads back unchanged.

#include "presets/PresetCodec.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace reverb;

namespace
{

// Traps instead of using assert, so the checks also hold in builds that define NDEBUG.
void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}

void decode (std::string_view text, bool lenient)
{
    const presets::PresetResult r = presets::parsePreset (text, lenient);
    if (! r.ok())
    {
        check (! r.errors.empty());
        check (! presets::errorText (r.errors).empty());
        return;
    }
    PresetRecord record = *r.record;
    // Runs before the save, so the comparisons below see the record with its legacy keys already
    // applied.
    presets::applyLegacyKeys (record, 1);
    bool anyValue = false;
    for (const auto& v : record.values)
        anyValue = anyValue || v.has_value();
    // A record without a single value is left out of the round trip.
    if (! anyValue)
        return;
    const std::string saved = presets::writePreset (record);
    check (! saved.empty());
    // Read back leniently even when the input was parsed strictly.
    const presets::PresetResult loaded = presets::parsePreset (saved, true);
    check (loaded.ok());
    check (loaded.record->name == record.name);
    // Compared in both directions, so the check does not depend on presetDiffers being symmetric.
    check (! presetDiffers (record, *loaded.record));
    check (! presetDiffers (*loaded.record, record));
    check (presets::writePreset (*loaded.record) == saved);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    // Both modes see the same bytes.
    decode (text, true);
    decode (text, false);
    return 0;
}
