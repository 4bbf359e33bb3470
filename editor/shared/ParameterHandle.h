#pragma once

// The one way an editor control changes a parameter: each user action is
// bracketed by a change gesture, so that hosts record automation and undo
// properly, and the workspace's compare history records one labelled step
// per gesture. Gestures nest; only the outermost begin and end reach the
// host and the history. Message thread only.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>

namespace reverb
{
class Workspace;
}

namespace reverb::params
{
class Handle
{
public:
    // Told of the outermost begin (true, the parameter's name) and end
    // (false, empty text) of each gesture.
    using Notify = std::function<void (bool begin, const juce::String& label)>;

    Handle() = default;
    Handle (juce::RangedAudioParameter* parameter, Notify notify);

    // Moving hands over the parameter, the callback and any open gestures;
    // the source is left with neither, so only one object ever ends them.
    // A handle that is assigned to first ends its own open gestures.
    Handle (Handle&& other) noexcept;
    Handle& operator= (Handle&& other) noexcept;

    // Ends every open gesture: a control destroyed in mid-drag closes the
    // host's gesture and commits the history step.
    ~Handle();

    // A handle without a parameter ignores all of these.
    void beginGesture();
    void endGesture();
    void endAllGestures();

    // A one-shot change as one complete gesture; value in the real range.
    void setAsGesture (float value);

    juce::RangedAudioParameter* getParameter() const noexcept { return parameter; }
    bool isBound() const noexcept { return parameter != nullptr; }
    int openGestures() const noexcept { return depth; }

    // Readings of the parameter; 0 or an empty text without one.
    float normalised() const;
    float normalisedDefault() const;
    float real() const;
    juce::String valueText() const;
    float toNormalised (float realValue) const;
    float toReal (float normalisedValue) const;

    // Sets the normalised value, notifying the host; a value outside 0..1 is
    // clamped and one that is not finite changes nothing. Call it inside a
    // gesture.
    void setNormalised (float value);

private:
    juce::RangedAudioParameter* parameter = nullptr;
    Notify notify;
    std::int32_t depth = 0;

    JUCE_DECLARE_NON_COPYABLE (Handle)
};

// The gesture callback that counts the editor's open gestures in the
// workspace and opens and commits one labelled step of its history.
Handle::Notify workspaceGestures (Workspace& workspace);

// A handle of the parameter with that id in the tree (unbound when there is
// none), reporting its gestures to the workspace.
Handle makeHandle (juce::AudioProcessorValueTreeState& parameters, Workspace& workspace, const juce::String& id);

} // namespace reverb::params
