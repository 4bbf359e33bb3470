#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace reverb
{
/** Holds the framework's message lock while an object is being built and
    again while it is torn down.

    Some hosts create and delete plug-in instances on their own threads while
    the framework's message loop runs on another (the VST3 client on Linux
    until an editor attaches). Timers of the object then cannot fire on a
    half-built or half-destroyed object. Derive from it first, call
    `releaseLifetimeLock` at the end of the constructor and
    `holdLifetimeLock` at the start of the destructor; the lock is released
    after every member and later base has been destroyed. */
class LifetimeLock
{
protected:
    LifetimeLock() { holdLifetimeLock(); }
    ~LifetimeLock() = default;

    void holdLifetimeLock()
    {
        // Without a message manager no timer can fire, and there is nothing to lock.
        if (! lock.has_value() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            lock.emplace();
    }

    void releaseLifetimeLock() noexcept { lock.reset(); }

private:
    std::optional<juce::MessageManagerLock> lock;
};

} // namespace reverb
