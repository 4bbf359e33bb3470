/*
 * Tests the data model behind the TOML code: tables that keep entries in insertion order beside a
 * balanced search index, value equality, decimals, and the conversion of compiled-in node arrays
 * into ordinary tables. The table tests insert keys and then walk the index directly, checking
 * order, balance and heights. The conversion tests build small node arrays by hand, pass them to
 * thaw, and read the resulting tables, including arrays whose references point outside their
 * storage.
 */
#include "presets/toml/Document.h"
#include "presets/toml/Frozen.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace reverb::toml;

namespace
{

// Numbers the values by position, so { "x", "y" } gives x = 0 and y = 1. The keys must be
// distinct, since a repeated one makes the insert return false and fails the test.
Table tableOf (std::initializer_list<const char*> keys)
{
    Table t;
    int64_t i = 0;
    for (const char* k : keys)
        EXPECT_TRUE (t.insert (k, Value (i++), {}));
    return t;
}

// Links in the index are 1-based so that 0 can mean no node; node n belongs to entries[n - 1].
std::string rootKey (const Table& t) { return t.root == 0 ? std::string ("<none>") : t.entries[t.root - 1].key; }

// Checks the AVL invariants below node; returns its height.
int32_t checkSubtree (const Table& t, uint64_t node, const std::string* lo, const std::string* hi, size_t& visited)
{
    // An empty subtree has height 0, which makes a leaf's height 1 in the check below.
    if (node == 0)
        return 0;
    ++visited;
    const IndexNode& n = t.index[node - 1];
    const std::string& key = t.entries[node - 1].key;
    // The bounds come from the ancestors and null means unbounded. Comparing with the direct
    // parent alone would miss a key that sits in the wrong half of a higher node.
    if (lo)
    {
        EXPECT_GT (compareKeys (key, *lo), 0);
    }
    if (hi)
    {
        EXPECT_LT (compareKeys (key, *hi), 0);
    }
    // The node's own key becomes the upper bound on the left and the lower bound on the right.
    // Both comparisons are strict, so a duplicate key fails too.
    const int32_t l = checkSubtree (t, n.left, lo, &key, visited);
    const int32_t r = checkSubtree (t, n.right, &key, hi, visited);
    EXPECT_LE (std::abs (l - r), 1) << "unbalanced at " << key;
    EXPECT_EQ (n.height, 1 + std::max (l, r));
    return n.height;
}

} // namespace

TEST (TableIndex, RotationsKeepInsertionOrder)
{
    // The first two orders need a single rotation and the last two a double one. Each must leave b
    // at the root, while the entries stay in the order they were inserted.
    for (auto keys : { std::initializer_list<const char*> { "a", "b", "c" },
                       { "c", "b", "a" },
                       { "a", "c", "b" },
                       { "c", "a", "b" } })
    {
        Table t = tableOf (keys);
        EXPECT_EQ (rootKey (t), "b");
        size_t i = 0;
        for (const char* k : keys)
            EXPECT_EQ (t.entries[i++].key, k);
    }
}

TEST (TableIndex, DuplicateInsertChangesNothing)
{
    Table t = tableOf ({ "x", "y" });
    // A refused insert must leave both parts of the old entry alone: the value stays 0 instead of
    // 99, and the key's line stays 0 instead of 7.
    EXPECT_FALSE (t.insert ("x", Value (int64_t (99)), { 7, 7, 0 }));
    ASSERT_EQ (t.size(), 2u);
    EXPECT_EQ (t.get ("x")->asInteger(), 0);
    EXPECT_EQ (t.entries[0].keyPosition.line, 0u);
}

TEST (TableIndex, KeysCompareAsBytes)
{
    EXPECT_GT (compareKeys ("ab", "a"), 0);
    EXPECT_LT (compareKeys ("ab", "b"), 0);
    EXPECT_EQ (compareKeys ("", ""), 0);
    EXPECT_LT (compareKeys ("a", "\xC3\xA9"), 0); // unsigned bytes

    Table t;
    // The explicit length keeps the zero byte inside the key. Built from the bare literal, the
    // string would end there and equal "a".
    const std::string withNul ("a\0b", 3);
    ASSERT_TRUE (t.insert (withNul, Value (int64_t (1)), {}));
    ASSERT_TRUE (t.insert ("a", Value (int64_t (2)), {}));
    // find returns the 1-based entry number, and 0 for a missing key.
    EXPECT_EQ (t.find (withNul), 1u);
    EXPECT_EQ (t.find ("a"), 2u);
    EXPECT_EQ (t.find (std::string ("a\0c", 3)), 0u);
}

TEST (TableIndex, StaysBalancedUnderRandomInserts)
{
    std::mt19937 rng (7);
    Table t;
    std::set<std::string> seen;
    std::vector<std::string> order;
    for (int i = 0; i < 3000; ++i)
    {
        // Keys have 1 to 4 bytes drawn from four values, one of them zero. That allows 4 + 16 + 64
        // + 256 = 340 different keys, so 3000 inserts are sure to hit many duplicates.
        std::string key (1 + rng() % 4, 'a');
        for (char& c : key)
            c = static_cast<char> ("ab\0z"[rng() % 4]);
        const bool fresh = seen.insert (key).second;
        EXPECT_EQ (t.insert (key, Value (int64_t (i)), {}), fresh);
        if (fresh)
            order.push_back (key);
    }
    ASSERT_EQ (t.size(), order.size());
    size_t visited = 0;
    const int32_t height = checkSubtree (t, t.root, nullptr, nullptr, visited);
    // Reaching as many nodes as there are entries shows that none has dropped out of the tree
    // during rotations.
    EXPECT_EQ (visited, order.size());
    // The usual AVL height bound: for 340 keys it is about 12.2, so at most 12 levels.
    EXPECT_LE (height, 1.45 * std::log2 (order.size() + 2));
    for (size_t i = 0; i < order.size(); ++i)
    {
        EXPECT_EQ (t.entries[i].key, order[i]);
        EXPECT_EQ (t.find (order[i]), i + 1);
    }
}

TEST (ValuesEqual, TablesIgnoreOrderButNotScale)
{
    Table a = tableOf ({ "x", "y" });
    Table b = tableOf ({ "y", "x" });
    // tableOf numbers the values by position; give both the same values per key.
    b.get ("x")->data = int64_t (0);
    b.get ("y")->data = int64_t (1);
    EXPECT_TRUE (valuesEqual (Value (a), Value (b)));

    // 1.5 and 1.50 are the same number but count as different values, because the scale is
    // compared as well. The sign of zero and the kind, integer or decimal, also matter.
    Value d1 (Decimal { 15, 1, false });
    Value d2 (Decimal { 150, 2, false });
    EXPECT_FALSE (valuesEqual (d1, d2));
    EXPECT_FALSE (valuesEqual (Value (Decimal { 0, 1, true }), Value (Decimal { 0, 1, false })));
    EXPECT_FALSE (valuesEqual (Value (int64_t (1)), Value (Decimal { 10, 1, false })));

    Value s1 ("abc"), s2 ("abc");
    // How a string was quoted and where it stood are not part of its value.
    s2.literal = true;
    s2.position = { 3, 4, 1 };
    EXPECT_TRUE (valuesEqual (s1, s2));
}

TEST (ValueModel, MovingEmptiesTheSource)
{
    Value v (Value::Array { Value (int64_t (1)), Value (int64_t (2)) });
    v.position = { 2, 3, 0 };
    // v is read after the move on purpose: it must equal a default value, an empty string without
    // a position.
    Value w (std::move (v));
    EXPECT_EQ (w.asArray().size(), 2u);
    EXPECT_TRUE (v.is (ValueKind::String));
    EXPECT_TRUE (v.asString().empty());
    EXPECT_EQ (v.position.line, 0u);
    EXPECT_TRUE (Value().is (ValueKind::String));
}

TEST (DecimalModel, Validity)
{
    EXPECT_TRUE ((Decimal { Decimal::maxMagnitude, 9, false }.isValid()));
    EXPECT_FALSE ((Decimal { Decimal::maxMagnitude + 1, 9, false }.isValid()));
    EXPECT_FALSE ((Decimal { 1, 0, false }.isValid()));
    EXPECT_FALSE ((Decimal { 1, 10, false }.isValid()));
    // The flag marks a negative zero, so it is invalid with a magnitude other than 0. Ordinary
    // negative numbers carry their sign in the magnitude, as -4200 at scale 2 does for -42.0.
    EXPECT_FALSE ((Decimal { 1, 1, true }.isValid()));
    EXPECT_TRUE (std::signbit (Decimal { 0, 1, true }.toDouble()));
    EXPECT_DOUBLE_EQ ((Decimal { -4200, 2, false }.toDouble()), -42.0);
}

// ---- compiled-in documents ----

namespace
{

constexpr uint8_t kTable = static_cast<uint8_t> (ValueKind::Table);
constexpr uint8_t kString = static_cast<uint8_t> (ValueKind::String);
constexpr uint8_t kInteger = static_cast<uint8_t> (ValueKind::Integer);
constexpr uint8_t kArray = static_cast<uint8_t> (ValueKind::Array);

// Packs the offset into the upper 32 bits and the chunk number into the lower. With the pool
// "namehello", ref (0, 4, 5) selects "hello".
FrozenString ref (uint32_t chunk, uint32_t offset, uint32_t length)
{
    return FrozenString { (uint64_t (offset) << 32) | chunk, length };
}

} // namespace

TEST (Thaw, ConvertsKeysValuesAndPositions)
{
    static const char pool[] = "namehello";
    static const FrozenChunk chunks[] = { { pool, 9 } };
    FrozenNode nodes[3];
    nodes[0].kind = kTable;
    nodes[0].line = 1;
    nodes[0].column = 1;
    // Children lie next to each other in the node array: a first index of 1 and a count of 2 mean
    // nodes 1 and 2.
    nodes[0].firstChild = 1;
    nodes[0].childCount = 2;
    nodes[1].kind = kString;
    nodes[1].key = ref (0, 0, 4);
    nodes[1].text = ref (0, 4, 5);
    nodes[1].literal = 1;
    nodes[1].line = 1;
    nodes[1].column = 8;
    nodes[1].keyLine = 1;
    nodes[1].keyColumn = 1;
    nodes[2].kind = kInteger;
    nodes[2].key = ref (0, 4, 1); // "h"
    nodes[2].payload = -5;
    nodes[2].line = 2;
    nodes[2].column = 5;
    nodes[2].keyLine = 2;
    nodes[2].keyColumn = 1;
    const Table t = thaw (FrozenDocument { nodes, 3, chunks, 1 });
    ASSERT_EQ (t.size(), 2u);
    // The nodes set no source number; thaw fills in 1 for the table, its values and its keys.
    EXPECT_EQ (t.position.source, 1u);
    const Value* name = t.get ("name");
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->asString(), "hello");
    EXPECT_TRUE (name->literal);
    EXPECT_EQ (name->position.column, 8u);
    EXPECT_EQ (name->position.source, 1u);
    EXPECT_EQ (t.get ("h")->asInteger(), -5);
    EXPECT_EQ (t.entries[1].keyPosition.line, 2u);
    EXPECT_EQ (t.entries[1].keyPosition.source, 1u);
}

TEST (Thaw, StopsAtDepthSixteen)
{
    static const char pool[] = "k";
    static const FrozenChunk chunks[] = { { pool, 1 } };
    FrozenNode nodes[19];
    for (uint32_t i = 0; i < 18; ++i)
    { // root plus 17 nested tables
        nodes[i].kind = kTable;
        nodes[i].key = i == 0 ? FrozenString {} : ref (0, 0, 1);
        // Each table holds just the next node, which makes one chain ending in the integer at node
        // 18.
        nodes[i].firstChild = i + 1;
        nodes[i].childCount = 1;
    }
    nodes[18].kind = kInteger;
    nodes[18].key = ref (0, 0, 1);
    const Table t = thaw (FrozenDocument { nodes, 19, chunks, 1 });
    const Table* at = &t;
    int depth = 0;
    while (at->size() == 1 && at->entries[0].value.is (ValueKind::Table))
    {
        at = &at->entries[0].value.asTable();
        ++depth;
    }
    // The root is depth 0. The table at depth 16 is still created but stays empty, so node 17 and
    // the integer below it are dropped.
    EXPECT_EQ (depth, 16);
    EXPECT_EQ (at->size(), 0u);
}

TEST (Thaw, OutOfRangeReferencesGiveEmptyValues)
{
    static const char pool[] = "abc";
    static const FrozenChunk chunks[] = { { pool, 3 } };
    // The six keys are all different, because an entry with a repeated key would not be inserted
    // and the size check would fail.
    FrozenNode nodes[7];
    nodes[0].kind = kTable;
    nodes[0].firstChild = 1;
    nodes[0].childCount = 6;
    nodes[1].kind = kString; // empty text reference
    nodes[1].key = ref (0, 0, 1);
    nodes[2].kind = kString; // chunk beyond the pool
    nodes[2].key = ref (0, 1, 1);
    nodes[2].text = ref (5, 0, 2);
    nodes[3].kind = kString; // offset and length beyond the chunk
    nodes[3].key = ref (0, 2, 1);
    // Offset 2 lies inside the chunk but the length runs past its 3 bytes. The result is an empty
    // string, not the part that fits.
    nodes[3].text = ref (0, 2, 9);
    nodes[4].kind = kArray; // children beyond the node table
    nodes[4].key = ref (0, 0, 2);
    // Node 6 exists, yet a range of 40 from there does not fit into 7 nodes, so the whole array
    // comes out empty.
    nodes[4].firstChild = 6;
    nodes[4].childCount = 40;
    nodes[5].kind = 77; // unknown kind
    nodes[5].key = ref (0, 1, 2);
    nodes[6].kind = kTable; // a table claiming the root as its child
    nodes[6].key = ref (0, 0, 3);
    // Following this link would lead back to the root and round again; the table is left empty
    // instead.
    nodes[6].firstChild = 0;
    nodes[6].childCount = 7;
    const Table t = thaw (FrozenDocument { nodes, 7, chunks, 1 });
    ASSERT_EQ (t.size(), 6u);
    EXPECT_EQ (t.get ("a")->asString(), "");
    EXPECT_EQ (t.get ("b")->asString(), "");
    EXPECT_EQ (t.get ("c")->asString(), "");
    EXPECT_TRUE (t.get ("ab")->asArray().empty());
    EXPECT_EQ (t.get ("bc")->asString(), "");
    EXPECT_EQ (t.get ("abc")->asTable().size(), 0u);

    // A root index beyond the node table, or no nodes at all.
    EXPECT_EQ (thaw (FrozenDocument { nodes, 0, chunks, 1 }).size(), 0u);
    // Null pointers with counts above zero give an empty table too.
    EXPECT_EQ (thaw (FrozenDocument { nullptr, 5, nullptr, 3 }).size(), 0u);
}
