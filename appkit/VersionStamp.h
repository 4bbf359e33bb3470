#pragma once

// The version label of the editor's header: the running version and the
// plug-in format, a dot when a newer release is known, and a click that
// opens the about panel through the owner's callback. It polls the checker
// twice a second, at its window's frames when it has one (PacedPoll); a check
// made in the about panel reaches it that way.

#include "appkit/PacedPoll.h"
#include "appkit/UpdateChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace quorvane::appkit
{

class VersionStamp : public juce::Component, public juce::SettableTooltipClient
{
public:
    VersionStamp (UpdateChecker& checker, const juce::String& format);

    // The width the text needs in the stamp's font with its tracking.
    float preferredWidth (const juce::String& text) const;

    const juce::String& getShortText() const noexcept { return shortText; }
    const juce::String& getFullText() const noexcept { return fullText; }
    bool isNewerShown() const noexcept { return newerKnown; }

    // The text the stamp's width leaves room for.
    juce::String shownText() const;

    void paint (juce::Graphics& g) override;
    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& e) override;

    std::function<void()> onClick;
    juce::Typeface::Ptr typeface;
    float tracking = 0.0f;

private:
    static constexpr float fontHeight = 11.0f;
    static constexpr int dotRoom = 13;

    juce::Font font() const;
    void poll();
    void showNewer (bool known);

    UpdateChecker& checker;
    juce::String shortText, fullText;
    bool newerKnown = false;
    PacedPoll polls { 500, [this] { poll(); } };
    juce::VBlankAttachment frames { this, [this] { polls.frame(); } };

public:
    juce::Colour normalColour { 0x6BFFFFFF }, hoverColour { 0xFFD8D8D8 }, dotColour { 0xFFFF8A3D };
};

} // namespace quorvane::appkit
