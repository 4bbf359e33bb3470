#pragma once

// Version texts of the form major.minor.patch: validation, parsing, ordering
// and the display forms the version stamp and the about panel show.

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvane::appkit
{

struct Version
{
    std::uint32_t major = 0;
    std::uint32_t minor = 0;
    std::uint32_t patch = 0;
};

// An optional "v"/"V", then three dot-separated parts of 1 to 6 digits.
bool isValidVersion (std::string_view text);

// The update service's own form: 1.2.3 with no "v", parts of 1 to 6 digits
// without leading zeros, and not 0.0.0.
bool isStrictVersion (std::string_view text);

// Lenient: reads what it can (1.2 gives 1.2.0, 1.2.3-rc1 gives 1.2.3);
// garbage and parts of seven or more digits give 0.0.0.
Version parseVersion (std::string_view text);

// parseVersion written back as "major.minor.patch".
std::string formatVersion (std::string_view text);

// True when the candidate is a valid, non-zero version greater than the
// current one; any valid candidate is newer than a current text that is no
// version.
bool isNewerVersion (std::string_view current, std::string_view candidate);

// "1.2.3" and "V1.2.3" give "v1.2.3"; texts not starting with a digit stay.
std::string withV (std::string_view text);

// The release a describe-style version stems from: v0.1.4-3-gabc-dirty gives v0.1.4.
std::string releaseCore (std::string_view text);

// The version stamp's short text: "v" + core, and "+" when the text is not
// a plain release (v0.1.4-dev gives v0.1.4+).
std::string stampVersion (std::string_view text);

} // namespace quorvane::appkit
