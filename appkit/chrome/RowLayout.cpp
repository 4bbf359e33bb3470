/*
 * Places a row in three passes: right items inwards from the right edge, left items from the left
 * edge, then the flexible block in the span that remains. The first two passes fix rightEdge and
 * cursor, which the last one needs for its gaps and its start. Items that are not shown take
 * neither width nor gap.
 */
#include "appkit/chrome/RowLayout.h"

namespace quorvane::appkit::chrome
{
namespace
{
void place (const RowLayout::Item& item, int x, int y, int rowHeight)
{
    const int h = item.height > 0 ? item.height : rowHeight;
    item.component->setBounds (x + item.insetX, y + item.insetY, juce::jmax (item.width - 2 * item.insetX, 0),
                               juce::jmax (h - 2 * item.insetY, 0));
}
} // namespace

bool RowLayout::Item::shown() const { return component != nullptr && (! onlyIfVisible || component->isVisible()); }

void RowLayout::apply (juce::Rectangle<int> area, int rowHeight, int minimumStart) const
{
    int rightEdge = area.getRight();
    bool anyRight = false;
    // Runs backwards so that the last right item in the list ends up outermost.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
    {
        if (it->kind != Right || ! it->shown())
            continue;
        rightEdge -= it->width;
        place (*it, rightEdge, area.getY(), rowHeight);
        rightEdge -= it->gap;
        anyRight = true;
    }

    int cursor = area.getX();
    for (const auto& item : items)
    {
        if (item.kind != Left || ! item.shown())
            continue;
        cursor += item.gap;
        place (item, cursor, area.getY(), rowHeight);
        cursor += item.width;
    }

    int n = 0, widths = 0;
    for (const auto& item : items)
        if (item.kind == Flex && item.shown())
        {
            ++n;
            widths += item.width;
        }
    if (n == 0)
        return;

    // At least 1, so a single item does not divide by zero.
    const int m = juce::jmax (n - 1, 1);
    const int span = rightEdge - cursor;
    const int limit = span - rightGap - leadGap;
    const int total = span - 2 * outerPad < widths + m * minGap ? widths + m * minGap
                                                                : juce::jmin (widths + m * maxGap, span - 2 * outerPad);
    // With widths of 348, gaps from 14 to 40, rightGap 8 and a span of 370, total is 370 and limit
    // 362, so the gap is 14. A span of 554 reaches the full 40.
    const int gap = n > 1 ? juce::jmax ((juce::jmin (total, limit) - widths) / m, 0) : 0;
    const int block = widths + m * gap;
    const int half = (span - block) / 2;

    int start = minimumStart < cursor + leadGap ? cursor + juce::jmax (leadGap, half)
                                                : juce::jmax (minimumStart, cursor + half);
    // Applied last, so when room is short the block gives way to the left and keeps clear of the
    // right items.
    if (anyRight)
        start = juce::jmin (start, rightEdge - rightGap - block);

    for (const auto& item : items)
    {
        if (item.kind != Flex || ! item.shown())
            continue;
        place (item, start, area.getY(), rowHeight);
        start += item.width + gap;
    }
}

} // namespace quorvane::appkit::chrome
