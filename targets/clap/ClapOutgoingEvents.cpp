// Changes made outside the host, handed to it as output events in order while the queue has room,
// and from each parameter's own counts and newest value beyond that.

#include "targets/clap/ClapOutgoingEvents.h"

#include <cstring>

namespace clapwrap
{
namespace
{
uint64_t packValue (float normalised, uint32_t loadsBefore) noexcept
{
    uint32_t bits = 0;
    std::memcpy (&bits, &normalised, sizeof (bits));
    return (static_cast<uint64_t> (loadsBefore) << 32) | bits;
}

float valueOf (uint64_t packed) noexcept
{
    const auto bits = static_cast<uint32_t> (packed);
    float normalised = 0.0f;
    std::memcpy (&normalised, &bits, sizeof (normalised));
    return normalised;
}

uint32_t loadsBeforeOf (uint64_t packed) noexcept
{
    return static_cast<uint32_t> (packed >> 32);
}

// Counts wrap; a report is newer than what was taken when it lies ahead by less than half the range.
bool isAhead (uint32_t count, uint32_t taken) noexcept
{
    return static_cast<int32_t> (count - taken) > 0;
}
} // namespace

OutgoingEvents::OutgoingEvents (const ParameterMap& map)
    : parameters (map), reported (map.size()), collected (map.size())
{
}

void OutgoingEvents::valueChanged (int index, float normalised) noexcept
{
    report (CLAP_EVENT_PARAM_VALUE, index, normalised);
}

void OutgoingEvents::gestureBegan (int index) noexcept
{
    report (CLAP_EVENT_PARAM_GESTURE_BEGIN, index, 0.0f);
}

void OutgoingEvents::gestureEnded (int index) noexcept
{
    report (CLAP_EVENT_PARAM_GESTURE_END, index, 0.0f);
}

void OutgoingEvents::stateLoaded() noexcept
{
    stateLoads.fetch_add (1, std::memory_order_acq_rel);
}

void OutgoingEvents::report (uint16_t type, int index, float normalised) noexcept
{
    if (index < 0 || static_cast<uint32_t> (index) >= reported.size())
        return;

    auto& counts = reported[static_cast<size_t> (index)];
    Event event { type, static_cast<uint32_t> (index), 0, normalised, stateLoads.load (std::memory_order_acquire) };

    switch (type)
    {
        case CLAP_EVENT_PARAM_VALUE:
            // The value before its count: a collector that sees the count sees this value or a newer one.
            counts.newest.store (packValue (normalised, event.loadsBefore), std::memory_order_release);
            event.count = counts.values.fetch_add (1, std::memory_order_acq_rel) + 1;
            break;

        case CLAP_EVENT_PARAM_GESTURE_BEGIN:
            event.count = counts.begins.fetch_add (1, std::memory_order_acq_rel) + 1;
            break;

        default:
            event.count = counts.ends.fetch_add (1, std::memory_order_acq_rel) + 1;
            break;
    }

    // A full queue is a host that has not collected for a long time: the counts carry the change.
    if (! queue.push (event))
        queueRefused.store (true, std::memory_order_release);
}

void OutgoingEvents::send (const clap_output_events* out) noexcept
{
    if (out == nullptr || out->try_push == nullptr)
        return;

    // A host may refuse an event because its list is full, or refuse a kind of event for good.
    // Either way the refusal holds back nothing else: what a parameter still owes goes first,
    // then the queue, each parameter on its own.
    if (anyOwed)
    {
        anyOwed = false;

        for (uint32_t index = 0; index < collected.size(); ++index)
            anyOwed = ! payDebt (*out, index) || anyOwed;
    }

    Event event;

    while (queue.pop (event))
        if (isNew (event))
            sendEvent (*out, event);

    // After the queue, which held only what was reported before anything it refused.
    if (queueRefused.exchange (false, std::memory_order_acq_rel))
        for (uint32_t index = 0; index < collected.size(); ++index)
            catchUp (*out, index);
}

bool OutgoingEvents::isNew (const Event& event) noexcept
{
    // Already carried by a catch-up from the counts, or older than a value sent before it (two
    // threads reporting on one parameter).
    auto& taken = collected[event.index];
    auto& count = event.type == CLAP_EVENT_PARAM_VALUE ? taken.values
                : (event.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? taken.begins : taken.ends);

    if (! isAhead (event.count, count))
        return false;

    count = event.count;
    return true;
}

void OutgoingEvents::catchUp (const clap_output_events& out, uint32_t index) noexcept
{
    auto& counts = reported[index];
    auto& taken = collected[index];

    // Ends before begins, the reverse of a drag's own order, so that no end is counted without
    // its begin; a begin counted without its end leaves the host's gesture open for that end.
    const auto ends = counts.ends.load (std::memory_order_acquire);
    const auto values = counts.values.load (std::memory_order_acquire);
    const auto newest = counts.newest.load (std::memory_order_acquire);
    const auto begins = counts.begins.load (std::memory_order_acquire);

    // However many gestures and values came, the host hears one gesture around the newest value.
    if (isAhead (begins, taken.begins))
    {
        taken.begins = begins;
        sendEvent (out, { CLAP_EVENT_PARAM_GESTURE_BEGIN, index, begins, 0.0f, 0 });
    }

    if (isAhead (values, taken.values))
    {
        taken.values = values;
        sendEvent (out, { CLAP_EVENT_PARAM_VALUE, index, values, valueOf (newest), loadsBeforeOf (newest) });
    }

    if (isAhead (ends, taken.ends))
        taken.ends = ends;

    // Every gesture reported so far has ended, so the host's closes too, whichever way the last
    // end came: out of the queue it may have come before the begin sent just now.
    if (! isAhead (begins, ends) && taken.hostInGesture)
        sendEvent (out, { CLAP_EVENT_PARAM_GESTURE_END, index, ends, 0.0f, 0 });
}

void OutgoingEvents::sendEvent (const clap_output_events& out, const Event& event) noexcept
{
    auto& debt = collected[event.index];
    // The parameter's older events go first, or the host would hear them out of order.
    const auto paid = payDebt (out, event.index);

    switch (event.type)
    {
        case CLAP_EVENT_PARAM_VALUE:
            if (isSupersededByLoad (event.loadsBefore) || (paid && push (out, event.type, event.index, event.normalised)))
                return;

            // The host must still hear it, but only the newest value counts.
            debt.valueOwed = true;
            anyOwed = true;
            debt.owedValue = event.normalised;
            debt.owedLoadsBefore = event.loadsBefore;
            return;

        case CLAP_EVENT_PARAM_GESTURE_BEGIN:
            // A state load leaves gestures alone: they still open and close in pairs.
            // A gesture whose end the host has not heard yet simply goes on. A refused begin is
            // dropped: a gesture carries no value, and a host that refuses gestures never takes it.
            if (debt.gestureEndOwed)
                debt.gestureEndOwed = false;
            else if (! debt.hostInGesture)
                debt.hostInGesture = push (out, event.type, event.index, 0.0f);

            return;

        case CLAP_EVENT_PARAM_GESTURE_END:
            // Only a gesture the host saw begin is closed, and never for ever left open: a refused
            // end follows the parameter's last value.
            if (! debt.hostInGesture)
                return;

            if (paid && push (out, event.type, event.index, 0.0f))
                debt.hostInGesture = false;
            else
                debt.gestureEndOwed = anyOwed = true;

            return;

        default:
            return;
    }
}

bool OutgoingEvents::payDebt (const clap_output_events& out, uint32_t index) noexcept
{
    auto& debt = collected[index];

    if (debt.valueOwed && ! isSupersededByLoad (debt.owedLoadsBefore)
        && ! push (out, CLAP_EVENT_PARAM_VALUE, index, debt.owedValue))
        return false;

    debt.valueOwed = false;

    if (debt.gestureEndOwed)
    {
        if (! push (out, CLAP_EVENT_PARAM_GESTURE_END, index, 0.0f))
            return false;

        debt.gestureEndOwed = false;
        debt.hostInGesture = false;
    }

    return true;
}

bool OutgoingEvents::isSupersededByLoad (uint32_t loadsBefore) const noexcept
{
    // A value from before a state load would undo the loaded one in the host after its rescan.
    return loadsBefore != stateLoads.load (std::memory_order_acquire);
}

bool OutgoingEvents::push (const clap_output_events& out, uint16_t type, uint32_t index, float normalised) noexcept
{
    if (type == CLAP_EVENT_PARAM_VALUE)
    {
        clap_event_param_value value {};
        value.header = { sizeof (value), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_IS_LIVE };
        value.param_id = parameters.idAt (index);
        value.cookie = nullptr;
        value.note_id = -1;
        value.port_index = -1;
        value.channel = -1;
        value.key = -1;
        value.value = parameters.toPlain (index, normalised);
        return out.try_push (&out, &value.header);
    }

    clap_event_param_gesture gesture {};
    gesture.header = { sizeof (gesture), 0, CLAP_CORE_EVENT_SPACE_ID, type, CLAP_EVENT_IS_LIVE };
    gesture.param_id = parameters.idAt (index);
    return out.try_push (&out, &gesture.header);
}

} // namespace clapwrap
