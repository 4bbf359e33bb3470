/*
 * Checks the small value type that says which inputs play: one, two summed, or two as a stereo
 * pair. The tests cover its text form in both directions, its label, its packing into one integer,
 * and its replacement when inputs are not active. Channels count from 0 inside the type and from 1
 * in text and labels.
 */
#include "appkit/InputSelection.h"

#include <gtest/gtest.h>

using Selection = quorvane::appkit::standalone_inputs_held::StandaloneInputs::InputSelection;

namespace
{
// Turns channel indices from 0 to 63 into a mask: { 0, 2 } gives 5. The 1 has to be 64 bits wide,
// since shifting an int this far would be undefined for the higher channels.
constexpr std::uint64_t channels (std::initializer_list<int> list)
{
    std::uint64_t mask = 0;
    for (int k : list)
        mask |= std::uint64_t { 1 } << k;
    return mask;
}

TEST (InputSelection, ParsesTheTextForm)
{
    struct Case
    {
        const char* text;
        Selection expected;
    };
    // The fields are the kind, the first and the second channel; a single input leaves the second
    // at 0. "12/7" becomes 11 and 6, so the order is kept and not sorted.
    const Case cases[] = {
        { "3", { Selection::single, 2, 0 } },   { "1+2", { Selection::summed, 0, 1 } },
        { "1/2", { Selection::pair, 0, 1 } },   { "2+2", { Selection::summed, 1, 1 } },
        { "64", { Selection::single, 63, 0 } }, { "12/7", { Selection::pair, 11, 6 } },
    };
    for (const auto& c : cases)
    {
        const auto parsed = Selection::parse (c.text);
        ASSERT_TRUE (parsed.has_value()) << c.text;
        EXPECT_EQ (*parsed, c.expected) << c.text;
        // Writing the parsed value back has to give the same text, so a stored choice survives
        // being read and saved.
        EXPECT_EQ (parsed->toText(), juce::String (c.text));
    }
}

TEST (InputSelection, RejectsEverythingElse)
{
    // Inputs run from 1 to 64, without leading zeros, signs or spaces, and with at most one
    // separator. One bad half, as in "1/0", rejects the whole text.
    for (const char* text : { "", "0", "65", "001", "1+x", "12/", "/3", "+", "-1", "7 ", " 7", "a", "1+2+3", "1/0" })
        EXPECT_FALSE (Selection::parse (text).has_value()) << '"' << text << '"';
}

TEST (InputSelection, LabelsAndRoutingWords)
{
    EXPECT_EQ (Selection::one (2).label(), "IN 3");
    EXPECT_EQ ((Selection { Selection::summed, 0, 1 }).label(), "IN 1 + IN 2");
    EXPECT_EQ ((Selection { Selection::pair, 0, 1 }).label(), "IN 1, IN 2");

    const Selection pair { Selection::pair, 5, 9 };
    // The kind sits above bit 16, the first channel above bit 8 and the second in the low bits;
    // here 131072 + 1280 + 9 = 132361.
    EXPECT_EQ (pair.routingWord(), 2 << 16 | 5 << 8 | 9);
    EXPECT_EQ (Selection::fromRoutingWord (pair.routingWord()), pair);
    // A channel of 80 is packed as 63, the highest index, so it cannot spill into the neighbouring
    // bits.
    EXPECT_EQ ((Selection { Selection::single, 80, 0 }).routingWord(), 63 << 8);
}

TEST (InputSelection, FallsBackToActiveChannels)
{
    struct Case
    {
        Selection stored;
        std::uint64_t active;
        Selection expected;
    };
    const Case cases[] = {
        // kept while its inputs are active
        { Selection::one (2), channels ({ 0, 1, 2 }), Selection::one (2) },
        { { Selection::pair, 0, 1 }, channels ({ 0, 1 }), { Selection::pair, 0, 1 } },
        // a stored 3 with only 1 and 2 active plays 1
        { Selection::one (2), channels ({ 0, 1 }), Selection::one (0) },
        // two inputs fall back to the two lowest active ones, same kind
        { { Selection::pair, 0, 5 }, channels ({ 2, 4 }), { Selection::pair, 2, 4 } },
        { { Selection::summed, 5, 6 }, channels ({ 3, 7 }), { Selection::summed, 3, 7 } },
        // one active channel: that one alone
        { { Selection::pair, 0, 5 }, channels ({ 3 }), Selection::one (3) },
        // nothing active
        { { Selection::pair, 4, 5 }, 0, Selection::one (0) },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.stored.validatedAgainst (c.active), c.expected) << c.stored.toText();
}
} // namespace
