#pragma once

// The maker-and-product signature: the maker logo, and to its right the
// maker's name above the product's name, drawn equally wide. The full form
// also calls a painter for a product logo on the right; the compact form
// (the top bar's tab) does not. A click opens the product page.

#include "appkit/LinkOpener.h"
#include "appkit/ProductRecord.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace quorvane::appkit::chrome
{

// The non-polymorphic base of the mark: the logo's left margin.
struct BlisterMark
{
    std::optional<float> inset; // unset: 47
};

class BrandMark : public juce::Component, public BlisterMark
{
public:
    using Painter = std::function<void (juce::Graphics&, juce::Rectangle<float>, bool hovered)>;

    struct Layout
    {
        juce::Rectangle<float> logo, icon;
        float textX = 0.0f, textTop = 5.0f;
        float h1 = 0.0f, h2 = 0.0f; // font heights of the two lines
        float ratio = 0.0f;         // firstWidth / secondWidth
        float scale = 0.0f;         // h2 / h1
        int scaleCase = 0;          // 0 the ratio, 1 raised to 0.9, 2 cut to maxSecondScale
        float w1 = 0.0f, w2 = 0.0f; // line widths
        float b1 = 0.0f, b2 = 0.0f; // baselines below the text top
        bool valid = false;
    };

    BrandMark (const ProductRecord& product, Painter painter = {});

    void setLineColours (juce::Colour first, juce::Colour second);

    Layout layout (float height) const;
    virtual int preferredWidth (int height) const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& e) override;

    juce::Colour firstColour { juce::Colours::white }, secondColour { juce::Colours::white };
    LinkOpener opener { openLink };
    juce::String firstLine, secondLine, link;
    Painter painter;

    // Ink measurements of the two lines in the display font at height 100.
    float firstWidth = 0.0f, firstAscent = 0.0f, firstDescent = 0.0f;
    float secondWidth = 0.0f, secondAscent = 0.0f, secondDescent = 0.0f;

    juce::Colour logoColour { juce::Colours::white };
    int compact = 0; // 0 the full form, else the compact form
    std::optional<juce::Colour> firstHover, secondHover;

    // Reference ink of tall letters and of descenders, per unit of height.
    float capHeight = 0.0f, descender = 0.0f;
    float maxSecondScale = 1.6f; // the largest h2 / h1

    bool hovered = false;
};

} // namespace quorvane::appkit::chrome
