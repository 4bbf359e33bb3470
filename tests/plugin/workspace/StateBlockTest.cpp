#include "plugin/StateBlock.h"
#include "plugin/workspace/RawBlock.h"

#include <gtest/gtest.h>

#include <string>

namespace stateblock = reverb::stateblock;

namespace
{
// An element with the given children and attributes, each child holding
// grandchildren of its own.
std::string fanned (int children, int attributes, int grandchildren = 0)
{
    std::string s = "<a";
    for (int k = 0; k < attributes; ++k)
        s += " k" + std::to_string (k) + "=\"1\"";
    s += ">";
    // The child is built once and repeated, so there are 1 + children * (1 + grandchildren)
    // elements: fanned (2, 0, 3) has 1 + 2 * 4 = 9.
    std::string child = "<b>";
    for (int k = 0; k < grandchildren; ++k)
        child += "<c/>";
    child += "</b>";
    for (int c = 0; c < children; ++c)
        s += child;
    return s + "</a>";
}

std::string nested (int levels)
{
    std::string s;
    for (int i = 0; i < levels; ++i)
        s += "<a>";
    for (int i = 0; i < levels; ++i)
        s += "</a>";
    return s;
}

juce::ValueTree chain (int levels)
{
    juce::ValueTree root ("a"), node = root;
    // The root is level 1, so the loop adds levels - 1 children. A ValueTree is a handle to shared
    // data: node can move down while root keeps hold of the whole chain.
    for (int i = 1; i < levels; ++i)
    {
        juce::ValueTree child ("a");
        node.appendChild (child, nullptr);
        node = child;
    }
    return root;
}
} // namespace

TEST (StateBlock, WritesTheFrameworkLayout)
{
    juce::ValueTree tree ("ReverbState");
    tree.setProperty ("version", 1, nullptr);
    tree.setProperty ("name", juce::String (juce::CharPointer_UTF8 ("Hall\xc3\xa9 <&>\"")), nullptr);
    tree.appendChild (juce::ValueTree ("Workspace"), nullptr);

    juce::MemoryBlock block;
    stateblock::write (tree, block);

    const auto* bytes = static_cast<const uint8_t*> (block.getData());
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string ((const char*)bytes, 4), "VC2!");
    // Little-endian. The top byte is widened to unsigned first, because shifting a value of 128 or
    // more by 24 would run into the sign bit of int.
    const uint32_t length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((uint32_t)bytes[7] << 24);
    EXPECT_EQ (length, block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    // The accented letter takes two bytes in the source string but is one code point, 233, and is
    // written as a numeric reference.
    EXPECT_EQ (std::string ((const char*)bytes + 8, length),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
               "<ReverbState version=\"1\" name=\"Hall&#233; &lt;&amp;&gt;&quot;\"><Workspace/></ReverbState>");

    const auto back = stateblock::read (block.getData(), block.getSize());
    EXPECT_EQ (back.toXmlString(), tree.toXmlString());
}

TEST (StateBlock, NestingDepthOfTheWriterSubset)
{
    struct Case
    {
        const char* name;
        std::string text;
        int depth; // -1: refused
    };
    const Case cases[] = {
        { "one element", "<a/>", 1 },
        { "header and spaces", "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <a x=\"1\" y='2' />\n", 1 },
        { "children", "<a><b/><c><d></d></c></a>", 3 },
        { "text and entities", "<a>x &amp; &#60; &#x3C; &LT;</a>", 1 },
        { "quotes hide markup", "<a x=\"/>\" y='>'><b/></a>", 2 },
        { "ten levels", nested (10), 10 },
        { "eleven levels", nested (11), 11 },
        { "mismatched close", "<a><b></a></b>", -1 },
        { "unclosed", "<a><b/>", -1 },
        { "close without open", "</a>", -1 },
        { "two roots", "<a/><b/>", -1 },
        { "trailing text", "<a/>x", -1 },
        { "document type", "<!DOCTYPE a [<!ENTITY e \"<a><a>\">]><a>&e;</a>", -1 },
        { "named entity", "<a>&e;</a>", -1 },
        { "entity carrying markup", "<a>&</a>;<a>&</a>;</a>", -1 },
        { "comment", "<a><!-- c --></a>", -1 },
        { "character data", "<a><![CDATA[<b>]]></a>", -1 },
        { "markup in a value", "<a x=\"<b>\"/>", -1 },
        { "unquoted value", "<a x=1/>", -1 },
        { "attribute without space", "<a x=\"1\"y=\"2\"/>", -1 },
        { "attribute given twice", "<a x=\"1\" y=\"2\" x=\"3\"/>", -1 },
        { "one name in two tags", "<a x=\"1\"><b x=\"2\" xy=\"3\"/></a>", 2 },
        { "a stray continuation byte", "<a>\xbc</a>", -1 },
        { "an overlong bracket", "<a>\xc0\xbc?>x</a>", -1 },
        { "space after the bracket", "< a/>", -1 },
        { "unterminated value", "<a x=\"1/>", -1 },
        { "empty", "", -1 },
        { "long numeric reference", "<a>&#1234567890;</a>", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stateblock::xmlDepth (c.text.data(), c.text.size()), c.depth) << c.name;
}

TEST (StateBlock, RefusesBlocksThatAreNotOurs)
{
    const auto good = rawBlock ("<ReverbState version=\"1\"/>");
    ASSERT_TRUE (stateblock::read (good.getData(), good.getSize()).isValid());

    auto withLength = [&] (uint32_t length) {
        auto b = good;
        b.copyFrom (&length, 4, 4);
        return b;
    };
    auto truncated = [&] (size_t drop) { return juce::MemoryBlock (good.getData(), good.getSize() - drop); };

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        { "wrong magic",
          [] {
              auto b = rawBlock ("<a/>");
              static_cast<char*> (b.getData())[2] = '3';
              return b;
          }() },
        { "zero length", withLength (0) },
        { "length beyond the data", withLength ((uint32_t)good.getSize()) },
        { "huge length", withLength (0xFFFFFFFFu) },
        { "truncated text", truncated (10) },
        { "no terminating zero", truncated (1) },
        { "no zero where the text ends",
          [&] {
              auto b = good;
              static_cast<char*> (b.getData())[b.getSize() - 1] = ' ';
              return b;
          }() },
        { "header only", juce::MemoryBlock ("VC2!\x04\0\0\0", 8) },
        { "nothing after the magic", juce::MemoryBlock ("VC2!", 4) },
        { "overlong UTF-8", rawBlock ("<a x=\"\xc0\xaf\"/>") },
        { "UTF-8 surrogate", rawBlock ("<a x=\"\xed\xa0\x80\"/>") },
        { "cut UTF-8 sequence", rawBlock ("<a x=\"\xe2\x82\"/>") },
        { "NUL inside the text", rawBlock (std::string ("<a/>\0<b/>", 9)) },
        // The framework's tree reads the first and writes the last.
        { "a value given twice", rawBlock ("<Reverb><PARAM id=\"mode\" value=\"3\" value=\"0\"/></Reverb>") },
        { "nesting deeper than the format", rawBlock (nested (stateblock::maxDepth + 1)) },
        { "very deep nesting", rawBlock (nested (200000)) },
        { "document type", rawBlock ("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>") },
        { "not XML", rawBlock ("{\"json\": true}") },
        { "random bytes",
          [] {
              juce::MemoryBlock b (4096);
              juce::Random r (7);
              r.fillBitsRandomly (b.getData(), b.getSize());
              b.copyFrom ("VC2!", 0, 4);
              return b;
          }() },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (stateblock::read (c.block.getData(), c.block.getSize()).isValid()) << c.name;

    EXPECT_FALSE (stateblock::read (nullptr, 100).isValid());
    EXPECT_TRUE (stateblock::read (rawBlock (nested (stateblock::maxDepth)).getData(),
                                   rawBlock (nested (stateblock::maxDepth)).getSize())
                     .isValid());
}

TEST (StateBlock, TreeDepth)
{
    struct Case
    {
        int levels;
        int limit;
        bool deeper;
    };
    // The limit itself still passes: 10 levels are not deeper than 10, but 11 are.
    const Case cases[] = { { 1, 1, false }, { 2, 1, true }, { 10, 10, false }, { 11, 10, true }, { 5000, 10, true } };
    for (const auto& c : cases)
        EXPECT_EQ (stateblock::deeperThan (chain (c.levels), c.limit), c.deeper) << c.levels << " / " << c.limit;
    EXPECT_FALSE (stateblock::deeperThan ({}, 0));
}

TEST (StateBlock, ExtentIsTheBlocksOwn)
{
    const auto good = rawBlock ("<ReverbState version=\"1\"/>");
    auto followed = good;
    followed.append ("trailing bytes of another kind", 30);

    // good takes 35 bytes and followed 65, yet both give 35: the length field decides, not the
    // size handed in.
    EXPECT_EQ (stateblock::extent (good.getData(), good.getSize()), good.getSize());
    EXPECT_EQ (stateblock::extent (followed.getData(), followed.getSize()), good.getSize());
    EXPECT_TRUE (stateblock::read (followed.getData(), followed.getSize()).isValid());
    EXPECT_EQ (stateblock::extent (good.getData(), good.getSize() - 1), 0u);
    EXPECT_EQ (stateblock::extent (nullptr, 100), 0u);
}

TEST (StateBlock, LimitsOfWhatABlockHolds)
{
    using stateblock::maxAttributes;
    using stateblock::maxChildren;
    struct Case
    {
        const char* name;
        std::string text;
        bool accepted;
    };
    // The markup around the x characters is 9 bytes, 6 before and 3 after, so maxTextBytes - 9 of
    // them fill the limit exactly and one more exceeds it. The two element cases total 4081 and
    // 4336.
    const Case cases[] = {
        { "children at the limit", fanned (maxChildren, 0), true },
        { "one child more", fanned (maxChildren + 1, 0), false },
        { "attributes at the limit", fanned (0, maxAttributes), true },
        { "one attribute more", fanned (0, maxAttributes + 1), false },
        { "elements at the limit", fanned (255, 0, 15), true },      // 1 + 255 + 3825
        { "elements beyond the limit", fanned (255, 0, 16), false }, // 1 + 255 + 4080
        { "text at the limit", "<a v=\"" + std::string (stateblock::maxTextBytes - 9, 'x') + "\"/>", true },
        { "text beyond the limit", "<a v=\"" + std::string (stateblock::maxTextBytes - 8, 'x') + "\"/>", false },
    };

    for (const auto& c : cases)
    {
        const auto block = rawBlock (c.text);
        EXPECT_EQ (stateblock::read (block.getData(), block.getSize()).isValid(), c.accepted) << c.name;
    }
}
