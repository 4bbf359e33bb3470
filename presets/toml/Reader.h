#pragma once
// The reader of the preset dialect: text in, either the whole document or
// the first error with its kind, line and column. It never throws.

#include "presets/toml/Document.h"
#include "presets/toml/Limits.h"

#include <optional>
#include <string_view>

namespace reverb::toml
{

enum class ParseErrorKind : uint8_t
{
    DocumentLimit,
    CanonicalLimit,
    Bom,
    InvalidUtf8,
    InvalidControl,
    BareCarriageReturn,
    ExpectedKey,
    KeyLimit,
    DepthLimit,
    ExpectedEquals,
    ExpectedValue,
    UnsupportedValue,
    UnterminatedString,
    StringLimit,
    InvalidEscape,
    InvalidUnicodeEscape,
    InvalidNumber,
    IntegerRange,
    DecimalScale,
    DecimalRange,
    ExpectedArraySeparator,
    UnterminatedArray,
    MixedArray,
    ArrayLimit,
    ExpectedHeaderEnd,
    TrailingCharacters,
    DuplicateKey,
    RedefinedTable,
    TableValueConflict,
    EntryLimit,
    UnterminatedInlineTable,
    ExpectedInlineTableSeparator,
};

constexpr int parseErrorKindCount = 32;

// The word messages show for a kind ("DuplicateKey", ...).
const char* parseErrorWord (ParseErrorKind kind);

struct ParseError
{
    ParseErrorKind kind = ParseErrorKind::DocumentLimit;
    uint32_t line = 1;
    uint32_t column = 1;
};

struct ParseResult
{
    std::optional<Table> document; // set on success
    ParseError error;              // meaningful when document is empty

    bool ok() const { return document.has_value(); }
};

// Reads text; every item gets the Position tag source.
ParseResult parse (std::string_view text, uint32_t source, const Limits& limits);

} // namespace reverb::toml
