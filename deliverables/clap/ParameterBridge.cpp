/*
 * Translates between the processor's parameters and the host's ids, values and events. The
 * constructor builds a fixed table of entries plus an index sorted by id, which lookups by id
 * search. Host events go straight to the parameter under a QuietScope, so they are not echoed. The
 * processor's own edits and gestures arrive as listener calls, wait in a ring guarded by a spin
 * lock, and leave through drainTo, which sends everything again if the ring overflowed.
 */
#include "deliverables/clap/ParameterBridge.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace reverb::clap
{
namespace
{
// Both depths are counted per thread, so scopes can nest and a scope on one thread does not affect
// changes made on another.
thread_local int processingDepth = 0;
thread_local int quietDepth = 0;

juce::String parameterKey (juce::AudioProcessorParameter& parameter, int index)
{
    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter))
        return hosted->getParameterID();

    // Without an id of its own a parameter is keyed by its position, so its host id depends on the
    // parameter order.
    return juce::String (index);
}

int stepsOf (juce::AudioProcessorParameter& parameter)
{
    if (! parameter.isDiscrete() && ! parameter.isBoolean())
        return 0;

    const int steps = parameter.isBoolean() ? 2 : parameter.getNumSteps();
    // Fewer than two steps, or more than 1048576, is treated as continuous, which the value 0
    // stands for.
    return steps >= 2 && steps <= 1 << 20 ? steps : 0;
}

// Copies UTF-8 text, cut at a character boundary to fit the capacity.
void copyText (const juce::String& text, char* buffer, size_t capacity)
{
    if (capacity == 0)
        return;

    const char* utf8 = text.toRawUTF8();
    size_t length = std::strlen (utf8);

    if (length >= capacity)
    {
        length = capacity - 1;

        // Steps back while the first byte to be cut is a UTF-8 continuation byte. With "aé" (three
        // bytes) and a capacity of 3, the length goes from 2 to 1, so only "a" is kept rather than
        // half of the second character.
        while (length > 0 && (static_cast<uint8_t> (utf8[length]) & 0xC0) == 0x80)
            --length;
    }

    std::memcpy (buffer, utf8, length);
    buffer[length] = 0;
}

struct SpinGuard
{
    // Without wait the flag is tried once, and the caller must check locked before touching the
    // ring.
    explicit SpinGuard (std::atomic_flag& f, bool wait) : flag (f)
    {
        locked = ! flag.test_and_set (std::memory_order_acquire);

        while (! locked && wait)
        {
            std::this_thread::yield();
            locked = ! flag.test_and_set (std::memory_order_acquire);
        }
    }

    ~SpinGuard()
    {
        if (locked)
            flag.clear (std::memory_order_release);
    }

    std::atomic_flag& flag;
    bool locked = false;
};
} // namespace

ParameterBridge::ProcessingScope::ProcessingScope() { ++processingDepth; }
ParameterBridge::ProcessingScope::~ProcessingScope() { --processingDepth; }
ParameterBridge::QuietScope::QuietScope() { ++quietDepth; }
ParameterBridge::QuietScope::~QuietScope() { --quietDepth; }

ParameterBridge::ParameterBridge (juce::AudioProcessor& p) : processor (p)
{
    const auto& parameters = processor.getParameters();
    auto* bypass = processor.getBypassParameter();

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto& parameter = *parameters[i];
        const auto key = parameterKey (parameter, i);

        Entry entry;
        entry.parameter = &parameter;
        entry.steps = stepsOf (parameter);
        // When the processor names no bypass parameter, a boolean one with the key "bypass" takes
        // that role.
        entry.bypass = &parameter == bypass || (bypass == nullptr && parameter.isBoolean() && key == "bypass");

        // The id follows from the parameter's own id, so sessions keep their
        // automation whatever order the parameters take; a clash moves on.
        clap_id id = stableId (key.toRawUTF8());

        auto taken = [this] (clap_id candidate) {
            return std::any_of (entries.begin(), entries.end(),
                                [candidate] (const Entry& e) { return e.id == candidate; });
        };

        // The invalid id is the largest 32-bit value, so stepping past it wraps to 0. Which of two
        // clashing parameters keeps its hash depends on their order.
        while (id == CLAP_INVALID_ID || taken (id))
            ++id;

        entry.id = id;
        // Entries are only appended, in processor order, so the index in a listener call is also
        // the index here.
        entries.push_back (entry);
        byId.emplace_back (id, (uint32_t)i);
    }

    std::sort (byId.begin(), byId.end());
    gestureOpen.assign (entries.size(), 0);
    // Registered last, because listener calls rely on the finished tables.
    processor.addListener (this);
}

ParameterBridge::~ParameterBridge() { processor.removeListener (this); }

const ParameterBridge::Entry* ParameterBridge::find (clap_id id) const noexcept
{
    // Zero is the smallest possible second member, so the search lands on the pair with this id if
    // there is one.
    auto it = std::lower_bound (byId.begin(), byId.end(), std::make_pair (id, uint32_t { 0 }));
    return it != byId.end() && it->first == id ? &entries[it->second] : nullptr;
}

double ParameterBridge::toHost (const Entry& entry, double normalised) noexcept
{
    normalised = std::clamp (normalised, 0.0, 1.0);
    // With 5 steps, a normalised 0.6 gives 2.4 and is reported as step 2.
    return entry.steps > 1 ? std::round (normalised * (entry.steps - 1)) : normalised;
}

float ParameterBridge::toNormalised (const Entry& entry, double hostValue) noexcept
{
    if (! std::isfinite (hostValue))
        hostValue = 0.0;

    // Hosts' stepped values are whole numbers; the ABI reads others by truncation.
    if (entry.steps > 1)
        return (float)(std::clamp (std::trunc (hostValue), 0.0, double (entry.steps - 1)) / (entry.steps - 1));

    return (float)std::clamp (hostValue, 0.0, 1.0);
}

bool ParameterBridge::info (uint32_t index, clap_param_info& out) const
{
    if (index >= entries.size())
        return false;

    const auto& entry = entries[index];
    auto& parameter = *entry.parameter;

    std::memset (&out, 0, sizeof (out));
    out.id = entry.id;
    out.cookie = nullptr;

    if (parameter.isAutomatable())
        out.flags |= CLAP_PARAM_IS_AUTOMATABLE;

    if (entry.steps > 1)
        out.flags |= CLAP_PARAM_IS_STEPPED;

    if (entry.bypass)
        out.flags |= CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED;

    copyText (parameter.getName ((int)CLAP_NAME_SIZE - 1), out.name, CLAP_NAME_SIZE);
    out.min_value = 0.0;
    out.max_value = entry.steps > 1 ? double (entry.steps - 1) : 1.0;
    out.default_value = toHost (entry, parameter.getDefaultValue());
    return true;
}

bool ParameterBridge::value (clap_id id, double& out) const
{
    auto* entry = find (id);

    if (entry == nullptr)
        return false;

    out = toHost (*entry, entry->parameter->getValue());
    return true;
}

bool ParameterBridge::valueToText (clap_id id, double hostValue, char* buffer, uint32_t capacity) const
{
    auto* entry = find (id);

    if (entry == nullptr || buffer == nullptr || capacity == 0)
        return false;

    // Formats the value passed in, not the parameter's current one. The length hint leaves room
    // for the terminating zero.
    copyText (entry->parameter->getText (toNormalised (*entry, hostValue), (int)capacity - 1), buffer, capacity);
    return true;
}

bool ParameterBridge::textToValue (clap_id id, const char* text, double& out) const
{
    auto* entry = find (id);

    if (entry == nullptr || text == nullptr)
        return false;

    out = toHost (*entry, entry->parameter->getValueForText (juce::String::fromUTF8 (text)));
    return true;
}

void ParameterBridge::applyHostEvent (const clap_event_header& event)
{
    // The size is checked before the cast below, so a shorter event is never read as a full value
    // event.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE ||
        event.size < sizeof (clap_event_param_value))
        return;

    const auto& change = reinterpret_cast<const clap_event_param_value&> (event);
    auto* entry = find (change.param_id);

    if (entry == nullptr)
        return;

    const float normalised = toNormalised (*entry, change.value);
    // Setting the value and telling the listeners would otherwise come back through queue and be
    // sent to the host as a processor edit.
    QuietScope quiet;
    entry->parameter->setValue (normalised);
    entry->parameter->sendValueChangedMessageToListeners (normalised);
}

//==============================================================================
void ParameterBridge::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float)
{
    // The value itself is not queued; push reads the parameter's current one when the event is
    // sent.
    queue (Pending::Kind::value, index);
}

void ParameterBridge::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    queue (Pending::Kind::begin, index);
}

void ParameterBridge::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    queue (Pending::Kind::end, index);
}

void ParameterBridge::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.nonParameterStateChanged && quietDepth == 0 && onStateChanged)
        onStateChanged();
}

void ParameterBridge::queue (Pending::Kind kind, int index)
{
    if (quietDepth > 0 || index < 0 || (size_t)index >= entries.size())
        return;

    bool firstPending = false;

    {
        SpinGuard guard (ringLock, true);

        if (ringCount > 0)
        {
            // A run of edits of one parameter needs only its latest value.
            const auto& last = ring[(ringStart + ringCount - 1) % queueSize];

            // Only the newest entry is compared, so an edit is never merged across a gesture or
            // another parameter's edit, and the order holds.
            if (kind == Pending::Kind::value && last.kind == kind && last.index == (uint32_t)index)
                return;
        }

        // A full ring drops the new entry and only remembers that something was lost; drainTo
        // makes up for it with resendAll.
        if (ringCount == queueSize)
            overflowed = true;
        else
            ring[(ringStart + ringCount++) % queueSize] = { kind, (uint32_t)index };

        // One request covers everything queued until the ring is drained, so only the first entry
        // asks for it. After an overflow each further queued change asks again.
        firstPending = ringCount == 1 || overflowed;
    }

    // Runs after the lock is released, so the callback does not hold up other threads waiting for
    // the ring.
    if (firstPending && processingDepth == 0 && onFlushNeeded)
        onFlushNeeded();
}

bool ParameterBridge::push (const clap_output_events* out, Pending::Kind kind, const Entry& entry)
{
    // The position is worked out from the address, so entry must be an element of entries and not
    // a copy.
    auto& open = gestureOpen[(size_t)(&entry - entries.data())];

    if (kind == Pending::Kind::value)
    {
        clap_event_param_value event {};
        event.header = { (uint32_t)sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        event.param_id = entry.id;
        // The value -1 is CLAP's wildcard: the change applies to the parameter as a whole, not to
        // a single note, port, channel or key.
        event.note_id = -1;
        event.port_index = -1;
        event.channel = -1;
        event.key = -1;
        event.value = toHost (entry, entry.parameter->getValue());
        return out->try_push (out, &event.header);
    }

    const bool begin = kind == Pending::Kind::begin;

    if ((open != 0) == begin)
        return true; // the host already knows

    clap_event_param_gesture event {};
    event.header = { (uint32_t)sizeof (event), 0, CLAP_CORE_EVENT_SPACE_ID,
                     begin ? CLAP_EVENT_PARAM_GESTURE_BEGIN : CLAP_EVENT_PARAM_GESTURE_END, 0 };
    event.param_id = entry.id;

    if (! out->try_push (out, &event.header))
        return false;

    // Updated only once the host has taken the event, so a refused gesture can be sent again
    // later.
    open = begin ? 1 : 0;
    return true;
}

void ParameterBridge::resendAll (const clap_output_events* out)
{
    for (auto& entry : entries)
    {
        // A lost entry may have been the end of a gesture, so any gesture still open is closed
        // first; push skips the end for the others.
        push (out, Pending::Kind::end, entry);
        push (out, Pending::Kind::value, entry);
    }
}

void ParameterBridge::drainTo (const clap_output_events* out, bool mayWait)
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    SpinGuard guard (ringLock, mayWait);

    if (! guard.locked)
        return;

    while (ringCount > 0)
    {
        const auto pending = ring[ringStart];

        // An entry leaves the ring only after push succeeds, so a refusal loses nothing and keeps
        // the order.
        if (! push (out, pending.kind, entries[pending.index]))
            return; // the host's list is full: the rest waits for the next call

        ringStart = (ringStart + 1) % queueSize;
        --ringCount;
    }

    // Reached only with an empty ring, so the resent values follow every queued entry.
    if (std::exchange (overflowed, false))
        resendAll (out);
}
} // namespace reverb::clap
