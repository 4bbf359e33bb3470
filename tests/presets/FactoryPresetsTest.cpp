/*
 * Holds the built-in presets to a fixed published list and checks that their compiled-in documents
 * match the text form. Each document is thawed into a table, decoded into a record and exposed
 * through the factory entries. The tests format those records as rows, compare categories, names
 * and paths, and write the tables out and parse them back. Presets are identified by their
 * position in the list, so order and count matter as much as the values. A new, removed or moved
 * preset means changing the rows and the counts here together.
 */
#include "presets/FactoryPresets.h"
#include "presets/PresetCodec.h"
#include "presets/toml/Reader.h"
#include "presets/toml/Writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

using namespace reverb;

namespace
{

// The factory list as published: index | category | path | name | mode |
// decay s | tone Hz | pre-delay ms | bass | mix % | width % | low cut |
// low pass | bass mono | de-esser.
const char* const publishedRows[] = {
    "0 | Vocal | Vocal/01-pop-lead-plate.toml | Pop Lead Plate | PLATE | 1.600 | 9000.0 | 70.0 | 0.80 | 46.0 | 100.0 | "
    "on 250.0 / 12 | on 16000.0 / 6 | off 120.0 | on 5000.0-10000.0 -42.0",
    "1 | Vocal | Vocal/02-rock-lead-plate.toml | Rock Lead Plate | PLATE | 1.200 | 6000.0 | 30.0 | 0.90 | 46.0 | 100.0 "
    "| on 200.0 / 12 | on 12000.0 / 6 | off 120.0 | on 4500.0-9000.0 -42.0",
    "2 | Vocal | Vocal/03-ballad-lead-hall.toml | Ballad Lead Hall | HALL | 2.400 | 2800.0 | 40.0 | 1.00 | 47.0 | "
    "100.0 | on 180.0 / 12 | off 8000.0 / 12 | off 120.0 | on 5000.0-10000.0 -42.0",
    "3 | Vocal | Vocal/04-metal-lead-tight-plate.toml | Metal Lead Tight Plate | PLATE | 1.000 | 5000.0 | 20.0 | 0.60 "
    "| 46.0 | 100.0 | on 300.0 / 24 | on 8000.0 / 12 | off 120.0 | on 4000.0-9000.0 -42.0",
    "4 | Vocal | Vocal/05-backing-vocals-set-back.toml | Backing Vocals (set back) | PLATE | 2.000 | 5000.0 | 10.0 | "
    "0.80 | 57.0 | 100.0 | on 300.0 / 12 | on 9000.0 / 12 | off 120.0 | on 5000.0-10000.0 -42.0",
    "5 | Vocal | Vocal/06-airy-female-lead.toml | Airy Female Lead | PLATE | 2.000 | 12000.0 | 90.0 | 0.70 | 46.0 | "
    "100.0 | on 400.0 / 12 | off 8000.0 / 12 | off 120.0 | on 6000.0-12000.0 -42.0",
    "6 | Vocal | Vocal/07-upfront-dry-room.toml | Upfront (dry room) | AMBIENCE | 0.500 | 5000.0 | 0.0 | 0.80 | 46.0 | "
    "100.0 | on 150.0 / 12 | on 10000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0",
    "7 | Guitar Electric | Guitar Electric/01-clean-plate.toml | Clean Plate | PLATE | 1.800 | 5000.0 | 15.0 | 0.90 | "
    "44.0 | 100.0 | on 180.0 / 12 | on 10000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0",
    "8 | Guitar Electric | Guitar Electric/02-clean-ambient-swell.toml | Clean Ambient / Swell | PLATE | 7.000 | "
    "7000.0 | 30.0 | 0.80 | 67.0 | 100.0 | on 200.0 / 12 | on 14000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0",
    "9 | Guitar Electric | Guitar Electric/03-crunch-rhythm-room.toml | Crunch Rhythm Room | ROOM | 0.800 | 7000.0 | "
    "5.0 | 0.80 | 31.0 | 100.0 | on 200.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "10 | Guitar Electric | Guitar Electric/04-high-gain-rhythm-tight.toml | High-Gain Rhythm (tight) | AMBIENCE | "
    "0.300 | 5000.0 | 0.0 | 0.50 | 18.0 | 70.0 | on 300.0 / 24 | on 5000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "11 | Guitar Electric | Guitar Electric/05-lead-solo.toml | Lead / Solo | PLATE | 2.000 | 6000.0 | 65.0 | 0.80 | "
    "40.0 | 100.0 | on 300.0 / 12 | on 9000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "12 | Guitar Electric | Guitar Electric/06-ballad-lead-hall.toml | Ballad Lead Hall | HALL | 3.000 | 3200.0 | 35.0 "
    "| 0.90 | 46.0 | 100.0 | on 250.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "13 | Guitar Electric | Guitar Electric/07-cab-in-a-room-tight-studio.toml | Cab in a Room - Tight Studio | ROOM | "
    "0.400 | 8000.0 | 0.0 | 0.80 | 39.0 | 80.0 | on 100.0 / 12 | off 8000.0 / 12 | on 150.0 | off 5000.0-9000.0 -45.0",
    "14 | Guitar Electric | Guitar Electric/08-cab-in-a-room-live-room.toml | Cab in a Room - Live Room | ROOM | 1.100 "
    "| 7000.0 | 10.0 | 1.00 | 43.0 | 100.0 | on 120.0 / 12 | off 8000.0 / 12 | on 150.0 | off 5000.0-9000.0 -45.0",
    "15 | Guitar Acoustic | Guitar Acoustic/01-strumming-in-a-band.toml | Strumming in a Band | ROOM | 0.800 | 7000.0 "
    "| 10.0 | 0.70 | 31.0 | 100.0 | on 300.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "16 | Guitar Acoustic | Guitar Acoustic/02-fingerpicking-solo.toml | Fingerpicking Solo | PLATE | 2.000 | 8000.0 | "
    "30.0 | 0.90 | 44.0 | 100.0 | on 120.0 / 12 | on 16000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0",
    "17 | Guitar Acoustic | Guitar Acoustic/03-nylon-classical.toml | Nylon / Classical | HALL | 2.000 | 3500.0 | 15.0 "
    "| 1.00 | 48.0 | 100.0 | on 80.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "18 | Guitar Acoustic | Guitar Acoustic/04-singer-songwriter.toml | Singer-Songwriter | PLATE | 1.400 | 5500.0 | "
    "25.0 | 0.90 | 39.0 | 100.0 | on 160.0 / 12 | on 11000.0 / 6 | off 120.0 | on 5000.0-9000.0 -42.0",
    "19 | Guitar Acoustic | Guitar Acoustic/05-piezo-di-in-a-room.toml | Piezo / DI in a Room | AMBIENCE | 0.600 | "
    "5000.0 | 0.0 | 0.80 | 33.0 | 100.0 | on 150.0 / 12 | on 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "20 | Drums | Drums/01-snare-rock.toml | Snare Rock | PLATE | 1.300 | 6000.0 | 20.0 | 0.80 | 53.0 | 100.0 | on "
    "250.0 / 12 | on 12000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0",
    "21 | Drums | Drums/02-snare-pop.toml | Snare Pop | PLATE | 1.300 | 10000.0 | 20.0 | 0.80 | 55.0 | 100.0 | on "
    "300.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "22 | Drums | Drums/03-snare-metal.toml | Snare Metal | PLATE | 0.900 | 5000.0 | 15.0 | 0.60 | 48.0 | 100.0 | on "
    "250.0 / 24 | on 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "23 | Drums | Drums/04-kick-rock.toml | Kick Rock | ROOM | 0.500 | 7000.0 | 0.0 | 0.50 | 31.0 | 50.0 | on 120.0 / "
    "24 | on 6000.0 / 12 | on 200.0 | off 5000.0-9000.0 -45.0",
    "24 | Drums | Drums/05-kick-pop.toml | Kick Pop | AMBIENCE | 0.300 | 5000.0 | 0.0 | 0.50 | 21.0 | 40.0 | on 180.0 "
    "/ 24 | on 8000.0 / 12 | on 250.0 | off 5000.0-9000.0 -45.0",
    "25 | Drums | Drums/06-kick-metal-click-air.toml | Kick Metal (click air) | AMBIENCE | 0.300 | 5000.0 | 0.0 | 0.50 "
    "| 15.0 | 30.0 | on 400.0 / 24 | on 10000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "26 | Drums | Drums/07-toms.toml | Toms | ROOM | 1.300 | 7000.0 | 10.0 | 0.70 | 48.0 | 100.0 | on 150.0 / 12 | off "
    "8000.0 / 12 | on 150.0 | off 5000.0-9000.0 -45.0",
    "27 | Drums | Drums/08-room-for-close-mics.toml | Room for Close Mics | ROOM | 0.700 | 8000.0 | 0.0 | 0.80 | 52.0 "
    "| 100.0 | on 100.0 / 12 | on 8000.0 / 6 | on 150.0 | off 5000.0-9000.0 -45.0",
    "28 | Drums | Drums/09-claps-percussion-pop.toml | Claps / Percussion (pop) | PLATE | 1.000 | 12000.0 | 0.0 | 0.70 "
    "| 57.0 | 100.0 | on 400.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "29 | Drums | Drums/10-kit-rock.toml | Kit Rock | ROOM | 1.000 | 7000.0 | 8.0 | 0.70 | 40.0 | 100.0 | on 200.0 / "
    "12 | on 7000.0 / 12 | on 200.0 | off 5000.0-9000.0 -45.0",
    "30 | Drums | Drums/11-kit-pop.toml | Kit Pop | AMBIENCE | 0.500 | 5000.0 | 0.0 | 0.70 | 28.0 | 90.0 | on 250.0 / "
    "12 | on 9000.0 / 12 | on 200.0 | off 5000.0-9000.0 -45.0",
    "31 | Drums | Drums/12-kit-metal.toml | Kit Metal | ROOM | 0.500 | 7000.0 | 0.0 | 0.50 | 31.0 | 80.0 | on 300.0 / "
    "24 | on 6000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "32 | Drums | Drums/13-kit-ballad.toml | Kit Ballad | HALL | 2.200 | 2800.0 | 0.0 | 0.80 | 51.0 | 100.0 | on 300.0 "
    "/ 12 | on 7000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "33 | Bass | Bass/01-bass-room-mono-lows.toml | Bass Room (mono lows) | ROOM | 0.500 | 5000.0 | 0.0 | 0.50 | 28.0 "
    "| 60.0 | on 120.0 / 24 | on 5000.0 / 12 | on 300.0 | off 5000.0-9000.0 -45.0",
    "34 | Bass | Bass/02-fretless-ballad-bass.toml | Fretless / Ballad Bass | PLATE | 1.600 | 5000.0 | 35.0 | 0.60 | "
    "43.0 | 100.0 | on 200.0 / 24 | on 6000.0 / 12 | on 300.0 | off 5000.0-9000.0 -45.0",
    "35 | Voice-over | Voice-over/01-youtube-talking-head.toml | YouTube Talking Head | AMBIENCE | 0.400 | 5000.0 | "
    "0.0 | 0.80 | 17.0 | 60.0 | on 200.0 / 12 | on 8000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0",
    "36 | Voice-over | Voice-over/02-podcast.toml | Podcast | AMBIENCE | 0.300 | 5000.0 | 0.0 | 0.80 | 13.0 | 30.0 | "
    "on 250.0 / 12 | on 7000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0",
    "37 | Voice-over | Voice-over/03-audiobook-barely-there.toml | Audiobook (barely there) | AMBIENCE | 0.300 | "
    "5000.0 | 0.0 | 0.80 | 10.0 | 0.0 | on 250.0 / 12 | on 6000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0",
    "38 | Voice-over | Voice-over/04-documentary-narration.toml | Documentary / Narration | ROOM | 0.600 | 7000.0 | "
    "5.0 | 0.80 | 23.0 | 70.0 | on 180.0 / 12 | on 7000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0",
    "39 | Voice-over | Voice-over/05-flashback-inner-voice-effect.toml | Flashback / Inner Voice (effect) | HALL | "
    "1.800 | 2800.0 | 35.0 | 0.80 | 47.0 | 100.0 | on 250.0 / 12 | off 8000.0 / 12 | off 120.0 | on 5000.0-9000.0 "
    "-42.0",
    "40 | FX | FX/01-ballad-fx1-short-plate.toml | Ballad FX1 - Short Plate | PLATE | 1.400 | 6000.0 | 20.0 | 0.90 | "
    "100.0 | 100.0 | on 250.0 / 12 | on 12000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0",
    "41 | FX | FX/02-ballad-fx2-long-hall.toml | Ballad FX2 - Long Hall | HALL | 3.000 | 2800.0 | 40.0 | 1.00 | 100.0 "
    "| 100.0 | on 200.0 / 12 | off 8000.0 / 12 | off 120.0 | on 5000.0-9000.0 -45.0",
    "42 | FX | FX/03-classic-rock-fx1-live-room.toml | Classic Rock FX1 - Live Room | ROOM | 0.900 | 8000.0 | 5.0 | "
    "1.00 | 100.0 | 100.0 | on 120.0 / 12 | off 8000.0 / 12 | on 120.0 | off 5000.0-9000.0 -45.0",
    "43 | FX | FX/04-classic-rock-fx2-long-plate.toml | Classic Rock FX2 - Long Plate | PLATE | 2.400 | 5500.0 | 10.0 "
    "| 1.00 | 100.0 | 100.0 | on 300.0 / 12 | on 10000.0 / 6 | off 120.0 | on 5000.0-9000.0 -45.0",
    "44 | FX | FX/05-modern-fx1-tight-air.toml | Modern FX1 - Tight Air | AMBIENCE | 0.600 | 5000.0 | 0.0 | 0.80 | "
    "100.0 | 100.0 | on 200.0 / 12 | on 10000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "45 | FX | FX/06-modern-fx2-long-bright-plate.toml | Modern FX2 - Long Bright Plate | PLATE | 1.800 | 9000.0 | "
    "80.0 | 0.80 | 100.0 | 100.0 | on 300.0 / 24 | on 16000.0 / 6 | off 120.0 | on 5000.0-10000.0 -45.0",
    "46 | FX | FX/07-metal-fx1-snap-plate.toml | Metal FX1 - Snap Plate | PLATE | 0.900 | 5000.0 | 15.0 | 0.60 | 100.0 "
    "| 100.0 | on 250.0 / 24 | on 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0",
    "47 | FX | FX/08-metal-fx2-lead-hall.toml | Metal FX2 - Lead Hall | HALL | 2.400 | 3500.0 | 50.0 | 0.60 | 100.0 | "
    "100.0 | on 400.0 / 24 | off 8000.0 / 12 | off 120.0 | on 4000.0-9000.0 -45.0",
};

// Formats with a set number of decimals, so that values compare as text: 1.6 with three decimals
// becomes "1.600", and 46 with one becomes "46.0".
std::string fixed (double v, int decimals)
{
    char buffer[64];
    std::snprintf (buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// Looks a field up by its id. A field without a value fails the running test and yields -1, so the
// caller can go on without touching an empty optional.
double valueOf (const PresetRecord& r, std::string_view id)
{
    const auto& v = r.values[static_cast<size_t> (presetFieldIndex (id))];
    EXPECT_TRUE (v.has_value()) << id;
    return v.value_or (-1);
}

// Switches are stored as numbers like the other fields, so 0.5 divides off from on.
std::string onOff (const PresetRecord& r, std::string_view id) { return valueOf (r, id) >= 0.5 ? "on" : "off"; }

// The record stores a position in the list of slopes, not the slope itself; the row shows the
// number found there, such as 24 for the low cut of preset 3.
std::string slope (const PresetRecord& r, std::string_view id)
{
    return std::to_string (presetSlopes[static_cast<size_t> (valueOf (r, id))]);
}

// One entry in the form of the published table.
std::string rowOf (int index, const factory::Entry& e)
{
    const PresetRecord& r = e.preset;
    // The mode number serves twice: as index of the mode's word and as offset to the mode's own
    // decay and tone.
    const int mode = static_cast<int> (valueOf (r, "mode"));
    const size_t m = static_cast<size_t> (mode);
    // A record keeps one decay and one tone for each mode in consecutive fields. The row shows
    // only the pair of the preset's own mode, for example 1.600 and 9000.0 for Pop Lead Plate.
    const double decay = *r.values[static_cast<size_t> (presetRow::firstDecay) + m];
    const double tone = *r.values[static_cast<size_t> (presetRow::firstTone) + m];
    // Spacing and decimals must agree exactly with the published rows, since the comparison is on
    // the whole string: three decimals for the decay, two for the bass, one for the other measured
    // values.
    return std::to_string (index) + " | " + factory::categories()[static_cast<size_t> (e.category)] + " | " + e.path +
           " | " + r.name + " | " + std::string (presetModeWords[m]) + " | " + fixed (decay, 3) + " | " +
           fixed (tone, 1) + " | " + fixed (valueOf (r, "predelay"), 1) + " | " + fixed (valueOf (r, "bass"), 2) +
           " | " + fixed (valueOf (r, "mix"), 1) + " | " + fixed (valueOf (r, "width"), 1) + " | " +
           onOff (r, "cuton") + " " + fixed (valueOf (r, "lowcut"), 1) + " / " + slope (r, "cutslope") + " | " +
           onOff (r, "lpfon") + " " + fixed (valueOf (r, "lpf"), 1) + " / " + slope (r, "lpfslope") + " | " +
           onOff (r, "monoon") + " " + fixed (valueOf (r, "monobass"), 1) + " | " + onOff (r, "deesson") + " " +
           fixed (valueOf (r, "deesslo"), 1) + "-" + fixed (valueOf (r, "deesshi"), 1) + " " +
           fixed (valueOf (r, "deessthr"), 1);
}

// Declared ahead because the two overloads call each other, once for each level of nested tables.
void expectSamePositions (const toml::Table& a, const toml::Table& b, const std::string& where);

// Compares line and column but leaves out the source number, which differs by design: one table
// comes from a compiled-in document, the other from parsed text.
void expectSamePositions (const toml::Value& a, const toml::Value& b, const std::string& where)
{
    EXPECT_EQ (a.position.line, b.position.line) << where;
    EXPECT_EQ (a.position.column, b.position.column) << where;
    // Only tables are followed further down. For an array, its own position is compared but not
    // those of its elements.
    if (a.is (toml::ValueKind::Table) && b.is (toml::ValueKind::Table))
        expectSamePositions (a.asTable(), b.asTable(), where);
}

void expectSamePositions (const toml::Table& a, const toml::Table& b, const std::string& where)
{
    EXPECT_EQ (a.position.line, b.position.line) << where;
    EXPECT_EQ (a.position.column, b.position.column) << where;
    // A difference in size ends this call, because the loop uses one index for both lists.
    ASSERT_EQ (a.entries.size(), b.entries.size()) << where;
    for (size_t i = 0; i < a.entries.size(); ++i)
    {
        const toml::Entry& x = a.entries[i];
        const toml::Entry& y = b.entries[i];
        // Entries are paired by index, so the keys must also come in the same order. After a
        // mismatch the remaining pairs would not belong together, hence the stop.
        ASSERT_EQ (x.key, y.key) << where;
        EXPECT_EQ (x.keyPosition.line, y.keyPosition.line) << where << " " << x.key;
        EXPECT_EQ (x.keyPosition.column, y.keyPosition.column) << where << " " << x.key;
        // The key is added to the path, so a failure deep inside a nested table still tells which
        // document and which entry it came from.
        expectSamePositions (x.value, y.value, where + "." + x.key);
    }
}

} // namespace

TEST (FactoryPresets, EveryDocumentDecodesStrictly)
{
    // A document that failed would silently shift every later index.
    ASSERT_EQ (factory::documents.size(), 48u);
    for (const factory::Document& d : factory::documents)
    {
        // The flag is false here, while the text of a user file is parsed with true further down.
        // The path and the decoder's messages go into the failure text to point at the document
        // concerned.
        const presets::PresetResult r = presets::decodePreset (toml::thaw (d.document), false);
        EXPECT_TRUE (r.ok()) << d.path << ": " << presets::errorText (r.errors);
    }
    // The entries are counted separately from the documents: equal numbers show that none was lost
    // on the way from document to entry.
    EXPECT_EQ (factory::count(), 48);
}

TEST (FactoryPresets, MatchThePublishedTable)
{
    const auto& entries = factory::entries();
    // Must hold before the loop, which reads a published row for each entry.
    ASSERT_EQ (entries.size(), std::size (publishedRows));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // One string comparison covers index, category, path, name and all the displayed values,
        // and a failure prints both rows in full.
        EXPECT_EQ (rowOf (static_cast<int> (i), entries[i]), publishedRows[i]);
        // The other three modes keep the common decays and tones.
        const PresetRecord& r = entries[i].preset;
        // The row above shows decay and tone of this mode only, so the loop below checks the other
        // three.
        const auto own = static_cast<size_t> (valueOf (r, "mode"));
        // Ordered by mode number, like the fields in the record. A preset of mode 0 may have any
        // decay there, but must hold 3.5, 0.8 and 1.3 for modes 1 to 3.
        const double decays[] = { 2.0, 3.5, 0.8, 1.3 };
        for (size_t m = 0; m < 4; ++m)
        {
            if (m == own)
                continue;
            // The left side is an optional, so a missing value fails here as well as a different
            // one. The comparison is exact, with no tolerance.
            EXPECT_EQ (r.values[static_cast<size_t> (presetRow::firstDecay) + m], decays[m]) << i;
            EXPECT_EQ (r.values[static_cast<size_t> (presetRow::firstTone) + m], 5000.0) << i;
        }
    }
}

TEST (FactoryPresets, CategoriesAndAccessors)
{
    // The order counts, because an entry stores its category as an index into this list.
    const std::vector<std::string> expected = {
        "Vocal", "Guitar Electric", "Guitar Acoustic", "Drums", "Bass", "Voice-over", "FX"
    };
    EXPECT_EQ (factory::categoryNames(), expected);
    // Counts the presets met so far in each category. It gives the expected file number inside the
    // loop and the totals after it.
    int perCategory[7] = {};
    for (int i = 0; i < factory::count(); ++i)
    {
        const int c = factory::categoryOf (i);
        // Both limits are asserted, since c is used as an index straight away.
        ASSERT_GE (c, 0);
        ASSERT_LT (c, 7);
        ++perCategory[c];
        // Paths name their category and count from 01 within it.
        const std::string& path = factory::entries()[static_cast<size_t> (i)].path;
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix, slash included.
        EXPECT_EQ (path.rfind (expected[static_cast<size_t> (c)] + "/", 0), 0u) << path;
        char number[12];
        // The counter was raised just before, so the first preset of a category expects "01".
        // Preset 7, the first after seven vocal ones, must therefore have "01-" right after
        // "Guitar Electric/".
        std::snprintf (number, sizeof number, "%02d", perCategory[c]);
        EXPECT_EQ (path.substr (expected[static_cast<size_t> (c)].size() + 1, 3), std::string (number) + "-") << path;
    }
    // These add up to 48, the size of the whole list.
    const int counts[7] = { 7, 8, 5, 13, 2, 5, 8 };
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ (perCategory[c], counts[c]) << expected[static_cast<size_t> (c)];
    // The vocal presets take indices 0 to 6, so 7 is the first index of category 1.
    EXPECT_EQ (factory::categoryOf (7), 1);
    // An index just past the end or below zero is answered with -1, and with an empty name further
    // down.
    EXPECT_EQ (factory::categoryOf (48), -1);
    EXPECT_EQ (factory::categoryOf (-1), -1);
    EXPECT_EQ (factory::nameOf (0), "Pop Lead Plate");
    EXPECT_EQ (factory::nameOf (47), "Metal FX2 - Lead Hall");
    EXPECT_EQ (factory::nameOf (48), "");
    EXPECT_EQ (factory::nameOf (-1), "");
}

TEST (FactoryPresets, HoldTheTwentyFiveEffectValuesOnly)
{
    for (const factory::Entry& e : factory::entries())
    {
        int present = 0;
        // Adding the bool counts 1 for a field with a value and 0 for one without.
        for (int i = 0; i < presetFieldCount; ++i)
            present += e.preset.values[static_cast<size_t> (i)].has_value();
        // The 25 are four decays and four tones, then mode, pre-delay, bass, mix and width, six
        // fields for the low cut and low pass, two for the mono bass and four for the de-esser.
        EXPECT_EQ (present, 25) << e.path;
        // These two fields exist in a record but have to stay unset in a factory preset. Naming
        // them makes a failure clearer than the bare count does.
        EXPECT_FALSE (e.preset.values[static_cast<size_t> (presetFieldIndex ("density"))]) << e.path;
        EXPECT_FALSE (e.preset.values[static_cast<size_t> (presetFieldIndex ("mod"))]) << e.path;
        // The older single decay and tone must be empty too, as the values for each mode take
        // their place.
        EXPECT_FALSE (e.preset.legacyDecay);
        EXPECT_FALSE (e.preset.legacyTone);
    }
}

TEST (FactoryPresets, DocumentsAreTheirCanonicalTexts)
{
    // Converting a document gives the table, with the positions, that the
    // reader gives for the preset's canonical text; writing it gives that text.
    for (size_t i = 0; i < factory::documents.size(); ++i)
    {
        const factory::Document& d = factory::documents[i];
        const toml::Table thawed = toml::thaw (d.document);
        // Marks positions as coming from a compiled-in document. The parse below uses source 0
        // instead, which is why sources are not compared between the two.
        EXPECT_EQ (thawed.position.source, toml::frozenSource);
        const std::string text = toml::write (thawed, presets::presetLimits);
        // Two routes to the text have to agree to the byte: writing the thawed table directly, and
        // writing the decoded record.
        EXPECT_EQ (text, presets::writePreset (factory::entries()[i].preset)) << d.path;
        const toml::ParseResult parsed = toml::parse (text, 0, presets::presetLimits);
        // Has to stop the test on failure, because the document is dereferenced next.
        ASSERT_TRUE (parsed.ok()) << d.path;
        // Compares the contents. Key order and positions are left to the call after it, which
        // walks both tables side by side.
        EXPECT_TRUE (toml::tablesEqual (thawed, *parsed.document)) << d.path;
        expectSamePositions (thawed, *parsed.document, std::string (d.path));

        // And a user file with that text decodes to the same record.
        const presets::PresetResult user = presets::parsePreset (text, true);
        // The record may be read only once the result is known to be good.
        ASSERT_TRUE (user.ok()) << d.path;
        // Compared in both directions, so that the outcome does not depend on which record is
        // passed first.
        EXPECT_FALSE (presetDiffers (user.record.value(), factory::entries()[i].preset));
        EXPECT_FALSE (presetDiffers (factory::entries()[i].preset, user.record.value()));
    }
}

TEST (FactoryPresets, FirstUseFromTwoThreadsBuildsOneList)
{
    // Each thread writes a slot of its own, so the test itself needs no lock.
    const std::vector<factory::Entry>* seen[2] = {};
    std::thread a ([&] { seen[0] = &factory::entries(); });
    std::thread b ([&] { seen[1] = &factory::entries(); });
    // Both threads must have finished before the slots are read; joining also makes their writes
    // visible here.
    a.join();
    b.join();
    // The same address means that both callers share one list, not two equal copies. The size then
    // shows that the list they got was complete.
    EXPECT_EQ (seen[0], seen[1]);
    EXPECT_EQ (seen[0]->size(), 48u);
}
