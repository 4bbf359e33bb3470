#pragma once
// In-memory form of a preset document: a tree of values whose tables keep
// their keys in insertion order and index them by key. Keys and strings are
// raw UTF-8 bytes and may contain NUL.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace reverb::toml
{

// Where an item starts: 1-based line and code-point column, plus a tag that
// tells text-read items (0) from compiled-in ones (1).
struct Position
{
    uint32_t line = 0;
    uint32_t column = 0;
    uint32_t source = 0;
};

// Fixed-point number: mantissa / 10^scale. (15, 1) and (150, 2) differ.
struct Decimal
{
    static constexpr int64_t maxMagnitude = int64_t (1) << 53;

    int64_t mantissa = 0;
    uint8_t scale = 1;
    bool negativeZero = false;

    bool isValid() const;
    double toDouble() const;
};

// Order matters: it is the alternative index of Value's storage.
enum class ValueKind : uint8_t
{
    String,
    Integer,
    Decimal,
    Boolean,
    Array,
    Table,
    TableArray
};

enum class TableOrigin : uint8_t
{
    Implicit,
    Dotted,
    Header,
    Inline
};

// One node of a table's AVL index; entry numbers are 1-based, 0 is none.
struct IndexNode
{
    uint64_t left = 0;
    uint64_t right = 0;
    int32_t height = 1;
};

struct Entry;
struct Value;

struct Table
{
    bool isInline = false;
    Position position;
    std::vector<Entry> entries;
    std::vector<IndexNode> index;
    uint64_t root = 0;
    TableOrigin origin = TableOrigin::Implicit;

    Table();
    ~Table();
    Table (Table&&) noexcept;
    Table& operator= (Table&&) noexcept;
    Table (const Table&);
    Table& operator= (const Table&);

    // Appends the entry; false (and nothing changes) when the key exists.
    bool insert (std::string key, Value value, Position keyPosition);
    // 1-based entry number, 0 when absent.
    uint64_t find (std::string_view key) const;
    // The value under key, or null.
    Value* get (std::string_view key);
    const Value* get (std::string_view key) const;
    size_t size() const { return entries.size(); }

private:
    uint64_t insertNode (uint64_t node, uint64_t n);
    uint64_t rebalance (uint64_t node);
    uint64_t rotateLeft (uint64_t node);
    uint64_t rotateRight (uint64_t node);
    int32_t heightOf (uint64_t node) const;
    void updateHeight (uint64_t node);
    std::string_view keyOf (uint64_t node) const;
};

struct Value
{
    using Array = std::vector<Value>;
    using TableArray = std::vector<Table>;
    using Storage = std::variant<std::string, int64_t, Decimal, bool, Array, Table, TableArray>;

    Storage data;
    Position position;
    bool literal = false; // string read from (and preferably written as) '''...'''

    Value() = default;
    explicit Value (std::string s) : data (std::move (s)) {}
    explicit Value (const char* s) : data (std::string (s)) {}
    explicit Value (int64_t i) : data (i) {}
    explicit Value (Decimal d) : data (d) {}
    explicit Value (bool b) : data (b) {}
    explicit Value (Array a) : data (std::move (a)) {}
    explicit Value (Table t) : data (std::move (t)) { position = std::get<Table> (data).position; }
    explicit Value (TableArray a) : data (std::move (a)) {}

    // Moving leaves the source an empty string.
    Value (Value&& other) noexcept;
    Value& operator= (Value&& other) noexcept;
    Value (const Value&) = default;
    Value& operator= (const Value&) = default;

    ValueKind kind() const { return static_cast<ValueKind> (data.index()); }
    bool is (ValueKind k) const { return kind() == k; }
    bool isScalar() const { return kind() <= ValueKind::Boolean; }

    const std::string& asString() const { return std::get<std::string> (data); }
    int64_t asInteger() const { return std::get<int64_t> (data); }
    const Decimal& asDecimal() const { return std::get<Decimal> (data); }
    bool asBoolean() const { return std::get<bool> (data); }
    const Array& asArray() const { return std::get<Array> (data); }
    Array& asArray() { return std::get<Array> (data); }
    const Table& asTable() const { return std::get<Table> (data); }
    Table& asTable() { return std::get<Table> (data); }
    const TableArray& asTableArray() const { return std::get<TableArray> (data); }
    TableArray& asTableArray() { return std::get<TableArray> (data); }
};

struct Entry
{
    std::string key;
    Value value;
    Position keyPosition;
};

// Structural equality: positions, the literal flag, the inline flag, the
// origin and entry order are ignored; Decimal scale and sign of zero count.
bool valuesEqual (const Value& a, const Value& b);
bool tablesEqual (const Table& a, const Table& b);

// Byte-wise key order (shorter key first when one is a prefix).
int compareKeys (std::string_view a, std::string_view b);

} // namespace reverb::toml
