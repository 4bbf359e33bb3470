#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace reverb
{
class ReverbProcessor;

// How a processor builds its window. The editor sits above the processor,
// so the deliverables, which link both, install the factory; until one is
// installed (tests of the processor alone) the framework's generic editor
// serves.
using EditorFactory = juce::AudioProcessorEditor* (*)(ReverbProcessor& processor);

// Module-wide: one product per loaded module. Install before a host opens a window.
void setEditorFactory (EditorFactory factory) noexcept;
EditorFactory editorFactory() noexcept;
} // namespace reverb
