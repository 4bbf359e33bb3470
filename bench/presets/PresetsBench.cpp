// Reading and sizing hostile preset texts must grow linearly with their size;
// a typical preset must read in microseconds.

#include "presets/FactoryPresets.h"
#include "presets/PresetCodec.h"
#include "presets/toml/Reader.h"
#include "presets/toml/Writer.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace reverb;

namespace
{

// Array-of-tables headers, each line padded to 16 bytes with a comment.
std::string headers (size_t count)
{
    // Each line comes to 5 + 2 + 8 + 1 = 16 bytes with its newline, so 32768 headers make 524,288
    // bytes and 65535 make 1,048,560, just under 1 MiB.
    std::string s;
    for (size_t i = 0; i < count; ++i)
        s += "[[t]]  #0123456\n";
    return s;
}

// One inline array on one line, 15 bytes per element (16 when written back).
std::string longArray (size_t elements)
{
    // The last element keeps its comma, which TOML allows in arrays. At 65535 elements the text is
    // 5 + 65535 * 15 + 2 = 983,032 bytes.
    std::string s = "a = [";
    for (size_t i = 0; i < elements; ++i)
        s += "10000000000000,";
    return s + "]\n";
}

// A string of escapes only, each unescaping to one byte.
std::string escapes (size_t count)
{
    std::string s = "s = \"";
    // The doubled backslash puts a six-character escape in the text, so the parser reads six bytes
    // for each byte of the value; 65536 escapes make 393,223 bytes of text.
    for (size_t i = 0; i < count; ++i)
        s += "\\u0001";
    return s + "\"\n";
}

void parseText (benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
    {
        toml::ParseResult r = toml::parse (text, 0, presets::presetLimits);
        if (! r.ok())
            state.SkipWithError (toml::parseErrorWord (r.error.kind));
        benchmark::DoNotOptimize (r);
    }
    // Throughput makes growth easy to read: linear parsing keeps bytes per second about level from
    // the smaller argument to the larger, while quadratic parsing would roughly halve it.
    state.SetBytesProcessed (static_cast<int64_t> (state.iterations() * text.size()));
    state.counters["text_bytes"] = static_cast<double> (text.size());
}

void sizeText (benchmark::State& state, const std::string& text)
{
    // Parsed once ahead of the timed loop, so that the loop measures canonicalSize alone.
    const toml::ParseResult r = toml::parse (text, 0, presets::presetLimits);
    if (! r.ok())
    {
        // The return keeps a failed parse from reaching the dereference of r.document below.
        state.SkipWithError (toml::parseErrorWord (r.error.kind));
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize (toml::canonicalSize (*r.document, presets::presetLimits));
    state.counters["text_bytes"] = static_cast<double> (text.size());
}

// The text is built as an argument, before parseText enters its loop, so building it is not timed.
void BM_ParseHeaders (benchmark::State& state) { parseText (state, headers (state.range (0))); }
void BM_SizeHeaders (benchmark::State& state) { sizeText (state, headers (state.range (0))); }
void BM_ParseLongArray (benchmark::State& state) { parseText (state, longArray (state.range (0))); }
void BM_SizeLongArray (benchmark::State& state) { sizeText (state, longArray (state.range (0))); }
void BM_ParseEscapes (benchmark::State& state) { parseText (state, escapes (state.range (0))); }
void BM_SizeEscapes (benchmark::State& state) { sizeText (state, escapes (state.range (0))); }

// 65,535 headers is the most one array of tables can hold within the entry limit.
BENCHMARK (BM_ParseHeaders)->Arg (32768)->Arg (65535)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SizeHeaders)->Arg (32768)->Arg (65535)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ParseLongArray)->Arg (32768)->Arg (65535)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SizeLongArray)->Arg (32768)->Arg (65535)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_ParseEscapes)->Arg (32768)->Arg (65536)->Unit (benchmark::kMillisecond);
BENCHMARK (BM_SizeEscapes)->Arg (32768)->Arg (65536)->Unit (benchmark::kMillisecond);

void BM_ParseTypicalPreset (benchmark::State& state)
{
    // Writes the first factory preset out as text before timing starts; front() needs the list to
    // hold at least one entry.
    const std::string text = presets::writePreset (factory::entries().front().preset);
    for (auto _ : state)
        benchmark::DoNotOptimize (presets::parsePreset (text, true));
    state.counters["text_bytes"] = static_cast<double> (text.size());
}
BENCHMARK (BM_ParseTypicalPreset)->Unit (benchmark::kMicrosecond);

void BM_DecodeFactoryDocument (benchmark::State& state)
{
    const toml::FrozenDocument& d = factory::documents.front().document;
    // thaw runs in each iteration, so the figure covers both thawing the frozen document and
    // decoding it.
    for (auto _ : state)
        benchmark::DoNotOptimize (presets::decodePreset (toml::thaw (d), false));
}
BENCHMARK (BM_DecodeFactoryDocument)->Unit (benchmark::kMicrosecond);

} // namespace
