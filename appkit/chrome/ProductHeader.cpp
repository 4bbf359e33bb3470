/*
 * Builds the top bar from its cells, hands them their colours and divides the width among them.
 * Each change to a slot, including its component being hidden or deleted, runs resized again,
 * which first settles the preset name's width and then lets RowLayout place everything. Colours
 * live in one style array that pushStyle copies into the cells, so a colour change means editing
 * the array and pushing it. Slot components belong to the owner; the header only listens to them
 * and drops its pointer when one is deleted.
 */
#include "appkit/chrome/ProductHeader.h"

#include "appkit/ColourRules.h"
#include "appkit/Palette.h"
#include "appkit/Typefaces.h"
#include "appkit/chrome/RowLayout.h"

#include <cmath>

namespace quorvane::appkit::chrome
{
namespace
{
namespace palette = reverb::ui::palette;

constexpr float markInset = 5.0f;
constexpr float roundedMarkInset = 47.0f;
constexpr int slotGap = 6;
} // namespace

ChromeTheme ProductHeader::withFallback (ChromeTheme t)
{
    // The kerning is replaced only together with the typeface; a theme that brings its own
    // typeface keeps its own spacing.
    if (t.typeface == nullptr)
    {
        t.typeface = reverb::ui::displayTypeface();
        t.kerning = 0.06f;
    }
    return t;
}

// The theme member is declared before the cells and so is complete when they receive it; passing t
// instead would hand them a theme that may lack a typeface.
ProductHeader::ProductHeader (const ProductRecord& product, const ChromeTheme& t, const Sizes& s, int registerCount)
    : theme (withFallback (t)), sizes (s), mark (product), blister (s, theme), compare (registerCount, theme),
      preset (theme), underline (s, theme), look (theme)
{
    mark.inset = sizes.tabRoundedLeft ? roundedMarkInset : markInset;
    // Declaration order matters here: underline is destroyed before blister, and blister before
    // mark, so each one detaches its listener from a component that still exists.
    blister.adopt (mark);
    underline.watch (&blister);

    // The values follow the order of StyleIndex, so a new style needs its place in both lists.
    style = { palette::markLilac, juce::Colours::white, palette::markLilac, palette::warn, theme.textDim,
              theme.text,         theme.textBright,     theme.textDim,      theme.text,    juce::Colours::white };
    mark.compact = 1;
    pushStyle();

    addAndMakeVisible (blister);
    addAndMakeVisible (compare);
    addAndMakeVisible (preset);
    addAndMakeVisible (underline);
}

ProductHeader::~ProductHeader()
{
    // The owner's components may outlive the bar and must not keep a pointer to it as a listener.
    for (auto& slot : slots)
        if (slot.component != nullptr)
            slot.component->removeComponentListener (this);
}

void ProductHeader::pushStyle()
{
    mark.setLineColours (style[markFirst], style[markSecond]);
    mark.firstHover = style[markFirstHover];
    mark.secondHover = style[markSecondHover];
    mark.logoColour = style[markLogo];
    mark.repaint();

    for (int i = 0; i < compare.registerCount(); ++i)
    {
        auto& button = compare.registerButton (i);
        button.idleText = style[registerIdle];
        button.hoverText = style[registerHover];
        button.activeText = style[registerActive];
        button.repaint();
    }

    preset.nameItem().idleText = style[presetIdle];
    preset.nameItem().hoverText = style[presetHover];
    preset.nameItem().repaint();
}

void ProductHeader::setSlot (int index, juce::Component* component, int width)
{
    if (index < 0 || index >= slotCount)
        return;

    auto& slot = slots[static_cast<std::size_t> (index)];
    // The same component with a new width skips the detaching and adding and only goes through the
    // layout again.
    if (slot.component != component)
    {
        if (slot.component != nullptr)
        {
            slot.component->removeComponentListener (this);
            removeChildComponent (slot.component);
        }
        slot.component = component;
        if (component != nullptr)
        {
            addAndMakeVisible (component);
            component->addComponentListener (this);
            // A newly added child lands on top, so the underline is raised above it again, without
            // taking the keyboard focus.
            underline.toFront (false);
        }
    }
    slot.width = juce::jmax (width, 0);
    resized();
}

void ProductHeader::setAccent (juce::Colour colour)
{
    style[markSecond] = colour;
    style[markSecondHover] = reverb::ui::brightened (colour, 0.3);
    pushStyle();
}

void ProductHeader::setPresetCallbacks (std::function<void (juce::Component&)> showMenu,
                                        std::function<void (presetmenu::Step)> step)
{
    preset.callbacks.showMenu = std::move (showMenu);
    preset.callbacks.step = std::move (step);
}

int ProductHeader::tabWidth() const
{
    const int tabH = static_cast<int> (sizes.tabHeight);
    // 42 is the reach of one rounded corner in addTabEdge, and 84 that of two. For a mark 120
    // wide, the plain tab becomes 172 wide and the rounded one 214.
    const float curve = sizes.tabRoundedLeft ? 84.0f : 42.0f;
    return static_cast<int> (std::ceil (static_cast<float> (mark.preferredWidth (tabH)) + 10.0f + curve));
}

void ProductHeader::paint (juce::Graphics& g)
{
    g.setColour (theme.background);
    g.fillRect (0.0f, 0.0f, static_cast<float> (getWidth()), sizes.barHeight);
}

void ProductHeader::resized()
{
    const int width = getWidth();
    const int barH = static_cast<int> (sizes.barHeight);
    const int tabH = static_cast<int> (sizes.tabHeight);
    const int tabW = tabWidth();

    int avail = width - 8;
    for (const auto& slot : slots)
        if (slot.component != nullptr && slot.component->isVisible())
            avail -= slot.width + slotGap;

    // The cell's own register count: a requested count beyond the cell's
    // range must not widen the cell's room.
    const int compareW = compare.wantedWidth();
    const int room = avail - compareW - tabW;
    // The 70 are the 48 the preset slot needs beside its name plus 22 of spacing. With a room of
    // 154 and a wanted width of 200, the name gets 84.
    const int nameW = juce::jmax (48, juce::jmin (preset.getWantedNameWidth(), room - 70));
    preset.setNameWidth (nameW);

    const int presetW = nameW + 48;
    // The 22 are minGap 14 plus rightGap 8. The shift turns negative only once the name is down to
    // 48 and the room falls below 118: a room of 104 gives 104 - 96 - 22 = -14, and the whole left
    // part slides 14 out of the bar.
    const int shift = juce::jmin (room - presetW - 22, 0);

    RowLayout row;
    row.minGap = 14;
    row.maxGap = 40;
    row.outerPad = 0;
    row.rightGap = 8;
    row.leadGap = 0;
    row.items.push_back ({ &blister, RowLayout::Left, tabW, 0, false, tabH, 0, 0 });
    row.items.push_back ({ &compare, RowLayout::Flex, compareW, 0, false, 0, 0, 0 });
    row.items.push_back ({ &preset, RowLayout::Flex, presetW, 0, false, 0, 0, 0 });
    // Hidden components are added too, but onlyIfVisible makes the row skip them, in step with the
    // sum for avail above.
    for (const auto& slot : slots)
        if (slot.component != nullptr)
            row.items.push_back ({ slot.component, RowLayout::Right, slot.width, slotGap, true, 0, 2, 4 });

    // Start and width move in opposite directions, so the right edge stays at width - 8 whatever
    // the shift.
    row.apply ({ shift, 0, width - 8 - shift, barH }, barH, tabW + shift);
    underline.setBounds (getLocalBounds());
}

// Below the bar only the tab is ours: clicks beside it reach what lies under the bar.
bool ProductHeader::hitTest (int x, int y)
{
    if (static_cast<float> (y) < sizes.barHeight)
        return true;
    return blister.getBounds().contains (x, y);
}

// A hidden slot gives its width and gap back to the cells, and a shown one claims them again.
void ProductHeader::componentVisibilityChanged (juce::Component&) { resized(); }

void ProductHeader::componentBeingDeleted (juce::Component& c)
{
    for (auto& slot : slots)
        if (slot.component == &c)
        {
            c.removeComponentListener (this);
            // Emptied before the layout below, which would otherwise set bounds on a component
            // being destroyed.
            slot.component = nullptr;
        }
    resized();
}

} // namespace quorvane::appkit::chrome
