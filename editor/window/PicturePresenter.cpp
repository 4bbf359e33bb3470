// The framework's X declarations: the display it uses and its X functions
// (it loads the X library itself, so we call through it). Kept to this file,
// as the X headers' names clash with ours.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "editor/window/PicturePresenter.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

#if JUCE_INTEL
 #include <immintrin.h>
#endif

#if (JUCE_LINUX || JUCE_BSD) && JUCE_USE_XSHM
 #include <sys/ipc.h>
 #include <sys/shm.h>
#endif

namespace reverb::ui
{
namespace
{
// A component of the plain base type paints nothing of its own: only its
// children can cover what lies under it (the editor's tip layer is one).
bool paintsNothingItself (const juce::Component& c) { return typeid (c) == typeid (juce::Component); }

bool paintsOver (const juce::Component& c, const juce::Component& top, juce::Rectangle<float> area)
{
    if (! c.isVisible() || ! top.getLocalArea (&c, c.getLocalBounds().toFloat()).intersects (area))
        return false;
    if (! paintsNothingItself (c))
        return true;
    for (auto* child : c.getChildren())
        if (paintsOver (*child, top, area))
            return true;
    return false;
}

bool nearWhole (double v) noexcept { return std::abs (v - std::round (v)) < 1.0e-3; }
} // namespace

bool PicturePresenter::coveredOrCut (const juce::Component& component, juce::Rectangle<float> area)
{
    const auto& top = *component.getTopLevelComponent();
    for (auto* node = &component; node != &top; node = node->getParentComponent())
    {
        // Seen through or drawn with an effect, it is not its picture.
        if (node->getAlpha() < 1.0f || node->getComponentEffect() != nullptr)
            return true;
        auto* parent = node->getParentComponent();
        if (! top.getLocalArea (parent, parent->getLocalBounds().toFloat()).contains (area))
            return true;
        // The framework paints a parent's children in their order: those
        // after this one are drawn over it.
        for (int i = parent->getIndexOfChildComponent (node) + 1; i < parent->getNumChildComponents(); ++i)
            if (paintsOver (*parent->getChildComponent (i), top, area))
                return true;
    }
    return false;
}

std::optional<juce::Point<int>> PicturePresenter::pixelOrigin (const juce::Component& component, float scale)
{
    auto* peer = component.getPeer();
    if (peer == nullptr || component.getWidth() <= 0)
        return {};
    const auto& top = peer->getComponent();
    // The window's pixels per unit of its top-level component.
    const double perUnit = (double)top.getDesktopScaleFactor() * peer->getPlatformScaleFactor();
    const auto inTop = top.getLocalArea (&component, component.getLocalBounds().toFloat());
    const double x = (double)inTop.getX() * perUnit, y = (double)inTop.getY() * perUnit;
    const double perPixel = (double)inTop.getWidth() * perUnit / (double)component.getWidth();
    if (std::abs (perPixel - (double)scale) > 1.0e-4 || ! nearWhole (x) || ! nearWhole (y))
        return {};
    return juce::Point<int> ((int)std::round (x), (int)std::round (y));
}

#if (JUCE_LINUX || JUCE_BSD) && JUCE_USE_XSHM
namespace
{
int trappedError = 0;
extern "C" int trapError (::Display*, XErrorEvent* error)
{
    trappedError = error->error_code;
    return 0;
}

juce::X11Symbols& x11() { return *juce::X11Symbols::getInstance(); }

// Three bytes a pixel to four, the fourth opaque.
void expandPixels (const juce::uint8* __restrict in, juce::uint8* __restrict out, int count) noexcept
{
    for (int i = 0; i < count; ++i, in += 3, out += 4)
    {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 0xff;
    }
}

#if JUCE_INTEL
// Sixteen pixels at a time with byte shuffles, where the processor has them
// (every x86-64 made since 2006): the runs are short and many.
__attribute__ ((target ("ssse3"))) void expandRowShuffled (const juce::uint8* __restrict in,
                                                          juce::uint8* __restrict out, int count) noexcept
{
    const __m128i spread = _mm_setr_epi8 (0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i opaque = _mm_set1_epi32 ((int)0xff000000u);
    const auto four = [spread, opaque] (const juce::uint8* from, juce::uint8* to) __attribute__ ((target ("ssse3"))) {
        const auto bytes = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (from));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (to), _mm_or_si128 (_mm_shuffle_epi8 (bytes, spread), opaque));
    };
    // Each load reads 16 bytes for 12: the run's last pixels go the plain way.
    int i = 0;
    for (; i + 18 <= count; i += 16, in += 48, out += 64)
    {
        four (in, out);
        four (in + 12, out + 16);
        four (in + 24, out + 32);
        four (in + 36, out + 48);
    }
    for (; i + 6 <= count; i += 4, in += 12, out += 16)
        four (in, out);
    expandPixels (in, out, count - i);
}

// Asked while the program's statics are made: the processor's features may
// not have been read yet.
const bool shuffles = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports ("ssse3") != 0;
}();
#endif

void expandRow (const juce::uint8* __restrict in, juce::uint8* __restrict out, int count) noexcept
{
   #if JUCE_INTEL
    if (shuffles)
        return expandRowShuffled (in, out, count);
   #endif
    expandPixels (in, out, count);
}
} // namespace

// A shared-memory image of the window's pixel format, and what sends it.
struct PicturePresenter::Target
{
    ::Display* display = nullptr;
    ::Window window = 0;
    int width = 0, height = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment {};
    bool attached = false;

    ~Target()
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        if (gc != nullptr)
            x11().xFreeGC (display, gc);
        if (attached)
            x11().xShmDetach (display, &segment);
        x11().xFlush (display);
        if (segment.shmaddr != nullptr && segment.shmaddr != (char*)-1)
            shmdt (segment.shmaddr);
        if (image != nullptr)
        {
            // The data is the shared segment and the segment's record ours.
            image->data = nullptr;
            image->obdata = nullptr;
            x11().xDestroyImage (image);
        }
    }

    // Only 32-bit pixels with the colours where the framework's RGB images
    // keep them: then a pixel is its three bytes and one more.
    bool holdsRgbBytes() const noexcept
    {
        return image->bits_per_pixel == 32 && image->byte_order == LSBFirst && image->red_mask == 0xff0000
               && image->green_mask == 0xff00 && image->blue_mask == 0xff;
    }

    bool open()
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        int major = 0, minor = 0;
        Bool pixmaps = False;
        XWindowAttributes attributes {};
        if (! x11().xShmQueryVersion (display, &major, &minor, &pixmaps)
            || x11().xGetWindowAttributes (display, window, &attributes) == 0)
            return false;
        image = x11().xShmCreateImage (display, attributes.visual, (unsigned int)attributes.depth, ZPixmap, nullptr,
                                       &segment, (unsigned int)width, (unsigned int)height);
        if (image == nullptr || ! holdsRgbBytes())
            return false;
        // Readable and writable by this user only.
        segment.shmid = shmget (IPC_PRIVATE, (std::size_t)(image->bytes_per_line * image->height), IPC_CREAT | 0600);
        if (segment.shmid < 0)
            return false;
        segment.shmaddr = (char*)shmat (segment.shmid, nullptr, 0);
        if (segment.shmaddr != (char*)-1)
        {
            image->data = segment.shmaddr;
            segment.readOnly = False;
            // A display on another machine refuses the segment, and says so
            // only in an error event.
            trappedError = 0;
            auto* earlier = x11().xSetErrorHandler (trapError);
            attached = x11().xShmAttach (display, &segment) != 0;
            x11().xSync (display, False);
            x11().xSetErrorHandler (earlier);
            attached = attached && trappedError == 0;
        }
        // Gone as soon as both sides let go of it, even if this process dies.
        shmctl (segment.shmid, IPC_RMID, nullptr);
        if (! attached)
            return false;
        XGCValues values {};
        values.graphics_exposures = False;
        gc = x11().xCreateGC (display, window, GCGraphicsExposures, &values);
        return gc != nullptr;
    }

    void send (juce::Rectangle<int> area, juce::Point<int> origin)
    {
        // Without a completion event: a pixel that the next frame writes
        // while the display still reads this one is sent again by that frame.
        x11().xShmPutImage (display, window, gc, image, area.getX(), area.getY(), origin.x + area.getX(),
                            origin.y + area.getY(), (unsigned int)area.getWidth(), (unsigned int)area.getHeight(),
                            False);
    }
};

PicturePresenter::PicturePresenter() = default;
PicturePresenter::~PicturePresenter() = default;

bool PicturePresenter::ready (const juce::Component& view, const juce::Image& picture, float scale)
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* peer = view.getPeer();
    if (system == nullptr || system->getDisplay() == nullptr || peer == nullptr || picture.isNull()
        || picture.getFormat() != juce::Image::RGB || ! view.isShowing())
        return false;
    const auto at = pixelOrigin (view, scale);
    if (! at || coveredOrCut (view, peer->getComponent().getLocalArea (&view, view.getLocalBounds().toFloat())))
        return false;
    origin = *at;

    const auto window = (::Window)(juce::pointer_sized_uint)peer->getNativeHandle();
    if (target != nullptr && target->window == window && target->display == system->getDisplay()
        && target->width == picture.getWidth() && target->height == picture.getHeight())
        return target->attached;
    // A new copy, or one that failed for good until the window or size changes.
    target.reset (new Target());
    target->display = system->getDisplay();
    target->window = window;
    target->width = picture.getWidth();
    target->height = picture.getHeight();
    if (! target->open())
    {
        target->attached = false;
        return false;
    }
    const juce::Image::BitmapData pixels (picture, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.height; ++y)
        copy (pixels, y, 0, pixels.width);
    return true;
}

void PicturePresenter::copy (const juce::Image::BitmapData& picture, int y, int x0, int x1) noexcept
{
    x1 = std::min (x1, target->width);
    if (x0 >= 0 && x1 > x0 && y >= 0 && y < target->height)
        expandRow (picture.getPixelPointer (x0, y),
                   reinterpret_cast<juce::uint8*> (target->image->data) + y * target->image->bytes_per_line + x0 * 4,
                   x1 - x0);
}

void PicturePresenter::show (const juce::RectangleList<int>& areas)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    for (auto area : areas)
    {
        area = area.getIntersection ({ target->width, target->height });
        if (! area.isEmpty())
            target->send (area, origin);
    }
    x11().xFlush (target->display);
    ++shown;
}
#else
struct PicturePresenter::Target
{
};
PicturePresenter::PicturePresenter() = default;
PicturePresenter::~PicturePresenter() = default;
bool PicturePresenter::ready (const juce::Component&, const juce::Image&, float) { return false; }
void PicturePresenter::copy (const juce::Image::BitmapData&, int, int, int) noexcept {}
void PicturePresenter::show (const juce::RectangleList<int>&) {}
#endif
} // namespace reverb::ui
