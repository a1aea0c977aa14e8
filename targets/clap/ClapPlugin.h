#pragma once

#include "targets/clap/ClapEditorWindow.h"
#include "targets/clap/ClapInterface.h"
#include "targets/clap/ClapMessageLoop.h"
#include "targets/clap/ClapOutgoingEvents.h"
#include "targets/clap/ClapParameters.h"
#include "targets/clap/ClapPlayHead.h"
#include "targets/clap/ClapState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace clapwrap
{

/** One CLAP plug-in instance around a framework audio processor made by createPluginFilter.

    It carries the host's calls to the processor: activation and blocks (split at parameter
    events, on the host's own buffers, without allocating), parameters, state, ports, the editor
    in the host's window and the framework's message loop on the host's event loop. Parameter
    changes and gestures made outside the host (the editor) go back to the host as output events
    from the next process or flush (OutgoingEvents).

    Its code is in three files: the entry points and extension tables a host calls
    (ClapPluginGlue.cpp), the instance's life and processing (ClapPlugin.cpp) and its editor
    (ClapPluginGui.cpp).
*/
class ClapPlugin final : private juce::AudioProcessorListener
{
public:
    ClapPlugin (const clap_host& host, const clap_plugin_descriptor& descriptor);
    ~ClapPlugin() override;

    [[nodiscard]] const clap_plugin* getClapPlugin() const noexcept { return &plugin; }
    [[nodiscard]] juce::AudioProcessor& getProcessor() noexcept { return *processor; }

    static ClapPlugin* fromClap (const clap_plugin* p) noexcept;

    // The interface's calls, one for one.
    bool init();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing() noexcept;
    void stopProcessing() noexcept;
    void reset() noexcept;
    clap_process_status process (const clap_process& p) noexcept;
    const void* getExtension (const char* id) const noexcept;
    void onMainThread();

    [[nodiscard]] uint32_t paramsCount() const noexcept;
    bool paramsInfo (uint32_t index, clap_param_info& info) const;
    bool paramsValue (clap_id id, double& value) const;
    bool paramsValueToText (clap_id id, double value, char* out, uint32_t capacity) const;
    bool paramsTextToValue (clap_id id, const char* text, double& value) const;
    void paramsFlush (const clap_input_events* in, const clap_output_events* out) noexcept;

    bool stateSave (const clap_ostream& stream);
    bool stateLoad (const clap_istream& stream);

    [[nodiscard]] uint32_t audioPortsCount (bool isInput) const noexcept;
    bool audioPortsInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const;

    [[nodiscard]] uint32_t latency() const noexcept;
    [[nodiscard]] uint32_t tail() const noexcept;
    bool setRenderMode (clap_plugin_render_mode mode);
    void trackInfoChanged();

    void onTimer (clap_id timerId);
    void onFd (int fd, clap_posix_fd_flags flags);

    bool guiIsApiSupported (const char* api, bool isFloating) const;
    bool guiGetPreferredApi (const char*& api, bool& isFloating) const;
    bool guiCreate (const char* api, bool isFloating);
    void guiDestroy();
    bool guiSetScale (double scale);
    bool guiGetSize (uint32_t& width, uint32_t& height);
    bool guiCanResize() const;
    bool guiGetResizeHints (clap_gui_resize_hints& hints) const;
    bool guiAdjustSize (uint32_t& width, uint32_t& height) const;
    bool guiSetSize (uint32_t width, uint32_t height);
    bool guiSetParent (const clap_window* window);
    bool guiShow();
    bool guiHide();

    [[nodiscard]] bool isMainThread() const noexcept;
    [[nodiscard]] bool isAudioThread() const noexcept;

private:
    // The host's entry points into this instance (ClapPluginGlue.cpp).
    void bindEntryPoints (const clap_plugin_descriptor& descriptor) noexcept;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;

    void requestFlush() noexcept;
    void handleInputEvent (const clap_event_header& event, uint32_t atSample) noexcept;
    void applyHostValue (uint32_t index, double plain) noexcept;
    void renderPiece (uint32_t start, uint32_t length) noexcept;
    void readTrackInfo();

    template <typename Extension>
    const Extension* hostExtension (const char* id) const noexcept
    {
        return host.get_extension != nullptr ? static_cast<const Extension*> (host.get_extension (&host, id)) : nullptr;
    }

    // Member order is teardown order in reverse: the framework outlives the loop link, which
    // outlives the processor, which outlives its editor.
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    juce::SharedResourcePointer<MessageLoop> messageLoop;

    const clap_host& host;
    clap_plugin plugin {};

    std::unique_ptr<juce::AudioProcessor> processor;
    ParameterMap parameters;
    PlayHead playHead;
    std::unique_ptr<EditorWindow> editorWindow;

    HostLoopLink loopLink;
    bool selfDriven = false;
    bool initialised = false;

    const clap_host_params* hostParams = nullptr;
    const clap_host_state* hostState = nullptr;
    const clap_host_latency* hostLatency = nullptr;
    const clap_host_gui* hostGui = nullptr;
    const clap_host_thread_check* hostThreadCheck = nullptr;
    const clap_host_track_info* hostTrackInfo = nullptr;
    std::thread::id mainThreadId;

    // Audio-thread state, prepared by activate().
    bool active = false;
    double sampleRate = 44100.0;
    int preparedChannels = 0;
    // Below the 32 channel pointers that a referring buffer keeps inline, so it never allocates.
    static constexpr int maxChannels = 16;
    std::array<float*, maxChannels> hostChannels {};
    int pieceChannelCount = 0;
    juce::MidiBuffer midi;

    OutgoingEvents outgoing { parameters };

    // The latency the host last heard of; main thread.
    uint32_t reportedLatency = 0;
    std::atomic<bool> latencyChanged { false };
    std::atomic<bool> valuesChanged { false };
    std::atomic<bool> stateChanged { false };

    JUCE_DECLARE_NON_COPYABLE (ClapPlugin)
};

} // namespace clapwrap

// The interface's thread rules for each call, checked in debug builds.
#if JUCE_DEBUG
 #define CLAPWRAP_ON_MAIN_THREAD() jassert (isMainThread())
 #define CLAPWRAP_ON_AUDIO_THREAD() jassert (isAudioThread())
#else
 #define CLAPWRAP_ON_MAIN_THREAD()
 #define CLAPWRAP_ON_AUDIO_THREAD()
#endif
