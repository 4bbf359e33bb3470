#pragma once

#include <functional>

namespace reverb
{
// A processor that may need its host to call it again after the host let it
// sleep on silence: a test loop started from the editor plays only while the
// host processes. Formats whose hosts always process never set it.
class HostWake
{
public:
    virtual ~HostWake() = default;

    // Set before processing starts. The request may be called from any thread.
    virtual void setWakeRequest (std::function<void()> request) = 0;
};
} // namespace reverb
