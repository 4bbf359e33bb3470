#pragma once

// The top bar's one-row layout: items fixed to the right edge, items placed
// from the left, and a flexible block of items centred in the span between
// them with gaps that grow from minGap to maxGap.

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace quorvane::appkit::chrome
{

struct RowLayout
{
    enum Kind
    {
        Flex = 0,
        Right = 1,
        Left = 2
    };

    struct Item
    {
        juce::Component* component = nullptr; // not owned
        Kind kind = Flex;
        int width = 0;
        int gap = 0;
        bool onlyIfVisible = false;
        int height = 0; // 0: the row height
        int insetX = 0;
        int insetY = 0;

        bool shown() const;
    };

    std::vector<Item> items;
    int minGap = 0, maxGap = 0, outerPad = 0, rightGap = 0, leadGap = 0;

    void apply (juce::Rectangle<int> area, int rowHeight, int minimumStart) const;
};

} // namespace quorvane::appkit::chrome
