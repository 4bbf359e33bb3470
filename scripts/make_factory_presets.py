#!/usr/bin/env python3
"""Writes presets/FactoryDocuments.cpp: the 48 factory presets as
pre-parsed documents. Each document has the shape and the positions of the
preset's canonical file text, so that converting it gives the same table the
reader would give for that text.

Run from the repository root after changing the table below:
    python3 scripts/make_factory_presets.py
"""

import pathlib

CATEGORIES = ["Vocal", "Guitar Electric", "Guitar Acoustic", "Drums", "Bass", "Voice-over", "FX"]

# index | category | path | name | mode | decay s | tone Hz | pre-delay ms | bass | mix % | width %
#   | low cut | low pass | bass mono | de-esser
PRESETS = """
0 | Vocal | Vocal/01-pop-lead-plate.toml | Pop Lead Plate | PLATE | 1.600 | 9000.0 | 70.0 | 0.80 | 46.0 | 100.0 | on 250.0 / 12 | on 16000.0 / 6 | off 120.0 | on 5000.0-10000.0 -42.0
1 | Vocal | Vocal/02-rock-lead-plate.toml | Rock Lead Plate | PLATE | 1.200 | 6000.0 | 30.0 | 0.90 | 46.0 | 100.0 | on 200.0 / 12 | on 12000.0 / 6 | off 120.0 | on 4500.0-9000.0 -42.0
2 | Vocal | Vocal/03-ballad-lead-hall.toml | Ballad Lead Hall | HALL | 2.400 | 2800.0 | 40.0 | 1.00 | 47.0 | 100.0 | on 180.0 / 12 | off 8000.0 / 12 | off 120.0 | on 5000.0-10000.0 -42.0
3 | Vocal | Vocal/04-metal-lead-tight-plate.toml | Metal Lead Tight Plate | PLATE | 1.000 | 5000.0 | 20.0 | 0.60 | 46.0 | 100.0 | on 300.0 / 24 | on 8000.0 / 12 | off 120.0 | on 4000.0-9000.0 -42.0
4 | Vocal | Vocal/05-backing-vocals-set-back.toml | Backing Vocals (set back) | PLATE | 2.000 | 5000.0 | 10.0 | 0.80 | 57.0 | 100.0 | on 300.0 / 12 | on 9000.0 / 12 | off 120.0 | on 5000.0-10000.0 -42.0
5 | Vocal | Vocal/06-airy-female-lead.toml | Airy Female Lead | PLATE | 2.000 | 12000.0 | 90.0 | 0.70 | 46.0 | 100.0 | on 400.0 / 12 | off 8000.0 / 12 | off 120.0 | on 6000.0-12000.0 -42.0
6 | Vocal | Vocal/07-upfront-dry-room.toml | Upfront (dry room) | AMBIENCE | 0.500 | 5000.0 | 0.0 | 0.80 | 46.0 | 100.0 | on 150.0 / 12 | on 10000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0
7 | Guitar Electric | Guitar Electric/01-clean-plate.toml | Clean Plate | PLATE | 1.800 | 5000.0 | 15.0 | 0.90 | 44.0 | 100.0 | on 180.0 / 12 | on 10000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0
8 | Guitar Electric | Guitar Electric/02-clean-ambient-swell.toml | Clean Ambient / Swell | PLATE | 7.000 | 7000.0 | 30.0 | 0.80 | 67.0 | 100.0 | on 200.0 / 12 | on 14000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0
9 | Guitar Electric | Guitar Electric/03-crunch-rhythm-room.toml | Crunch Rhythm Room | ROOM | 0.800 | 7000.0 | 5.0 | 0.80 | 31.0 | 100.0 | on 200.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
10 | Guitar Electric | Guitar Electric/04-high-gain-rhythm-tight.toml | High-Gain Rhythm (tight) | AMBIENCE | 0.300 | 5000.0 | 0.0 | 0.50 | 18.0 | 70.0 | on 300.0 / 24 | on 5000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
11 | Guitar Electric | Guitar Electric/05-lead-solo.toml | Lead / Solo | PLATE | 2.000 | 6000.0 | 65.0 | 0.80 | 40.0 | 100.0 | on 300.0 / 12 | on 9000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
12 | Guitar Electric | Guitar Electric/06-ballad-lead-hall.toml | Ballad Lead Hall | HALL | 3.000 | 3200.0 | 35.0 | 0.90 | 46.0 | 100.0 | on 250.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
13 | Guitar Electric | Guitar Electric/07-cab-in-a-room-tight-studio.toml | Cab in a Room - Tight Studio | ROOM | 0.400 | 8000.0 | 0.0 | 0.80 | 39.0 | 80.0 | on 100.0 / 12 | off 8000.0 / 12 | on 150.0 | off 5000.0-9000.0 -45.0
14 | Guitar Electric | Guitar Electric/08-cab-in-a-room-live-room.toml | Cab in a Room - Live Room | ROOM | 1.100 | 7000.0 | 10.0 | 1.00 | 43.0 | 100.0 | on 120.0 / 12 | off 8000.0 / 12 | on 150.0 | off 5000.0-9000.0 -45.0
15 | Guitar Acoustic | Guitar Acoustic/01-strumming-in-a-band.toml | Strumming in a Band | ROOM | 0.800 | 7000.0 | 10.0 | 0.70 | 31.0 | 100.0 | on 300.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
16 | Guitar Acoustic | Guitar Acoustic/02-fingerpicking-solo.toml | Fingerpicking Solo | PLATE | 2.000 | 8000.0 | 30.0 | 0.90 | 44.0 | 100.0 | on 120.0 / 12 | on 16000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0
17 | Guitar Acoustic | Guitar Acoustic/03-nylon-classical.toml | Nylon / Classical | HALL | 2.000 | 3500.0 | 15.0 | 1.00 | 48.0 | 100.0 | on 80.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
18 | Guitar Acoustic | Guitar Acoustic/04-singer-songwriter.toml | Singer-Songwriter | PLATE | 1.400 | 5500.0 | 25.0 | 0.90 | 39.0 | 100.0 | on 160.0 / 12 | on 11000.0 / 6 | off 120.0 | on 5000.0-9000.0 -42.0
19 | Guitar Acoustic | Guitar Acoustic/05-piezo-di-in-a-room.toml | Piezo / DI in a Room | AMBIENCE | 0.600 | 5000.0 | 0.0 | 0.80 | 33.0 | 100.0 | on 150.0 / 12 | on 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
20 | Drums | Drums/01-snare-rock.toml | Snare Rock | PLATE | 1.300 | 6000.0 | 20.0 | 0.80 | 53.0 | 100.0 | on 250.0 / 12 | on 12000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0
21 | Drums | Drums/02-snare-pop.toml | Snare Pop | PLATE | 1.300 | 10000.0 | 20.0 | 0.80 | 55.0 | 100.0 | on 300.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
22 | Drums | Drums/03-snare-metal.toml | Snare Metal | PLATE | 0.900 | 5000.0 | 15.0 | 0.60 | 48.0 | 100.0 | on 250.0 / 24 | on 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
23 | Drums | Drums/04-kick-rock.toml | Kick Rock | ROOM | 0.500 | 7000.0 | 0.0 | 0.50 | 31.0 | 50.0 | on 120.0 / 24 | on 6000.0 / 12 | on 200.0 | off 5000.0-9000.0 -45.0
24 | Drums | Drums/05-kick-pop.toml | Kick Pop | AMBIENCE | 0.300 | 5000.0 | 0.0 | 0.50 | 21.0 | 40.0 | on 180.0 / 24 | on 8000.0 / 12 | on 250.0 | off 5000.0-9000.0 -45.0
25 | Drums | Drums/06-kick-metal-click-air.toml | Kick Metal (click air) | AMBIENCE | 0.300 | 5000.0 | 0.0 | 0.50 | 15.0 | 30.0 | on 400.0 / 24 | on 10000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
26 | Drums | Drums/07-toms.toml | Toms | ROOM | 1.300 | 7000.0 | 10.0 | 0.70 | 48.0 | 100.0 | on 150.0 / 12 | off 8000.0 / 12 | on 150.0 | off 5000.0-9000.0 -45.0
27 | Drums | Drums/08-room-for-close-mics.toml | Room for Close Mics | ROOM | 0.700 | 8000.0 | 0.0 | 0.80 | 52.0 | 100.0 | on 100.0 / 12 | on 8000.0 / 6 | on 150.0 | off 5000.0-9000.0 -45.0
28 | Drums | Drums/09-claps-percussion-pop.toml | Claps / Percussion (pop) | PLATE | 1.000 | 12000.0 | 0.0 | 0.70 | 57.0 | 100.0 | on 400.0 / 12 | off 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
29 | Drums | Drums/10-kit-rock.toml | Kit Rock | ROOM | 1.000 | 7000.0 | 8.0 | 0.70 | 40.0 | 100.0 | on 200.0 / 12 | on 7000.0 / 12 | on 200.0 | off 5000.0-9000.0 -45.0
30 | Drums | Drums/11-kit-pop.toml | Kit Pop | AMBIENCE | 0.500 | 5000.0 | 0.0 | 0.70 | 28.0 | 90.0 | on 250.0 / 12 | on 9000.0 / 12 | on 200.0 | off 5000.0-9000.0 -45.0
31 | Drums | Drums/12-kit-metal.toml | Kit Metal | ROOM | 0.500 | 7000.0 | 0.0 | 0.50 | 31.0 | 80.0 | on 300.0 / 24 | on 6000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
32 | Drums | Drums/13-kit-ballad.toml | Kit Ballad | HALL | 2.200 | 2800.0 | 0.0 | 0.80 | 51.0 | 100.0 | on 300.0 / 12 | on 7000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
33 | Bass | Bass/01-bass-room-mono-lows.toml | Bass Room (mono lows) | ROOM | 0.500 | 5000.0 | 0.0 | 0.50 | 28.0 | 60.0 | on 120.0 / 24 | on 5000.0 / 12 | on 300.0 | off 5000.0-9000.0 -45.0
34 | Bass | Bass/02-fretless-ballad-bass.toml | Fretless / Ballad Bass | PLATE | 1.600 | 5000.0 | 35.0 | 0.60 | 43.0 | 100.0 | on 200.0 / 24 | on 6000.0 / 12 | on 300.0 | off 5000.0-9000.0 -45.0
35 | Voice-over | Voice-over/01-youtube-talking-head.toml | YouTube Talking Head | AMBIENCE | 0.400 | 5000.0 | 0.0 | 0.80 | 17.0 | 60.0 | on 200.0 / 12 | on 8000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0
36 | Voice-over | Voice-over/02-podcast.toml | Podcast | AMBIENCE | 0.300 | 5000.0 | 0.0 | 0.80 | 13.0 | 30.0 | on 250.0 / 12 | on 7000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0
37 | Voice-over | Voice-over/03-audiobook-barely-there.toml | Audiobook (barely there) | AMBIENCE | 0.300 | 5000.0 | 0.0 | 0.80 | 10.0 | 0.0 | on 250.0 / 12 | on 6000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0
38 | Voice-over | Voice-over/04-documentary-narration.toml | Documentary / Narration | ROOM | 0.600 | 7000.0 | 5.0 | 0.80 | 23.0 | 70.0 | on 180.0 / 12 | on 7000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0
39 | Voice-over | Voice-over/05-flashback-inner-voice-effect.toml | Flashback / Inner Voice (effect) | HALL | 1.800 | 2800.0 | 35.0 | 0.80 | 47.0 | 100.0 | on 250.0 / 12 | off 8000.0 / 12 | off 120.0 | on 5000.0-9000.0 -42.0
40 | FX | FX/01-ballad-fx1-short-plate.toml | Ballad FX1 - Short Plate | PLATE | 1.400 | 6000.0 | 20.0 | 0.90 | 100.0 | 100.0 | on 250.0 / 12 | on 12000.0 / 6 | off 120.0 | off 5000.0-9000.0 -45.0
41 | FX | FX/02-ballad-fx2-long-hall.toml | Ballad FX2 - Long Hall | HALL | 3.000 | 2800.0 | 40.0 | 1.00 | 100.0 | 100.0 | on 200.0 / 12 | off 8000.0 / 12 | off 120.0 | on 5000.0-9000.0 -45.0
42 | FX | FX/03-classic-rock-fx1-live-room.toml | Classic Rock FX1 - Live Room | ROOM | 0.900 | 8000.0 | 5.0 | 1.00 | 100.0 | 100.0 | on 120.0 / 12 | off 8000.0 / 12 | on 120.0 | off 5000.0-9000.0 -45.0
43 | FX | FX/04-classic-rock-fx2-long-plate.toml | Classic Rock FX2 - Long Plate | PLATE | 2.400 | 5500.0 | 10.0 | 1.00 | 100.0 | 100.0 | on 300.0 / 12 | on 10000.0 / 6 | off 120.0 | on 5000.0-9000.0 -45.0
44 | FX | FX/05-modern-fx1-tight-air.toml | Modern FX1 - Tight Air | AMBIENCE | 0.600 | 5000.0 | 0.0 | 0.80 | 100.0 | 100.0 | on 200.0 / 12 | on 10000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
45 | FX | FX/06-modern-fx2-long-bright-plate.toml | Modern FX2 - Long Bright Plate | PLATE | 1.800 | 9000.0 | 80.0 | 0.80 | 100.0 | 100.0 | on 300.0 / 24 | on 16000.0 / 6 | off 120.0 | on 5000.0-10000.0 -45.0
46 | FX | FX/07-metal-fx1-snap-plate.toml | Metal FX1 - Snap Plate | PLATE | 0.900 | 5000.0 | 15.0 | 0.60 | 100.0 | 100.0 | on 250.0 / 24 | on 8000.0 / 12 | off 120.0 | off 5000.0-9000.0 -45.0
47 | FX | FX/08-metal-fx2-lead-hall.toml | Metal FX2 - Lead Hall | HALL | 2.400 | 3500.0 | 50.0 | 0.60 | 100.0 | 100.0 | on 400.0 / 24 | off 8000.0 / 12 | off 120.0 | on 4000.0-9000.0 -45.0
"""

MODES = ["PLATE", "HALL", "AMBIENCE", "ROOM"]
# The three modes other than a preset's own keep these decays and tones.
OTHER_DECAYS = ["2.000", "3.500", "0.800", "1.300"]
OTHER_TONE = "5000.0"

STRING, INTEGER, DECIMAL, BOOLEAN, ARRAY, TABLE, TABLE_ARRAY = range(7)


def number(text):
    """(mantissa, scale) of a decimal literal such as -42.0."""
    whole, fraction = text.split(".")
    negative = whole.startswith("-")
    digits = whole.lstrip("-") + fraction
    mantissa = int(digits)
    return (-mantissa if negative else mantissa), len(fraction)


def switch(text):
    return text.split()[0] == "on"


def parse_row(line):
    cells = [c.strip() for c in line.split("|")]
    (index, category, path, name, mode, decay, tone, predelay, bass, mix, width,
     low_cut, low_pass, bass_mono, deesser) = cells
    mode_index = MODES.index(mode)
    decays = list(OTHER_DECAYS)
    decays[mode_index] = decay
    tones = [OTHER_TONE] * 4
    tones[mode_index] = tone
    cut_on, cut_rest = low_cut.split(" ", 1)
    cut_hz, cut_slope = [p.strip() for p in cut_rest.split("/")]
    lp_on, lp_rest = low_pass.split(" ", 1)
    lp_hz, lp_slope = [p.strip() for p in lp_rest.split("/")]
    mono_on, mono_hz = bass_mono.split()
    de_on, de_band, de_thr = deesser.split()
    de_lo, de_hi = de_band.split("-")
    top = [("name", (STRING, name)), ("mode", (STRING, mode))]
    for key, value in zip(["plate_decay_s", "hall_decay_s", "ambience_decay_s", "room_decay_s"], decays):
        top.append((key, (DECIMAL, value)))
    top.append(("predelay_ms", (DECIMAL, predelay)))
    for key, value in zip(["plate_tone_hz", "hall_tone_hz", "ambience_tone_hz", "room_tone_hz"], tones):
        top.append((key, (DECIMAL, value)))
    top += [("bass_decay", (DECIMAL, bass)), ("mix_pct", (DECIMAL, mix)), ("width_pct", (DECIMAL, width))]
    sections = [
        ("low_cut", [("on", (BOOLEAN, cut_on == "on")), ("hz", (DECIMAL, cut_hz)),
                     ("slope_db_oct", (INTEGER, int(cut_slope)))]),
        ("low_pass", [("on", (BOOLEAN, lp_on == "on")), ("hz", (DECIMAL, lp_hz)),
                      ("slope_db_oct", (INTEGER, int(lp_slope)))]),
        ("bass_mono", [("on", (BOOLEAN, mono_on == "on")), ("below_hz", (DECIMAL, mono_hz))]),
        ("deesser", [("on", (BOOLEAN, de_on == "on")), ("low_hz", (DECIMAL, de_lo)),
                     ("high_hz", (DECIMAL, de_hi)), ("threshold_db", (DECIMAL, de_thr))]),
    ]
    return int(index), CATEGORIES.index(category), path, top, sections


class Pool:
    def __init__(self):
        self.data = ""

    def ref(self, text):
        if not text:
            return (0, 0)
        at = self.data.find(text)
        if at < 0:
            at = len(self.data)
            self.data += text
        return (at, len(text))  # chunk 0


def node(kind, key=(0, 0), text=(0, 0), payload=0, scale=0, first=0, count=0,
         line=0, column=0, key_line=0, key_column=0):
    return dict(kind=kind, key=key, text=text, payload=payload, scale=scale, first=first,
                count=count, line=line, column=column, key_line=key_line, key_column=key_column)


def freeze(top, sections):
    """Node table in document order and the string pool, positioned as in the
    canonical text: top-level lines first, then one section after an empty line."""
    pool = Pool()
    nodes = [node(TABLE, line=1, column=1, first=1, count=len(top) + len(sections))]

    def scalar(key, value, line):
        kind, v = value
        column = len(key) + 4
        n = node(kind, key=pool.ref(key), line=line, column=column, key_line=line, key_column=1)
        if kind == STRING:
            n["text"] = pool.ref(v)
        elif kind == DECIMAL:
            n["payload"], n["scale"] = number(v)
        elif kind == BOOLEAN:
            n["payload"] = 1 if v else 0
        else:
            n["payload"] = v
        return n

    line = 1
    for key, value in top:
        nodes.append(scalar(key, value, line))
        line += 1
    section_nodes = []
    for name, entries in sections:
        line += 1  # the empty line before a section
        n = node(TABLE, key=pool.ref(name), line=line, column=1, key_line=line, key_column=2,
                 count=len(entries))
        nodes.append(n)
        section_nodes.append((n, entries, line))
        line += 1 + len(entries)
    for n, entries, header_line in section_nodes:
        n["first"] = len(nodes)
        for i, (key, value) in enumerate(entries):
            nodes.append(scalar(key, value, header_line + 1 + i))
    return nodes, pool.data


def c_string(data):
    out = ""
    for ch in data:
        if ch in '"\\':
            out += "\\" + ch
        elif 32 <= ord(ch) < 127:
            out += ch
        else:
            out += "\\x%02X" % ord(ch)
    return '"' + out + '"'


def main():
    rows = [parse_row(l) for l in PRESETS.strip().splitlines()]
    assert [r[0] for r in rows] == list(range(48))
    out = [
        "// Generated by scripts/make_factory_presets.py; do not edit by hand.",
        "// The 48 factory presets as pre-parsed documents, positioned as in their",
        "// canonical file text.",
        "// clang-format off",
        "",
        '#include "presets/FactoryPresets.h"',
        "",
        "namespace reverb::factory {",
        "namespace {",
        "",
        "using toml::FrozenChunk;",
        "using toml::FrozenNode;",
        "",
        "// A reference to a byte offset in a document's only chunk (chunk 0).",
        "constexpr uint64_t at(uint32_t offset) { return uint64_t(offset) << 32; }",
        "",
    ]
    table = []
    for index, category, path, top, sections in rows:
        nodes, data = freeze(top, sections)
        out.append("constexpr char pool%d[] = %s;" % (index, c_string(data)))
        out.append("const FrozenChunk chunks%d[] = {{pool%d, %d}};" % (index, index, len(data.encode())))
        out.append("const FrozenNode nodes%d[] = {" % index)
        for n in nodes:
            out.append("    {%d, 0, 0, %d, 0, %d, {at(%d), %du}, {at(%d), %du}, %d, %d, %d, %d, %d, %d}," % (
                n["kind"], n["scale"], n["payload"], n["key"][0], n["key"][1], n["text"][0], n["text"][1],
                n["first"], n["count"], n["line"], n["column"], n["key_line"], n["key_column"]))
        out.append("};")
        out.append("")
        table.append("    {%d, %s, {nodes%d, %d, chunks%d, 1}}," % (category, c_string(path), index, len(nodes), index))
    out.append("}  // namespace")
    out.append("")
    out.append("const std::array<Document, documentCount> documents = {{")
    out += table
    out.append("}};")
    out.append("")
    out.append("}  // namespace reverb::factory")
    target = pathlib.Path(__file__).resolve().parent.parent / "presets" / "FactoryDocuments.cpp"
    target.write_text("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
