#pragma once

// Shows a component in the framework's callout box, pointing at an anchor.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace reverb::ui
{
// Inside the anchor's top-level component when it has one (a plug-in's
// window belongs to the host), else as a window of its own. The box owns
// the content, deletes it when it closes, and takes the anchor's look. Once
// it has closed the keyboard goes back to the anchor's editor.
juce::CallOutBox& showInCallout (juce::Component& anchor, std::unique_ptr<juce::Component> content);
} // namespace reverb::ui
