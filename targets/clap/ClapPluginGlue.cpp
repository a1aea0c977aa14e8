// The C entry points a host calls on an instance: its plug-in record and its extension tables.

#include "targets/clap/ClapPlugin.h"

#include <cstring>

namespace clapwrap
{
namespace
{
// Recovers the instance from the plugin_data pointer that bindEntryPoints stores, so every table
// below can be one shared constant for all instances.
ClapPlugin& self (const clap_plugin* p) noexcept
{
    return *ClapPlugin::fromClap (p);
}

// Each out-pointer the host passes is checked for null before it becomes a reference; a null one
// answers false without reaching the instance.
const clap_plugin_params paramsExtension {
    [] (const clap_plugin* p) { return self (p).paramsCount(); },
    [] (const clap_plugin* p, uint32_t index, clap_param_info* info) { return info != nullptr && self (p).paramsInfo (index, *info); },
    [] (const clap_plugin* p, clap_id id, double* value) { return value != nullptr && self (p).paramsValue (id, *value); },
    [] (const clap_plugin* p, clap_id id, double value, char* out, uint32_t capacity) { return self (p).paramsValueToText (id, value, out, capacity); },
    [] (const clap_plugin* p, clap_id id, const char* text, double* value) { return value != nullptr && self (p).paramsTextToValue (id, text, *value); },
    [] (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out) { self (p).paramsFlush (in, out); },
};

// A null stream answers false, so stateSave and stateLoad always get a real stream to read or
// write.
const clap_plugin_state stateExtension {
    [] (const clap_plugin* p, const clap_ostream* stream) { return stream != nullptr && self (p).stateSave (*stream); },
    [] (const clap_plugin* p, const clap_istream* stream) { return stream != nullptr && self (p).stateLoad (*stream); },
};

const clap_plugin_audio_ports audioPortsExtension {
    [] (const clap_plugin* p, bool isInput) { return self (p).audioPortsCount (isInput); },
    [] (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info) { return info != nullptr && self (p).audioPortsInfo (index, isInput, *info); },
};

const clap_plugin_latency latencyExtension {
    [] (const clap_plugin* p) { return self (p).latency(); },
};

const clap_plugin_tail tailExtension {
    [] (const clap_plugin* p) { return self (p).tail(); },
};

// The first entry answers that the plug-in has no hard real-time requirement; the second passes
// the host's render mode to setRenderMode.
const clap_plugin_render renderExtension {
    [] (const clap_plugin*) { return false; },
    [] (const clap_plugin* p, clap_plugin_render_mode mode) { return self (p).setRenderMode (mode); },
};

// The host calls this single entry when the track's details change; the instance then reads them
// again.
const clap_plugin_track_info trackInfoExtension {
    [] (const clap_plugin* p) { self (p).trackInfoChanged(); },
};

// The processor takes no notes: no note ports and no note names.
const clap_plugin_note_ports notePortsExtension {
    [] (const clap_plugin*, bool) -> uint32_t { return 0; },
    [] (const clap_plugin*, uint32_t, bool, clap_note_port_info*) { return false; },
};

// These are a count of zero and a lookup that always fails, matching the empty note ports above.
const clap_plugin_note_name noteNameExtension {
    [] (const clap_plugin*) -> uint32_t { return 0; },
    [] (const clap_plugin*, uint32_t, clap_note_name*) { return false; },
};

// Timer ticks from the host's loop go straight to the instance with their id.
const clap_plugin_timer_support timerSupportExtension {
    [] (const clap_plugin* p, clap_id timerId) { self (p).onTimer (timerId); },
};

// A ready descriptor from the host's loop goes to the instance with its flags unchanged.
const clap_plugin_posix_fd_support fdSupportExtension {
    [] (const clap_plugin* p, int fd, clap_posix_fd_flags flags) { self (p).onFd (fd, flags); },
};

// The entries follow clap_plugin_gui's field order: support, preferred api, create, destroy,
// scale, size, resize queries, set size, parent, transient, title, show, hide. Set-transient
// always answers false, and the suggested title is ignored.
const clap_plugin_gui guiExtension {
    [] (const clap_plugin* p, const char* api, bool floating) { return self (p).guiIsApiSupported (api, floating); },
    [] (const clap_plugin* p, const char** api, bool* floating) { return api != nullptr && floating != nullptr && self (p).guiGetPreferredApi (*api, *floating); },
    [] (const clap_plugin* p, const char* api, bool floating) { return self (p).guiCreate (api, floating); },
    [] (const clap_plugin* p) { self (p).guiDestroy(); },
    [] (const clap_plugin* p, double scale) { return self (p).guiSetScale (scale); },
    [] (const clap_plugin* p, uint32_t* w, uint32_t* h) { return w != nullptr && h != nullptr && self (p).guiGetSize (*w, *h); },
    [] (const clap_plugin* p) { return self (p).guiCanResize(); },
    [] (const clap_plugin* p, clap_gui_resize_hints* hints) { return hints != nullptr && self (p).guiGetResizeHints (*hints); },
    [] (const clap_plugin* p, uint32_t* w, uint32_t* h) { return w != nullptr && h != nullptr && self (p).guiAdjustSize (*w, *h); },
    [] (const clap_plugin* p, uint32_t w, uint32_t h) { return self (p).guiSetSize (w, h); },
    [] (const clap_plugin* p, const clap_window* window) { return self (p).guiSetParent (window); },
    [] (const clap_plugin*, const clap_window*) { return false; }, // embedded only: nothing floats
    [] (const clap_plugin*, const char*) {},
    [] (const clap_plugin* p) { return self (p).guiShow(); },
    [] (const clap_plugin* p) { return self (p).guiHide(); },
};
} // namespace

// plugin_data must point at this instance before the host sees the record, since every entry point
// finds the instance through fromClap.
void ClapPlugin::bindEntryPoints (const clap_plugin_descriptor& descriptor) noexcept
{
    plugin.desc = &descriptor;
    plugin.plugin_data = this;
    plugin.init = [] (const clap_plugin* p) { return self (p).init(); };
    // Destroy deletes the whole instance, and the clap_plugin record is one of its members, so the
    // host may call nothing on this record afterwards.
    plugin.destroy = [] (const clap_plugin* p) { delete fromClap (p); };
    plugin.activate = [] (const clap_plugin* p, double rate, uint32_t minFrames, uint32_t maxFrames) { return self (p).activate (rate, minFrames, maxFrames); };
    plugin.deactivate = [] (const clap_plugin* p) { self (p).deactivate(); };
    plugin.start_processing = [] (const clap_plugin* p) { return self (p).startProcessing(); };
    plugin.stop_processing = [] (const clap_plugin* p) { self (p).stopProcessing(); };
    plugin.reset = [] (const clap_plugin* p) { self (p).reset(); };
    plugin.process = [] (const clap_plugin* p, const clap_process* process) -> clap_process_status
    {
        // A null process block is turned into CLAP_PROCESS_ERROR here, so process() can take a
        // reference.
        return process != nullptr ? self (p).process (*process) : CLAP_PROCESS_ERROR;
    };
    plugin.get_extension = [] (const clap_plugin* p, const char* id) { return self (p).getExtension (id); };
    plugin.on_main_thread = [] (const clap_plugin* p) { self (p).onMainThread(); };
}

ClapPlugin* ClapPlugin::fromClap (const clap_plugin* p) noexcept
{
    // A null record gives nullptr rather than reading through it.
    return p != nullptr ? static_cast<ClapPlugin*> (p->plugin_data) : nullptr;
}

const void* ClapPlugin::getExtension (const char* id) const noexcept
{
    // Checked first because std::strcmp must not be given a null pointer.
    if (id == nullptr)
        return nullptr;

    // Ids must match exactly; a prefix or a different case does not count.
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_PARAMS))            return &paramsExtension;
    if (is (CLAP_EXT_STATE))             return &stateExtension;
    if (is (CLAP_EXT_AUDIO_PORTS))       return &audioPortsExtension;
    if (is (CLAP_EXT_LATENCY))           return &latencyExtension;
    if (is (CLAP_EXT_TAIL))              return &tailExtension;
    if (is (CLAP_EXT_RENDER))            return &renderExtension;
    // Both the final id and its compat id get the same table, so hosts asking under either name
    // find track info.
    if (is (CLAP_EXT_TRACK_INFO) || is (CLAP_EXT_TRACK_INFO_COMPAT)) return &trackInfoExtension;
    if (is (CLAP_EXT_NOTE_PORTS))        return &notePortsExtension;
    if (is (CLAP_EXT_NOTE_NAME))         return &noteNameExtension;
    if (is (CLAP_EXT_TIMER_SUPPORT))     return &timerSupportExtension;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT))  return &fdSupportExtension;
    // The gui table is offered only when the processor has an editor; otherwise the host is told
    // the extension is absent.
    if (is (CLAP_EXT_GUI))               return processor->hasEditor() ? &guiExtension : nullptr;

    // Any other id, including ids of later or unknown extensions, gets nullptr, which tells the
    // host the extension is absent.
    return nullptr;
}

} // namespace clapwrap
