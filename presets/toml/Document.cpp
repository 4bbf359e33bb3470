/*
 * Implements the values and tables of a parsed TOML document. A table keeps its entries in
 * insertion order and, beside them, a height-balanced search tree over the keys, so lookups stay
 * logarithmic without disturbing that order. Tree nodes and entries share numbers that start at 1,
 * with 0 for none, and insert must grow both lists together. Equality works on contents, going
 * back and forth between tablesEqual and valuesEqual for nested tables.
 */
#include "presets/toml/Document.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace reverb::toml
{

bool Decimal::isValid() const
{
    if (scale < 1 || scale > 9)
        return false;
    if (mantissa < -maxMagnitude || mantissa > maxMagnitude)
        return false;
    return ! negativeZero || mantissa == 0;
}

double Decimal::toDouble() const
{
    if (mantissa == 0)
        return negativeZero ? -0.0 : 0.0;
    // Exact for valid mantissas; one correctly rounded division.
    double divisor = 1.0;
    for (int i = 0; i < scale && i < 32; ++i)
        divisor *= 10.0;
    return static_cast<double> (mantissa) / divisor;
}

// Orders by unsigned byte value, then by length, so ab comes before abc. The result is -1, 0 or 1.
int compareKeys (std::string_view a, std::string_view b)
{
    const size_t common = std::min (a.size(), b.size());
    if (common > 0)
    {
        const int c = std::memcmp (a.data(), b.data(), common);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// ---- Value ----

Value::Value (Value&& other) noexcept
    : data (std::move (other.data)), position (other.position), literal (other.literal)
{
    other.data = std::string();
    other.position = {};
    other.literal = false;
}

Value& Value::operator= (Value&& other) noexcept
{
    // Without this test a self-assignment would end with the value wiped by the resets below.
    if (this != &other)
    {
        data = std::move (other.data);
        position = other.position;
        literal = other.literal;
        other.data = std::string();
        other.position = {};
        other.literal = false;
    }
    return *this;
}

// ---- Table ----

Table::Table() = default;
Table::~Table() = default;
Table::Table (Table&&) noexcept = default;
Table& Table::operator= (Table&&) noexcept = default;
Table::Table (const Table&) = default;
Table& Table::operator= (const Table&) = default;

std::string_view Table::keyOf (uint64_t node) const { return entries[node - 1].key; }

int32_t Table::heightOf (uint64_t node) const { return node == 0 ? 0 : index[node - 1].height; }

void Table::updateHeight (uint64_t node)
{
    IndexNode& n = index[node - 1];
    n.height = 1 + std::max (heightOf (n.left), heightOf (n.right));
}

// Needs a right child. Returns the new top of the subtree, which the caller must link in. The old
// top's height is updated first because the child's height now depends on it.
uint64_t Table::rotateLeft (uint64_t node)
{
    const uint64_t child = index[node - 1].right;
    index[node - 1].right = index[child - 1].left;
    index[child - 1].left = node;
    updateHeight (node);
    updateHeight (child);
    return child;
}

uint64_t Table::rotateRight (uint64_t node)
{
    const uint64_t child = index[node - 1].left;
    index[node - 1].left = index[child - 1].right;
    index[child - 1].right = node;
    updateHeight (node);
    updateHeight (child);
    return child;
}

// Restores a height difference of at most 1 after one insertion below node. When the taller child
// leans inward, it is first rotated outward, as a single rotation would leave the subtree
// unbalanced: inserting a, c, b takes both steps.
uint64_t Table::rebalance (uint64_t node)
{
    updateHeight (node);
    const IndexNode& n = index[node - 1];
    const int32_t balance = heightOf (n.left) - heightOf (n.right);
    if (balance > 1)
    {
        const IndexNode& l = index[n.left - 1];
        if (heightOf (l.right) > heightOf (l.left))
            index[node - 1].left = rotateLeft (n.left);
        return rotateRight (node);
    }
    if (balance < -1)
    {
        const IndexNode& r = index[n.right - 1];
        if (heightOf (r.left) > heightOf (r.right))
            index[node - 1].right = rotateRight (n.right);
        return rotateLeft (node);
    }
    return node;
}

// Descends to a free place and rebalances on the way back up. Each level stores the returned top
// again, since a rotation may have replaced it.
uint64_t Table::insertNode (uint64_t node, uint64_t n)
{
    if (node == 0)
        return n;
    if (compareKeys (keyOf (n), keyOf (node)) < 0)
        index[node - 1].left = insertNode (index[node - 1].left, n);
    else
        index[node - 1].right = insertNode (index[node - 1].right, n);
    return rebalance (node);
}

bool Table::insert (std::string key, Value value, Position keyPosition)
{
    if (find (key) != 0)
        return false;
    if (entries.size() == entries.capacity())
    {
        const size_t capacity = entries.empty() ? 1 : entries.size() * 2;
        entries.reserve (capacity);
        index.reserve (capacity);
    }
    // Entry and index node must both exist before insertNode runs, which reads the key and the
    // heights through them. The new size is the new node's number.
    entries.push_back (Entry { std::move (key), std::move (value), keyPosition });
    index.push_back (IndexNode {});
    root = insertNode (root, entries.size());
    return true;
}

uint64_t Table::find (std::string_view key) const
{
    uint64_t node = root;
    while (node != 0)
    {
        const int c = compareKeys (key, keyOf (node));
        if (c == 0)
            return node;
        node = c < 0 ? index[node - 1].left : index[node - 1].right;
    }
    return 0;
}

// The pointer leads into entries, so an insert that grows the list invalidates it.
Value* Table::get (std::string_view key)
{
    const uint64_t n = find (key);
    return n == 0 ? nullptr : &entries[n - 1].value;
}

const Value* Table::get (std::string_view key) const
{
    const uint64_t n = find (key);
    return n == 0 ? nullptr : &entries[n - 1].value;
}

// ---- equality ----

bool tablesEqual (const Table& a, const Table& b)
{
    if (a.entries.size() != b.entries.size())
        return false;
    // Entry order does not matter. insert keeps keys unique, so with equal sizes looking up a's
    // keys in b is enough.
    for (const Entry& e : a.entries)
    {
        const Value* other = b.get (e.key);
        if (other == nullptr || ! valuesEqual (e.value, *other))
            return false;
    }
    return true;
}

// Positions are ignored, and kinds must match: integer 1 differs from decimal 1.0.
bool valuesEqual (const Value& a, const Value& b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind())
    {
        case ValueKind::String: return a.asString() == b.asString();
        case ValueKind::Integer: return a.asInteger() == b.asInteger();
        case ValueKind::Boolean: return a.asBoolean() == b.asBoolean();
        case ValueKind::Decimal:
        {
            const Decimal& x = a.asDecimal();
            const Decimal& y = b.asDecimal();
            // Compares the stored form, not the number: 1.0 and 1.00 have different scales and are
            // unequal.
            return x.mantissa == y.mantissa && x.scale == y.scale && x.negativeZero == y.negativeZero;
        }
        case ValueKind::Array:
        {
            const auto& x = a.asArray();
            const auto& y = b.asArray();
            if (x.size() != y.size())
                return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (! valuesEqual (x[i], y[i]))
                    return false;
            return true;
        }
        case ValueKind::Table: return tablesEqual (a.asTable(), b.asTable());
        case ValueKind::TableArray:
        {
            // Unlike the entries of a table, the elements of arrays must match in order.
            const auto& x = a.asTableArray();
            const auto& y = b.asTableArray();
            if (x.size() != y.size())
                return false;
            for (size_t i = 0; i < x.size(); ++i)
                if (! tablesEqual (x[i], y[i]))
                    return false;
            return true;
        }
    }
    return false;
}

} // namespace reverb::toml
