// Feeds arbitrary bytes to the reader of the update service's reply and checks
// what callers rely on: bounded, well-formed output and no crash.

#include "appkit/Json.h"
#include "appkit/Version.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace quorvane::appkit;

namespace
{
// Unlike assert, this stays active when NDEBUG is defined.
void require (bool condition)
{
    if (! condition)
        std::abort();
}

// Counts the bytes that are not UTF-8 continuation bytes, whose top two bits are 10. For C3 A9 the
// first byte counts and the second does not, which gives one code point.
std::size_t codePoints (std::string_view s)
{
    std::size_t count = 0;
    for (const char c : s)
        count += (static_cast<unsigned char> (c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const std::string_view input (reinterpret_cast<const char*> (data), size);

    std::vector<JsonMember> members;
    if (readFlatObject (input, members))
    {
        require (members.size() <= maxJsonMembers);
        std::set<std::string> keys;
        for (const auto& m : members)
        {
            // The insertion reports false for a key already in the set, so a repeated key in an
            // accepted object aborts.
            require (keys.insert (m.key).second);
            // Plus and minus 2^53 - 1, the range in which a double holds every integer exactly.
            if (m.type == JsonType::Integer)
                require (m.integer >= -9007199254740991LL && m.integer <= 9007199254740991LL);
            if (m.type == JsonType::String)
                require (m.text.find ('\0') == std::string::npos);
        }
    }
    else
    {
        // A refused input must not leave members from a partial read.
        require (members.empty());
    }

    const auto notes = sanitiseNotes (input);
    // The limit counts code points, so the text may take more than 1000 bytes.
    require (codePoints (notes) <= 1000);
    require (sanitiseNotes (notes) == notes); // well-formed and already clean
    for (const char c : notes)
    {
        // Plain char may be signed; without the cast, bytes from 0x80 up would compare as negative
        // and fail.
        const auto b = static_cast<unsigned char> (c);
        require (b >= 0x20 || c == '\n');
        require (b != 0x7F);
    }
    require (notes.empty() ||
             (notes.front() != ' ' && notes.front() != '\n' && notes.back() != ' ' && notes.back() != '\n'));

    // The version rules never fail and stay consistent with each other.
    const std::string text (input.substr (0, 64));
    if (isValidVersion (text))
        require (formatVersion (text) == formatVersion (releaseCore (text)));
    require (! isNewerVersion (text, text) || ! isValidVersion (text));
    require (! isNewerVersion ("", "0.0.0"));
    (void)stampVersion (text);
    (void)withV (text);
    return 0;
}
