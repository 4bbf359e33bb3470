#pragma once
// The reader's state, shared by the document rules (Reader.cpp) and the
// scalar rules (Scalars.cpp). Internal to the toml library.

#include "presets/toml/Reader.h"

#include <string>
#include <vector>

namespace reverb::toml
{

class Parser
{
public:
    Parser (std::string_view text, uint32_t source, const Limits& limits);

    ParseResult run();

private:
    struct KeyPart
    {
        std::string name;
        size_t offset = 0;
        Position position;
    };
    using KeyPath = std::vector<KeyPart>;

    const char* text;
    size_t length;
    size_t cursor = 0;
    size_t end; // text length, or the offset of the pre-scan fault
    uint32_t source;
    Limits limits;
    uint64_t entryCount = 0;

    bool hasError = false;
    ParseErrorKind errorKind = ParseErrorKind::DocumentLimit;
    size_t errorOffset = 0;

    bool hasFault = false;
    ParseErrorKind faultKind = ParseErrorKind::DocumentLimit;
    size_t faultOffset = 0;

    // Positions are taken in text order, so each one continues from the last
    // and the whole parse stays linear.
    struct PositionCache
    {
        size_t offset = 0;
        uint32_t line = 1;
        uint32_t column = 1;
    } cache;

    Table root;

    // ---- plumbing ----
    bool fail (ParseErrorKind kind, size_t offset);
    Position positionAt (size_t offset);
    ParseError errorAt (ParseErrorKind kind, size_t offset);
    void preScan();

    bool atEnd() const { return cursor >= end; }
    int peek (size_t ahead = 0) const
    {
        return cursor + ahead < end ? static_cast<unsigned char> (text[cursor + ahead]) : -1;
    }
    bool atLineEnd() const { return peek() == '\n' || (peek() == '\r' && peek (1) == '\n'); }
    // End of text, a line end or a comment: where a one-line construct stops.
    bool atLineStop() const { return atEnd() || atLineEnd() || peek() == '#'; }
    void skipBlanks();
    void skipComment();
    void skipLineEnd();
    void skipTrivia(); // blanks, comments and line ends
    bool expectLineEnd();

    // ---- document (Reader.cpp) ----
    bool parseDocument();
    bool parseHeader (Table*& current, size_t& currentDepth);
    bool parseKeyValueLine (Table& table, size_t depth);
    bool readKeyPath (KeyPath& keys, size_t startDepth, bool inInline);
    bool readBareKey (std::string& out);
    bool insertEntry (Table& table, KeyPart& key, Value value);
    bool assign (Table& table, KeyPath& keys, Value value);
    bool readValue (Value& out, size_t depth);
    bool readInlineTable (Value& out, size_t depth);
    bool readArray (Value& out, size_t depth);

    // ---- scalars (Scalars.cpp) ----
    bool readScalar (Value& out);
    bool readBasicString (std::string& out, bool keyMode);
    bool readMultiLineString (std::string& out, char quote);
    bool readEscape (std::string& out, bool multiLine);
    bool copySequence (std::string& out);
    bool readToken (Value& out);
    bool readNumber (std::string_view token, size_t start, Value& out);
    bool checkLength (const std::string& s, bool keyMode, size_t offset);
};

} // namespace reverb::toml
