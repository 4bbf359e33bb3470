// The editor's size: its resize, the size it takes on a display, and when
// the size is stored.

#include "editor/window/ReverbEditor.h"
#include "plugin/ReverbProcessor.h"

#include <algorithm>
#include <cmath>

namespace reverb
{
namespace
{
double seconds() { return juce::Time::getMillisecondCounterHiRes() / 1000.0; }

EditorSize sizeOf (const juce::Component& c) { return { c.getWidth(), c.getHeight() }; }
} // namespace

// The framework's own test for a window on the desktop is true only for the
// top-level component; a plug-in editor sits inside the host's or the
// program's window, so a showing peer is what counts.
bool ReverbEditor::hasShowingWindow() const { return getPeer() != nullptr && isShowing(); }

bool ReverbEditor::cornerDown() const { return resizableCorner != nullptr && resizableCorner->isMouseButtonDown(); }

void ReverbEditor::resized()
{
    // A window without height has nothing to scale to.
    if (getHeight() <= 0 || getWidth() <= 0)
        return;

    const float k = (float)getHeight() / (float)editorsize::canvasHeight;
    const int designWidth = designWidthFor (sizeOf (*this));
    canvas.setBounds (0, 0, designWidth, editorsize::canvasHeight);
    canvas.setTransform (juce::AffineTransform::scale (k));
    tipLayer.setBounds (canvas.getBounds());
    tipLayer.setTransform (canvas.getTransform());

    // The framework's corner stays in the corner of the window.
    if (resizableCorner != nullptr)
        resizableCorner->toFront (false);

    if (isFullScreen())
        fittedSize = sizeOf (*this);

    const double now = seconds();
    if (sizeOf (*this) == fittedSize && ! sizeSavePending)
        return;
    sizeChangedAt = now;
    sizeSavePending = true;
    cornerHeld = cornerHeld || cornerDown();
}

void ReverbEditor::sizeTick()
{
    if (! displayFitted && hasShowingWindow())
    {
        displayFitted = true;
        if (! sizeSavePending)
            fitToDisplay();
    }

    // Space, Escape and the shortcuts work from the moment the window shows.
    // The window system may give the window its focus a while later (and the
    // framework then hands it to the window's first control), so the editor
    // keeps asking until it has it, for a few seconds; after that the user
    // decides where focus goes.
    if (! focusTaken && hasShowingWindow())
    {
        const double now = seconds();
        if (focusDeadline <= 0.0)
            focusDeadline = now + focusSeconds;
        if (hasKeyboardFocus (true) || now > focusDeadline)
            focusTaken = true;
        else
            grabKeyboardFocus();
    }

    const double now = seconds();
    if (sizeSavePending && ! cornerDown() && (cornerHeld || now - sizeChangedAt >= 0.5))
        saveSize();
}

EditorSize ReverbEditor::usableArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const bool onDesktop = hasShowingWindow();
    const auto* display = onDesktop ? displays.getDisplayForRect (getScreenBounds()) : displays.getPrimaryDisplay();
    if (display == nullptr)
        return {};

    int allowWidth = 16, allowHeight = 80;
    double k = 1.0;
    if (onDesktop && getHeight() > 0)
    {
        k = getScreenBounds().getHeight() / (double)getHeight();

        if (isStandalone())
            if (auto* top = getTopLevelComponent(); top != nullptr && top->getPeer() != nullptr)
                if (const auto frame = top->getPeer()->getFrameSizeIfPresent())
                {
                    const auto outer = top->getScreenBounds(), inner = getScreenBounds();
                    allowWidth = frame->getLeftAndRight() + outer.getWidth() - inner.getWidth();
                    allowHeight = frame->getTopAndBottom() + outer.getHeight() - inner.getHeight();
                }
    }
    if (! (k > 0.0))
        k = 1.0;

    const auto area = display->userArea;
    return { (int)std::floor ((area.getWidth() - allowWidth) / k),
             (int)std::floor ((area.getHeight() - allowHeight) / k) };
}

void ReverbEditor::fitToDisplay()
{
    fittedSize = fitSize (targetSize, usableArea());
    if (fittedSize != sizeOf (*this))
        setSize (fittedSize.width, fittedSize.height);
}

void ReverbEditor::saveSize()
{
    targetSize = fittedSize = sizeOf (*this);
    sizeSavePending = cornerHeld = false;
    if (settings == nullptr)
        return;
    settings->setValue ("scale", (double)((float)getHeight() / (float)editorsize::canvasHeight));
    settings->setValue ("designWidth", canvas.getWidth());
    settings->saveIfNeeded();
}

void ReverbEditor::zoom (double scale)
{
    if (isFullScreen())
        setFullScreen (false);
    fittedSize = fitSize (sizeFor (scale, canvas.getWidth()), usableArea());
    setSize (fittedSize.width, fittedSize.height);
    saveSize();
    keepWindowOnDisplay();
}

// The program's window grows from its top-left corner; a zoom near an edge
// would carry it past the display, so it moves back into the user area. In
// the plug-ins the window is the host's to place.
void ReverbEditor::keepWindowOnDisplay()
{
    auto* window = getTopLevelComponent();
    if (! isStandalone() || window == nullptr || window == this || ! window->isOnDesktop())
        return;

    juce::BorderSize<int> frame;
    if (auto* peer = window->getPeer())
        if (const auto size = peer->getFrameSizeIfPresent())
            frame = *size;
    const auto outer = frame.addedTo (window->getBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (outer);
    if (display == nullptr)
        return;

    const auto area = display->userArea;
    const int x = juce::jlimit (area.getX(), std::max (area.getX(), area.getRight() - outer.getWidth()), outer.getX());
    const int y = juce::jlimit (area.getY(), std::max (area.getY(), area.getBottom() - outer.getHeight()), outer.getY());
    if (x != outer.getX() || y != outer.getY())
        window->setTopLeftPosition (x + frame.getLeft(), y + frame.getTop());
}
} // namespace reverb
