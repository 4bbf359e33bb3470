#include "presets/toml/Frozen.h"

namespace reverb::toml
{
namespace
{

constexpr uint32_t maxThawDepth = 16;

class Thawer
{
public:
    explicit Thawer (const FrozenDocument& d) : doc (d) {}

    Table table (uint32_t nodeIndex, uint32_t depth) const
    {
        Table t;
        const FrozenNode* n = node (nodeIndex);
        if (n == nullptr)
            return t;
        t.isInline = n->isInline != 0;
        t.position = Position { n->line, n->column, frozenSource };
        if (depth >= maxThawDepth || n->kind != static_cast<uint8_t> (ValueKind::Table) || ! childrenInRange (*n))
            return t;
        for (uint32_t i = 0; i < n->childCount; ++i)
        {
            const uint32_t childIndex = n->firstChild + i;
            const FrozenNode& child = doc.nodes[childIndex];
            t.insert (string (child.key), value (childIndex, depth + 1),
                      Position { child.keyLine, child.keyColumn, frozenSource });
        }
        return t;
    }

private:
    const FrozenDocument& doc;

    const FrozenNode* node (uint32_t i) const
    {
        return doc.nodes != nullptr && i < doc.nodeCount ? &doc.nodes[i] : nullptr;
    }

    // Children lie after their parent (document order), so no node can
    // contain itself, and inside the node table.
    bool childrenInRange (const FrozenNode& n) const
    {
        if (n.childCount == 0)
            return true;
        const auto self = static_cast<uint64_t> (&n - doc.nodes);
        return n.firstChild > self && n.firstChild <= doc.nodeCount && n.childCount <= doc.nodeCount - n.firstChild;
    }

    std::string string (const FrozenString& s) const
    {
        const auto chunk = static_cast<uint32_t> (s.ref & 0xFFFFFFFFu);
        const auto offset = static_cast<uint32_t> (s.ref >> 32);
        if (s.length == 0 || doc.strings == nullptr || chunk >= doc.chunkCount)
            return {};
        const FrozenChunk& c = doc.strings[chunk];
        if (c.data == nullptr || offset > c.size || s.length > c.size - offset)
            return {};
        return std::string (c.data + offset, s.length);
    }

    Value value (uint32_t nodeIndex, uint32_t depth) const
    {
        const FrozenNode* n = node (nodeIndex);
        if (n == nullptr)
            return Value();
        Value v;
        switch (static_cast<ValueKind> (n->kind))
        {
            case ValueKind::String:
                v = Value (string (n->text));
                v.literal = n->literal != 0;
                break;
            case ValueKind::Integer: v = Value (n->payload); break;
            case ValueKind::Decimal:
            {
                Decimal d;
                d.mantissa = n->payload;
                d.scale = n->scale;
                d.negativeZero = n->negativeZero != 0;
                v = Value (d);
                break;
            }
            case ValueKind::Boolean: v = Value (n->payload != 0); break;
            case ValueKind::Array: v = Value (scalars (*n)); break;
            case ValueKind::Table: v = Value (table (nodeIndex, depth)); break;
            case ValueKind::TableArray: v = Value (tables (*n, depth)); break;
            default: break; // unknown kind: the empty string
        }
        v.position = Position { n->line, n->column, frozenSource };
        return v;
    }

    // Arrays hold scalars only; anything else in one is left out.
    Value::Array scalars (const FrozenNode& n) const
    {
        Value::Array a;
        if (! childrenInRange (n))
            return a;
        for (uint32_t i = 0; i < n.childCount; ++i)
        {
            const uint32_t c = n.firstChild + i;
            if (doc.nodes[c].kind <= static_cast<uint8_t> (ValueKind::Boolean))
                a.push_back (value (c, maxThawDepth));
        }
        return a;
    }

    Value::TableArray tables (const FrozenNode& n, uint32_t depth) const
    {
        Value::TableArray a;
        if (! childrenInRange (n))
            return a;
        for (uint32_t i = 0; i < n.childCount; ++i)
        {
            const uint32_t c = n.firstChild + i;
            if (doc.nodes[c].kind == static_cast<uint8_t> (ValueKind::Table))
                a.push_back (table (c, depth));
        }
        return a;
    }
};

} // namespace

Table thaw (const FrozenDocument& document) { return Thawer (document).table (0, 0); }

} // namespace reverb::toml
