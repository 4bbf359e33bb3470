#include "presets/toml/Parser.h"

#include "presets/toml/Utf8.h"
#include "presets/toml/Writer.h"

#include <algorithm>

namespace reverb::toml
{

const char* parseErrorWord (ParseErrorKind kind)
{
    static const char* const words[parseErrorKindCount] = {
        "DocumentLimit",
        "CanonicalLimit",
        "Bom",
        "InvalidUtf8",
        "InvalidControl",
        "BareCarriageReturn",
        "ExpectedKey",
        "KeyLimit",
        "DepthLimit",
        "ExpectedEquals",
        "ExpectedValue",
        "UnsupportedValue",
        "UnterminatedString",
        "StringLimit",
        "InvalidEscape",
        "InvalidUnicodeEscape",
        "InvalidNumber",
        "IntegerRange",
        "DecimalScale",
        "DecimalRange",
        "ExpectedArraySeparator",
        "UnterminatedArray",
        "MixedArray",
        "ArrayLimit",
        "ExpectedHeaderEnd",
        "TrailingCharacters",
        "DuplicateKey",
        "RedefinedTable",
        "TableValueConflict",
        "EntryLimit",
        "UnterminatedInlineTable",
        "ExpectedInlineTableSeparator",
    };
    const auto i = static_cast<size_t> (kind);
    return i < parseErrorKindCount ? words[i] : "";
}

ParseResult parse (std::string_view text, uint32_t source, const Limits& limits)
{
    return Parser (text, source, limits).run();
}

// ---- plumbing ----

Parser::Parser (std::string_view t, uint32_t src, const Limits& l)
    : text (t.data()), length (t.size()), end (t.size()), source (src), limits (l)
{
    root.position = Position { 1, 1, source };
}

bool Parser::fail (ParseErrorKind kind, size_t offset)
{
    if (! hasError)
    {
        hasError = true;
        errorKind = kind;
        errorOffset = offset;
    }
    return false;
}

Position Parser::positionAt (size_t offset)
{
    offset = std::min (offset, length);
    if (offset < cache.offset)
        cache = PositionCache {};
    for (size_t i = cache.offset; i < offset; ++i)
    {
        const auto b = static_cast<unsigned char> (text[i]);
        if (b == '\n')
        {
            ++cache.line;
            cache.column = 1;
        }
        else if (! isContinuationByte (b))
        {
            ++cache.column;
        }
    }
    cache.offset = offset;
    return Position { cache.line, cache.column, source };
}

ParseError Parser::errorAt (ParseErrorKind kind, size_t offset)
{
    const Position p = positionAt (offset);
    return ParseError { kind, p.line, p.column };
}

void Parser::preScan()
{
    auto fault = [&] (ParseErrorKind kind, size_t at) {
        hasFault = true;
        faultKind = kind;
        faultOffset = at;
        end = at;
    };
    size_t i = 0;
    while (i < length)
    {
        const auto b = static_cast<unsigned char> (text[i]);
        if (b == '\r')
        {
            if (i + 1 < length && text[i + 1] == '\n')
            {
                i += 2;
                continue;
            }
            return fault (ParseErrorKind::BareCarriageReturn, i);
        }
        if ((b < 0x20 && b != '\t' && b != '\n') || b == 0x7F)
            return fault (ParseErrorKind::InvalidControl, i);
        if (b < 0x80)
        {
            ++i;
            continue;
        }
        const size_t n = utf8SequenceLength (text + i, length - i);
        if (n == 0)
            return fault (ParseErrorKind::InvalidUtf8, i);
        i += n;
    }
}

void Parser::skipBlanks()
{
    while (peek() == ' ' || peek() == '\t')
        ++cursor;
}

void Parser::skipComment()
{
    if (peek() != '#')
        return;
    while (! atEnd() && peek() != '\n' && peek() != '\r')
        ++cursor;
}

void Parser::skipLineEnd()
{
    if (peek() == '\n')
        cursor += 1;
    else if (peek() == '\r' && peek (1) == '\n')
        cursor += 2;
}

void Parser::skipTrivia()
{
    for (;;)
    {
        const size_t before = cursor;
        skipBlanks();
        skipComment();
        skipLineEnd();
        if (cursor == before)
            return;
    }
}

bool Parser::expectLineEnd()
{
    skipBlanks();
    skipComment();
    if (atEnd() || atLineEnd())
        return true;
    return fail (ParseErrorKind::TrailingCharacters, cursor);
}

ParseResult Parser::run()
{
    ParseResult result;
    const uint64_t maxLength = std::min<uint64_t> (limits.documentBytes, 4294967294u);
    if (length > maxLength)
    {
        result.error = errorAt (ParseErrorKind::DocumentLimit, static_cast<size_t> (maxLength));
        return result;
    }
    if (length >= 3 && static_cast<unsigned char> (text[0]) == 0xEF && static_cast<unsigned char> (text[1]) == 0xBB &&
        static_cast<unsigned char> (text[2]) == 0xBF)
    {
        result.error = errorAt (ParseErrorKind::Bom, 0);
        return result;
    }
    preScan();
    parseDocument();
    if (hasError && (! hasFault || errorOffset < faultOffset))
    {
        result.error = errorAt (errorKind, errorOffset);
        return result;
    }
    if (hasFault)
    {
        result.error = errorAt (faultKind, faultOffset);
        return result;
    }
    // Only documents that can be written back are accepted.
    if (canonicalSize (root, limits).failed)
    {
        result.error = errorAt (ParseErrorKind::CanonicalLimit, length);
        return result;
    }
    result.document = std::move (root);
    return result;
}

// ---- document structure ----

bool Parser::parseDocument()
{
    Table* current = &root;
    size_t currentDepth = 0;
    for (;;)
    {
        skipTrivia();
        if (atEnd())
            return true;
        const bool ok =
            peek() == '[' ? parseHeader (current, currentDepth) : parseKeyValueLine (*current, currentDepth);
        if (! ok)
            return false;
    }
}

bool Parser::parseKeyValueLine (Table& table, size_t depth)
{
    KeyPath keys;
    if (! readKeyPath (keys, depth, false))
        return false;
    if (peek() != '=')
        return fail (ParseErrorKind::ExpectedEquals, cursor);
    ++cursor;
    skipBlanks();
    Value value;
    if (! readValue (value, depth + keys.size()))
        return false;
    if (! expectLineEnd())
        return false;
    return assign (table, keys, std::move (value));
}

bool Parser::readBareKey (std::string& out)
{
    for (;;)
    {
        const int c = peek();
        const bool bare =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (! bare)
            break;
        if (out.size() == maxKeyBytes)
            return fail (ParseErrorKind::KeyLimit, cursor);
        out.push_back (static_cast<char> (c));
        ++cursor;
    }
    if (out.empty())
        return fail (ParseErrorKind::ExpectedKey, cursor);
    return true;
}

bool Parser::readKeyPath (KeyPath& keys, size_t startDepth, bool inInline)
{
    for (;;)
    {
        skipBlanks();
        if (inInline && atLineStop())
            return fail (ParseErrorKind::UnterminatedInlineTable, cursor);
        if (startDepth + keys.size() >= maxKeyDepth)
            return fail (ParseErrorKind::DepthLimit, cursor);
        KeyPart key;
        key.offset = cursor;
        key.position = positionAt (cursor);
        const bool ok = peek() == '"' ? readBasicString (key.name, true) : readBareKey (key.name);
        if (! ok)
            return false;
        keys.push_back (std::move (key));
        skipBlanks();
        if (peek() != '.')
            return true;
        ++cursor;
    }
}

bool Parser::insertEntry (Table& table, KeyPart& key, Value value)
{
    if (entryCount >= maxEntries)
        return fail (ParseErrorKind::EntryLimit, key.offset);
    ++entryCount;
    table.insert (std::move (key.name), std::move (value), key.position);
    return true;
}

namespace
{

Value newTable (TableOrigin origin, Position position)
{
    Table t;
    t.origin = origin;
    t.position = position;
    return Value (std::move (t));
}

// A key that already names a table (or tables) may not be assigned a value.
bool namesTables (const Value& v)
{
    if (v.is (ValueKind::Table))
        return v.asTable().origin != TableOrigin::Inline;
    if (v.is (ValueKind::TableArray))
    {
        const auto& tables = v.asTableArray();
        return ! tables.empty() && tables.back().origin != TableOrigin::Inline;
    }
    return false;
}

} // namespace

bool Parser::assign (Table& table, KeyPath& keys, Value value)
{
    Table* t = &table;
    for (size_t i = 0; i + 1 < keys.size(); ++i)
    {
        KeyPart& key = keys[i];
        Value* existing = t->get (key.name);
        if (existing == nullptr)
        {
            if (! insertEntry (*t, key, newTable (TableOrigin::Dotted, key.position)))
                return false;
            existing = &t->entries.back().value;
        }
        if (! existing->is (ValueKind::Table) || existing->asTable().origin == TableOrigin::Inline)
            return fail (ParseErrorKind::TableValueConflict, key.offset);
        Table& next = existing->asTable();
        if (next.origin == TableOrigin::Header)
            return fail (ParseErrorKind::RedefinedTable, key.offset);
        next.origin = TableOrigin::Dotted;
        t = &next;
    }
    KeyPart& last = keys.back();
    const Value* existing = t->get (last.name);
    if (existing == nullptr)
        return insertEntry (*t, last, std::move (value));
    return fail (namesTables (*existing) ? ParseErrorKind::TableValueConflict : ParseErrorKind::DuplicateKey,
                 last.offset);
}

bool Parser::parseHeader (Table*& current, size_t& currentDepth)
{
    const Position open = positionAt (cursor);
    ++cursor;
    const bool isArray = peek() == '[';
    if (isArray)
        ++cursor;
    KeyPath keys;
    if (! readKeyPath (keys, 0, false))
        return false;
    if (peek() != ']')
        return fail (ParseErrorKind::ExpectedHeaderEnd, cursor);
    ++cursor;
    if (isArray)
    {
        if (peek() != ']')
            return fail (ParseErrorKind::ExpectedHeaderEnd, cursor);
        ++cursor;
    }
    if (! expectLineEnd())
        return false;

    Table* t = &root;
    for (size_t i = 0; i + 1 < keys.size(); ++i)
    {
        KeyPart& key = keys[i];
        Value* existing = t->get (key.name);
        if (existing == nullptr)
        {
            if (! insertEntry (*t, key, newTable (TableOrigin::Implicit, key.position)))
                return false;
            existing = &t->entries.back().value;
        }
        if (existing->is (ValueKind::Table) && existing->asTable().origin != TableOrigin::Inline)
        {
            t = &existing->asTable();
        }
        else if (existing->is (ValueKind::TableArray) && ! existing->asTableArray().empty() &&
                 existing->asTableArray().back().origin != TableOrigin::Inline)
        {
            t = &existing->asTableArray().back();
        }
        else
        {
            return fail (ParseErrorKind::TableValueConflict, key.offset);
        }
    }

    KeyPart& last = keys.back();
    Value* existing = t->get (last.name);
    if (! isArray)
    {
        if (existing == nullptr)
        {
            if (! insertEntry (*t, last, newTable (TableOrigin::Header, open)))
                return false;
            existing = &t->entries.back().value;
        }
        else if (! existing->is (ValueKind::Table) || existing->asTable().origin == TableOrigin::Inline)
        {
            return fail (ParseErrorKind::TableValueConflict, last.offset);
        }
        else if (existing->asTable().origin != TableOrigin::Implicit)
        {
            return fail (ParseErrorKind::RedefinedTable, last.offset);
        }
        Table& defined = existing->asTable();
        defined.origin = TableOrigin::Header;
        defined.position = open;
        existing->position = open;
        current = &defined;
    }
    else
    {
        if (existing == nullptr)
        {
            Value tables { Value::TableArray {} };
            tables.position = open;
            if (! insertEntry (*t, last, std::move (tables)))
                return false;
            existing = &t->entries.back().value;
        }
        if (! existing->is (ValueKind::TableArray) ||
            (! existing->asTableArray().empty() && existing->asTableArray().back().origin == TableOrigin::Inline))
            return fail (ParseErrorKind::TableValueConflict, last.offset);
        auto& tables = existing->asTableArray();
        if (tables.size() >= maxArrayElements)
            return fail (ParseErrorKind::ArrayLimit, last.offset);
        if (entryCount >= maxEntries)
            return fail (ParseErrorKind::EntryLimit, last.offset);
        ++entryCount;
        Table element;
        element.origin = TableOrigin::Header;
        element.position = open;
        tables.push_back (std::move (element));
        current = &tables.back();
    }
    currentDepth = keys.size();
    return true;
}

// ---- values ----

bool Parser::readValue (Value& out, size_t depth)
{
    if (peek() == '{')
        return readInlineTable (out, depth);
    if (peek() == '[')
        return readArray (out, depth);
    return readScalar (out);
}

bool Parser::readInlineTable (Value& out, size_t depth)
{
    Table table;
    table.isInline = true;
    table.origin = TableOrigin::Inline;
    table.position = positionAt (cursor);
    ++cursor;
    skipBlanks();
    if (peek() == '}')
    {
        ++cursor;
        out = Value (std::move (table));
        return true;
    }
    for (;;)
    {
        KeyPath keys;
        if (! readKeyPath (keys, depth, true))
            return false;
        if (peek() != '=')
            return fail (atLineStop() ? ParseErrorKind::UnterminatedInlineTable : ParseErrorKind::ExpectedEquals,
                         cursor);
        ++cursor;
        skipBlanks();
        if (atLineStop())
            return fail (ParseErrorKind::UnterminatedInlineTable, cursor);
        Value value;
        if (! readValue (value, depth + keys.size()))
            return false;
        if (! assign (table, keys, std::move (value)))
            return false;
        skipBlanks();
        if (peek() == '}')
        {
            ++cursor;
            break;
        }
        if (peek() != ',')
            return fail (atLineStop() ? ParseErrorKind::UnterminatedInlineTable
                                      : ParseErrorKind::ExpectedInlineTableSeparator,
                         cursor);
        ++cursor;
    }
    out = Value (std::move (table));
    return true;
}

bool Parser::readArray (Value& out, size_t depth)
{
    const Position open = positionAt (cursor);
    ++cursor;
    Value::Array scalars;
    Value::TableArray tables;
    skipTrivia();
    if (atEnd())
        return fail (ParseErrorKind::UnterminatedArray, cursor);
    if (peek() != ']')
    {
        for (;;)
        {
            const size_t element = cursor;
            if (peek() == '{')
            {
                if (! scalars.empty())
                    return fail (ParseErrorKind::MixedArray, element);
                if (entryCount >= maxEntries)
                    return fail (ParseErrorKind::EntryLimit, element);
                ++entryCount;
                Value table;
                if (! readInlineTable (table, depth))
                    return false;
                tables.push_back (std::move (table.asTable()));
            }
            else if (peek() == '[')
            {
                return fail (ParseErrorKind::UnsupportedValue, element);
            }
            else
            {
                Value scalar;
                if (! readScalar (scalar))
                    return false;
                if (! tables.empty() || (! scalars.empty() && scalar.kind() != scalars.front().kind()))
                    return fail (ParseErrorKind::MixedArray, element);
                scalars.push_back (std::move (scalar));
            }
            skipTrivia();
            if (atEnd())
                return fail (ParseErrorKind::UnterminatedArray, cursor);
            if (peek() == ']')
                break;
            if (peek() != ',')
                return fail (ParseErrorKind::ExpectedArraySeparator, cursor);
            ++cursor;
            skipTrivia();
            if (atEnd())
                return fail (ParseErrorKind::UnterminatedArray, cursor);
            if (peek() == ']')
                break;
            if (scalars.size() + tables.size() >= maxArrayElements)
                return fail (ParseErrorKind::ArrayLimit, cursor);
        }
    }
    ++cursor; // the closing bracket
    out = tables.empty() ? Value (std::move (scalars)) : Value (std::move (tables));
    out.position = open;
    return true;
}

} // namespace reverb::toml
