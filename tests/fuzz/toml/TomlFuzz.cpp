// Reader fuzzer: any input gives a document or one error, never a crash; an
// accepted document writes back to a canonical text that reads back equal and
// is a fixpoint.

#include "presets/toml/Reader.h"
#include "presets/toml/Writer.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace reverb::toml;

namespace
{

void check (bool condition)
{
    if (! condition)
        __builtin_trap();
}

void roundTrip (std::string_view text, const Limits& limits)
{
    const ParseResult r = parse (text, 0, limits);
    if (! r.ok())
    {
        check (r.error.line >= 1 && r.error.column >= 1);
        check (static_cast<int> (r.error.kind) < parseErrorKindCount);
        return;
    }
    const std::string written = write (*r.document, limits);
    const CanonicalSize size = canonicalSize (*r.document, limits);
    check (! size.failed);
    check (size.bytes == written.size());
    check (written.empty() == r.document->entries.empty());
    const ParseResult again = parse (written, 0, limits);
    check (again.ok());
    check (tablesEqual (*r.document, *again.document));
    check (write (*again.document, limits) == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const std::string_view text (reinterpret_cast<const char*> (data), size);
    roundTrip (text, Limits { 1048576, 65536 });
    // Tight limits reach the size checks of the reader and the writer.
    roundTrip (text, Limits { 64 + size / 2, 16 });
    return 0;
}
