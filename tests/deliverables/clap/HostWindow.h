#pragma once

// The test host's own X11 window, into which a plug-in embeds its editor,
// and what a user would see of it: the window as the server shows it,
// children included.

#include <cstdint>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace testhost
{
struct Picture
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row

    uint32_t at (int x, int y) const { return pixels[(size_t)(y * width + x)]; }
    bool empty() const { return pixels.empty(); }
    // Writes a PNG (through ImageMagick's convert); false when it could not.
    bool save (const std::string& path) const;
};

class HostWindow
{
public:
    // A mapped top-level window of that size on the current display.
    HostWindow (int width, int height);
    ~HostWindow();
    HostWindow (const HostWindow&) = delete;

    unsigned long id() const noexcept { return window; }
    bool isOpen() const noexcept { return display != nullptr; }

    void resize (int width, int height);
    int width() const;
    int height() const;

    // Child windows of this window, mapped or not; sizes of the mapped ones.
    int childCount() const;
    std::vector<std::pair<int, int>> mappedChildSizes() const;

    Picture capture() const;

private:
    Display* display = nullptr;
    unsigned long window = 0;
};
} // namespace testhost
