#pragma once

// A strict reader for one flat JSON object (the update service's reply) and
// the sanitiser for the release notes it carries. Pure functions on UTF-8
// byte strings; nothing here throws on malformed input.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::appkit
{

enum class JsonType
{
    String = 0,
    Integer = 1,
    Number = 2, // has a fraction or an exponent; its value is not kept
    Boolean = 3,
    Null = 4
};

struct JsonMember
{
    std::string key;
    JsonType type = JsonType::Null;
    std::string text;         // value of a String
    std::int64_t integer = 0; // value of an Integer
    bool flag = false;        // value of a Boolean
};

// The most members one object may have.
constexpr std::size_t maxJsonMembers = 32;

// True when the whole input is one flat object (no nested values, no
// duplicate keys, at most 32 members). Members keep the input's order; after
// a failure the members are cleared.
bool readFlatObject (std::string_view bytes, std::vector<JsonMember>& members);

// Reads the string whose opening quote is at `position`; appends the decoded
// bytes to `result` and leaves `position` after the closing quote.
bool readJsonString (std::string_view input, std::size_t& position, std::string& result);

// Reads the number starting at `position`; leaves `position` after it.
// Integers beyond 2^53 - 1 in magnitude fail; fractions and exponents give
// `Number`.
bool readJsonNumber (std::string_view input, std::size_t& position, JsonType& type, std::int64_t& integer);

void appendUtf8 (std::string& bytes, std::uint32_t codePoint);

// Makes service-supplied release notes safe to show: at most 1000 code
// points, no control or direction-changing characters, the clean prefix of
// malformed UTF-8, trimmed of leading and trailing spaces and line feeds.
std::string sanitiseNotes (std::string_view bytes);

} // namespace quorvane::appkit
