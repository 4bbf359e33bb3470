#pragma once

#include "deliverables/clap/ClapAbi.h"
#include "deliverables/clap/ParentWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace reverb::clap
{
// The plug-in's window for a CLAP host: the processor's editor, embedded in
// the host's X11 window. Floating windows and other window systems are
// refused. Sizes towards the host are physical pixels: the editor's own size
// times the host's scale. The editor's resizes (its corner, its zoom) are
// offered to the host; the host's go through the editor's own size rules.
// A host that destroys its window before the editor's is told that the
// window is gone (closed, destroyed) and the editor stops drawing.
// Main thread only.
class GuiBridge
{
public:
    GuiBridge (juce::AudioProcessor& processor, const clap_host& host);
    ~GuiBridge();

    bool isApiSupported (const char* api, bool floating) const;
    bool create (const char* api, bool floating);
    void destroy();
    bool setScale (double scale);
    bool getSize (uint32_t& width, uint32_t& height) const;
    bool canResize() const;
    bool getResizeHints (clap_gui_resize_hints& hints) const;
    bool adjustSize (uint32_t& width, uint32_t& height) const;
    bool setSize (uint32_t width, uint32_t height);
    bool setParent (const clap_window& window);
    bool show();
    bool hide();

    bool exists() const noexcept { return frame != nullptr; }

private:
    class Frame;

    // Logical editor size for a physical one, and back.
    juce::Point<int> toEditor (uint32_t width, uint32_t height) const;
    juce::Point<uint32_t> toHost (juce::Point<int> editorSize) const;
    juce::Point<int> constrained (juce::Point<int> editorSize) const;
    void applyScale();
    void offerSizeToHost();
    void parentDestroyed();

    juce::AudioProcessor& processor;
    const clap_host& host;
    const clap_host_gui* hostGui = nullptr;
    std::unique_ptr<Frame> frame;
    std::unique_ptr<ParentWatch> parentWatch;
    double scale = 1.0;
};
} // namespace reverb::clap
