#pragma once

#include "targets/clap/ClapEventQueue.h"
#include "targets/clap/ClapInterface.h"
#include "targets/clap/ClapParameters.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace clapwrap
{

/** Parameter changes and gestures made outside the host (the editor, or the processor itself) on
    their way to the host, as the output events of the next process or flush.

    Any thread may report; one collector at a time sends (process, or flush, which the host never
    runs at the same time), without locks or allocation. While the queue has room every change
    goes out in the order it was made, each value of a drag included. Beyond that nothing is
    dropped that the host needs: each parameter also counts what it reported and keeps its newest
    value, so any number of changes between two collections ends at the host on each parameter's
    newest value with the gestures it saw begin closed; the values in between are then skipped.

    What a host refuses holds back nothing else: a refused gesture begin is dropped (a gesture
    carries no value, and some hosts refuse every one), a refused value is offered again (the
    newest of its parameter) before anything newer of that parameter, and a refused end follows
    its parameter's last value.
*/
class OutgoingEvents
{
public:
    explicit OutgoingEvents (const ParameterMap& parameters);

    // Any thread. Indices outside the parameters are ignored.
    void valueChanged (int index, float normalised) noexcept;
    void gestureBegan (int index) noexcept;
    void gestureEnded (int index) noexcept;

    /** Values still waiting are older than the state just loaded, whose values the host rereads:
        sent after it, they would undo it. Gestures still go, so that they close. */
    void stateLoaded() noexcept;

    /** The collector: everything owed, onto the host's list. Nothing without a list. */
    void send (const clap_output_events* out) noexcept;

private:
    struct Event
    {
        uint16_t type = 0;
        uint32_t index = 0;
        uint32_t count = 0; // its parameter's reports of this type, this one included
        float normalised = 0.0f;
        uint32_t loadsBefore = 0; // the state loads made before this change
    };

    /** Written by whoever reports, whether or not the queue had room. */
    struct Reported
    {
        std::atomic<uint32_t> values { 0 };
        std::atomic<uint32_t> begins { 0 };
        std::atomic<uint32_t> ends { 0 };
        std::atomic<uint64_t> newest { 0 }; // the newest value's bits, and the state loads before it
    };

    /** The collector's own: what it has taken of the reports, and what the host refused. */
    struct Collected
    {
        uint32_t values = 0;
        uint32_t begins = 0;
        uint32_t ends = 0;

        float owedValue = 0.0f;
        uint32_t owedLoadsBefore = 0;
        bool valueOwed = false;    // a refused value, the newest one
        bool gestureEndOwed = false; // the end of a gesture that the host saw begin
        bool hostInGesture = false;
    };

    void report (uint16_t type, int index, float normalised) noexcept;
    [[nodiscard]] bool isNew (const Event& event) noexcept;
    void catchUp (const clap_output_events& out, uint32_t index) noexcept;
    void sendEvent (const clap_output_events& out, const Event& event) noexcept;
    [[nodiscard]] bool payDebt (const clap_output_events& out, uint32_t index) noexcept;
    bool push (const clap_output_events& out, uint16_t type, uint32_t index, float normalised) noexcept;
    [[nodiscard]] bool isSupersededByLoad (uint32_t loadsBefore) const noexcept;

    const ParameterMap& parameters;
    EventQueue<Event, 1024> queue;
    std::vector<Reported> reported;
    std::vector<Collected> collected;
    std::atomic<bool> queueRefused { false };
    std::atomic<uint32_t> stateLoads { 0 };
    bool anyOwed = false;
};

} // namespace clapwrap
