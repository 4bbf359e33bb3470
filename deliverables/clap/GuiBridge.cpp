#include "deliverables/clap/GuiBridge.h"

#include "deliverables/XErrorGuard.h"
#include "deliverables/XEventWake.h"

#include <cmath>
#include <cstring>

namespace reverb::clap
{
//==============================================================================
// The component the framework puts on the desktop as a child of the host's
// window; it holds the editor and follows its size.
class GuiBridge::Frame : public juce::Component
{
public:
    Frame (GuiBridge& b, juce::AudioProcessorEditor* e) : bridge (b), editor (e)
    {
        setOpaque (true);
        addAndMakeVisible (*editor);
        fit();
    }

    ~Frame() override
    {
        // The editor goes first, while its window still exists.
        editor.reset();
        removeFromDesktop();
    }

    juce::AudioProcessorEditor& getEditor() noexcept { return *editor; }

    // The frame's size is the editor's under its scale transform.
    void fit()
    {
        // These bounds include the editor's transform: an editor of 400 by 300 at factor 1.5 gives
        // a frame of 600 by 450.
        const auto area = editor->getBoundsInParent();
        following = true;
        setSize (area.getWidth(), area.getHeight());
        following = false;
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child != editor.get() || following)
            return;
        fit();
        // Sizes that come from the host, or from a change of scale, are not offered back to it.
        if (! hostResizing)
            bridge.offerSizeToHost();
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::black); }

    bool hostResizing = false;
    // In the editor's own unscaled units: the size create started with, or the latest one that
    // setSize applied or offerSizeToHost settled on.
    juce::Point<int> lastAccepted;

private:
    GuiBridge& bridge;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool following = false;
    // The host wakes the loop only on the descriptors' bytes.
    XEventWake xEvents { *this };
};

//==============================================================================
GuiBridge::GuiBridge (juce::AudioProcessor& p, const clap_host& h) : processor (p), host (h)
{
    if (host.get_extension != nullptr)
        hostGui = static_cast<const clap_host_gui*> (host.get_extension (&host, CLAP_EXT_GUI));
}

GuiBridge::~GuiBridge() { destroy(); }

bool GuiBridge::isApiSupported (const char* api, bool floating) const
{
    return ! floating && api != nullptr && std::strcmp (api, CLAP_WINDOW_API_X11) == 0 && processor.hasEditor();
}

bool GuiBridge::create (const char* api, bool floating)
{
    if (frame != nullptr || ! isApiSupported (api, floating))
        return false;

    auto* editor = processor.createEditorIfNeeded();
    if (editor == nullptr)
        return false;

    xerrors::guard();
    frame = std::make_unique<Frame> (*this, editor);
    applyScale();
    frame->lastAccepted = { frame->getEditor().getWidth(), frame->getEditor().getHeight() };
    return true;
}

void GuiBridge::destroy()
{
    parentWatch.reset();
    frame.reset();
}

bool GuiBridge::setScale (double newScale)
{
    // Written as a negated comparison so that NaN is refused too.
    if (! (newScale > 0.0) || ! std::isfinite (newScale))
        return false;
    scale = newScale;
    if (frame != nullptr)
        applyScale();
    return true;
}

void GuiBridge::applyScale()
{
    // The framework scales a desktop window by its display's factor already.
    const auto* peer = frame->getPeer();
    // With a host scale of 2 and a platform factor of 1.5 the editor gets about 1.33, and the two
    // multiply back to 2. Before setParent there is no peer, so the factor is taken as 1.
    const double platform = peer != nullptr ? peer->getPlatformScaleFactor() : 1.0;
    // The new transform reaches childBoundsChanged as a bounds change; the flag keeps it from
    // becoming a resize request.
    frame->hostResizing = true;
    frame->getEditor().setScaleFactor ((float)(scale / platform));
    frame->fit();
    frame->hostResizing = false;
}

juce::Point<int> GuiBridge::toEditor (uint32_t width, uint32_t height) const
{
    // Rounds to the nearest whole unit: at scale 1.5 a width of 1001 becomes 667, and toHost turns
    // 667 (1000.5) back into 1001.
    return { (int)std::lround (width / scale), (int)std::lround (height / scale) };
}

juce::Point<uint32_t> GuiBridge::toHost (juce::Point<int> size) const
{
    // Negative sizes become 0 before the cast, which would otherwise wrap them to huge unsigned
    // values.
    return { (uint32_t)std::max (0l, std::lround (size.x * scale)),
             (uint32_t)std::max (0l, std::lround (size.y * scale)) };
}

juce::Point<int> GuiBridge::constrained (juce::Point<int> size) const
{
    auto& editor = frame->getEditor();
    if (! editor.isResizable())
        return { editor.getWidth(), editor.getHeight() };

    juce::Rectangle<int> bounds (editor.getX(), editor.getY(), size.x, size.y);
    // The four false flags say that no edge is being dragged. An editor without a constrainer
    // takes the size as it is.
    if (auto* rules = editor.getConstrainer())
        rules->checkBounds (bounds, editor.getBounds(), {}, false, false, false, false);
    return { bounds.getWidth(), bounds.getHeight() };
}

bool GuiBridge::getSize (uint32_t& width, uint32_t& height) const
{
    if (frame == nullptr)
        return false;
    const auto size = toHost ({ frame->getEditor().getWidth(), frame->getEditor().getHeight() });
    width = size.x;
    height = size.y;
    return true;
}

bool GuiBridge::canResize() const { return frame != nullptr && frame->getEditor().isResizable(); }

bool GuiBridge::getResizeHints (clap_gui_resize_hints& hints) const
{
    if (frame == nullptr)
        return false;
    // The width per height is free within the editor's range: no fixed ratio.
    const bool resizable = canResize();
    hints.can_resize_horizontally = resizable;
    hints.can_resize_vertically = resizable;
    hints.preserve_aspect_ratio = false;
    hints.aspect_ratio_width = 0;
    hints.aspect_ratio_height = 0;
    return true;
}

bool GuiBridge::adjustSize (uint32_t& width, uint32_t& height) const
{
    if (frame == nullptr || ! canResize())
        return false;
    // Goes through the same conversion and rules as setSize but changes nothing, so a host can ask
    // first.
    const auto size = toHost (constrained (toEditor (width, height)));
    width = size.x;
    height = size.y;
    return true;
}

bool GuiBridge::setSize (uint32_t width, uint32_t height)
{
    if (frame == nullptr || ! canResize())
        return false;
    const auto size = constrained (toEditor (width, height));
    frame->hostResizing = true;
    frame->getEditor().setSize (size.x, size.y);
    frame->fit();
    frame->hostResizing = false;
    frame->lastAccepted = size;
    return true;
}

void GuiBridge::offerSizeToHost()
{
    auto& editor = frame->getEditor();
    const juce::Point<int> size { editor.getWidth(), editor.getHeight() };
    // A moved or rescaled editor also reports a bounds change; only a new unscaled size concerns
    // the host.
    if (size == frame->lastAccepted)
        return;

    const auto physical = toHost (size);
    const bool accepted = hostGui != nullptr && hostGui->request_resize != nullptr &&
                          hostGui->request_resize (&host, physical.x, physical.y);

    // Without a peer there is no window on screen to disagree with, so the new size stands even
    // when the host refused it or has no GUI extension.
    if (accepted || frame->getPeer() == nullptr)
    {
        frame->lastAccepted = size;
        return;
    }

    // Refused: the host's window keeps its size, so the editor does too.
    frame->hostResizing = true;
    // Still marked as the host's doing, so going back does not send another request.
    editor.setSize (frame->lastAccepted.x, frame->lastAccepted.y);
    frame->fit();
    frame->hostResizing = false;
}

bool GuiBridge::setParent (const clap_window& window)
{
    if (frame == nullptr || window.api == nullptr || std::strcmp (window.api, CLAP_WINDOW_API_X11) != 0 ||
        window.x11 == 0)
        return false;

    parentWatch = std::make_unique<ParentWatch> ((unsigned long)window.x11, [this] { parentDestroyed(); });
    if (! parentWatch->parentExists())
    {
        parentWatch.reset();
        return false;
    }

    frame->addToDesktop (0, reinterpret_cast<void*> (window.x11));
    // Now that the window's display is known, its own factor is too.
    applyScale();
    return frame->getPeer() != nullptr;
}

void GuiBridge::parentDestroyed()
{
    // The editor's window went with its parent: the framework lets go of it
    // (its own requests on it fail harmlessly) and nothing is drawn any more.
    frame->removeFromDesktop();
    if (hostGui != nullptr && hostGui->closed != nullptr)
        hostGui->closed (&host, true);
}

bool GuiBridge::show()
{
    if (frame == nullptr)
        return false;
    frame->setVisible (true);
    return true;
}

bool GuiBridge::hide()
{
    if (frame == nullptr)
        return false;
    frame->setVisible (false);
    return true;
}
} // namespace reverb::clap
