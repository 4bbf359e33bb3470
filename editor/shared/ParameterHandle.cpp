#include "editor/shared/ParameterHandle.h"

#include "plugin/Workspace.h"

#include <cmath>
#include <utility>

namespace reverb::params
{
namespace
{
constexpr int labelLength = 64;
}

Handle::Handle (juce::RangedAudioParameter* p, Notify n) : parameter (p), notify (std::move (n)) {}

Handle::Handle (Handle&& other) noexcept
    : parameter (std::exchange (other.parameter, nullptr)), notify (std::move (other.notify)),
      depth (std::exchange (other.depth, 0))
{
    other.notify = nullptr;
}

Handle& Handle::operator= (Handle&& other) noexcept
{
    if (this != &other)
    {
        endAllGestures();
        parameter = std::exchange (other.parameter, nullptr);
        notify = std::move (other.notify);
        other.notify = nullptr;
        depth = std::exchange (other.depth, 0);
    }
    return *this;
}

Handle::~Handle()
{
    endAllGestures();
    notify = nullptr;
}

void Handle::beginGesture()
{
    if (parameter == nullptr)
        return;

    if (depth++ == 0)
    {
        if (notify)
            notify (true, parameter->getName (labelLength));
        parameter->beginChangeGesture();
    }
}

void Handle::endGesture()
{
    if (parameter == nullptr || depth <= 0)
        return;

    if (--depth == 0)
    {
        parameter->endChangeGesture();
        if (notify)
            notify (false, {});
    }
}

void Handle::endAllGestures()
{
    while (depth > 0 && parameter != nullptr)
        endGesture();
}

void Handle::setAsGesture (float value)
{
    if (parameter == nullptr)
        return;
    beginGesture();
    setNormalised (parameter->convertTo0to1 (value));
    endGesture();
}

float Handle::normalised() const { return parameter != nullptr ? parameter->getValue() : 0.0f; }

float Handle::normalisedDefault() const { return parameter != nullptr ? parameter->getDefaultValue() : 0.0f; }

float Handle::real() const { return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f; }

juce::String Handle::valueText() const
{
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

float Handle::toNormalised (float realValue) const
{
    return parameter != nullptr ? parameter->convertTo0to1 (realValue) : 0.0f;
}

float Handle::toReal (float normalisedValue) const
{
    return parameter != nullptr ? parameter->convertFrom0to1 (normalisedValue) : 0.0f;
}

void Handle::setNormalised (float value)
{
    if (parameter == nullptr || ! std::isfinite (value))
        return;
    parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, value));
}

Handle::Notify workspaceGestures (Workspace& workspace)
{
    return [&workspace] (bool begin, const juce::String& label) {
        if (begin)
        {
            ++workspace.activeGestures;
            workspace.history.beginGesture (label);
        }
        else if (workspace.activeGestures > 0)
        {
            --workspace.activeGestures;
            workspace.history.endGesture();
        }
    };
}

Handle makeHandle (juce::AudioProcessorValueTreeState& parameters, Workspace& workspace, const juce::String& id)
{
    return Handle (parameters.getParameter (id), workspaceGestures (workspace));
}

} // namespace reverb::params
