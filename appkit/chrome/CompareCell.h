#pragma once

// The top bar's compare cell: undo and redo arrows and one button per
// compare register (A, B, ...). A register button is clicked to select its
// register, right-clicked for its menu, and dragged onto another register
// button of the same cell to copy. The owner pushes what the cell shows and
// installs the callbacks; the cell knows nothing of the history itself.

#include "appkit/chrome/ChromeTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvane::appkit::chrome
{

inline constexpr int maxRegisters = 8;

struct CompareState
{
    int active = -1; // the selected register, -1 for none
    std::array<bool, maxRegisters> filled {};
    bool canUndo = false;
    bool canRedo = false;
    juce::String undoLabel, redoLabel;
};

// Each may be empty.
struct CompareCallbacks
{
    std::function<void (int)> select;
    std::function<void (int from, int to)> copy;
    std::function<void()> undo;
    std::function<void()> redo;
    std::function<void (int)> registerMenu;
};

// The description a register drag carries: this prefix and the index.
inline constexpr const char* registerDragPrefix = "quorvane.appkit.chrome/register:";

namespace detail
{
// "Undo", a space and the label when enabled and labelled, then the key in brackets.
juce::String historyTooltip (const juce::String& verb, bool enabled, const juce::String& label,
                             const juce::KeyPress& key);

class HistoryArrowButton : public juce::TextButton
{
public:
    HistoryArrowButton (const ChromeTheme& theme, bool redo);
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    ChromeTheme theme;
    bool redo = false;
};
} // namespace detail

class RegisterButton : public juce::TextButton, public juce::DragAndDropTarget
{
public:
    RegisterButton (const ChromeTheme& theme, int index);

    // The register a drag description names, when it names one at all.
    static std::optional<int> draggedRegister (const juce::var& description);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    ChromeTheme theme;
    float fontHeight = 12.5f;
    std::optional<juce::Colour> idleText, hoverText, activeText; // unset: the theme's
    std::function<void()> onRegisterMenu;
    std::function<void (int from, int to)> onDrop;
    int index = 0;
    bool dragging = false;
    bool filled = false;
    bool dragHover = false;

    static constexpr int dragThreshold = 6; // pixels before a press becomes a drag

private:
    void setDragHover (bool on);
};

class CompareCell : public juce::Component, public juce::DragAndDropContainer
{
public:
    CompareCell (int registerCount, const ChromeTheme& theme);

    void setState (const CompareState& newState);
    const CompareState& getState() const noexcept { return state; }

    int registerCount() const noexcept { return count; }
    int wantedWidth() const noexcept { return 26 * count + 56; }
    RegisterButton& registerButton (int i) { return *registers[static_cast<std::size_t> (i)]; }
    detail::HistoryArrowButton& undoButton() noexcept { return undoArrow; }
    detail::HistoryArrowButton& redoButton() noexcept { return redoArrow; }

    void resized() override;

    CompareCallbacks callbacks;

private:
    int count;
    ChromeTheme theme;
    detail::HistoryArrowButton undoArrow, redoArrow;
    std::vector<std::unique_ptr<RegisterButton>> registers;
    CompareState state;
};

} // namespace quorvane::appkit::chrome
