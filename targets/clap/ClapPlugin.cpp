// One instance's life and processing: activation, blocks, parameters, state, ports and the host's reports.

#include "targets/clap/ClapPlugin.h"

#include <juce_audio_plugin_client/utility/juce_CreatePluginFilter.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace clapwrap
{
namespace
{
// Both in static TLS: a dlopened module's dynamic TLS is allocated on a thread's first touch,
// which would be the audio thread's first process().

// Changes that the host itself made must not travel back to it.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool applyingHostValues = false;

// Inside process() or flush() the host collects output events anyway; no flush request then.
__attribute__ ((tls_model ("initial-exec"))) thread_local bool insideEventCallback = false;
} // namespace

// The parameter map is built from *processor, so processor must be constructed before parameters.
// The main thread id taken here is provisional until init takes its own.
ClapPlugin::ClapPlugin (const clap_host& h, const clap_plugin_descriptor& descriptor)
    : host (h),
      processor (juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_Undefined)),
      parameters (*processor),
      mainThreadId (std::this_thread::get_id())
{
    bindEntryPoints (descriptor);

    // The play head and the listener are in place before the host can process, so parameter
    // changes made in the editor reach the host's event queue.
    processor->setPlayHead (&playHead);
    processor->addListener (this);
    // activate compares against this value to decide whether the host must hear of a new latency.
    reportedLatency = latency();
}

ClapPlugin::~ClapPlugin()
{
    CLAPWRAP_ON_MAIN_THREAD();

    // The editor goes first, while the message loop it may rely on is still attached.
    editorWindow.reset();

    // Only an initialised instance joined the loop, and selfDriven records which of init's two
    // branches to undo.
    if (initialised)
    {
        if (selfDriven)
            messageLoop->removeSelfDriven();
        else
            messageLoop->detach (loopLink);
    }

    processor->removeListener (this);
    processor->setPlayHead (nullptr);

    // A host that destroys an active instance still gets the processor's resources released.
    if (active)
        processor->releaseResources();
}


bool ClapPlugin::isMainThread() const noexcept
{
    // The host's own answer is preferred; otherwise the id recorded by the constructor or init is
    // compared.
    if (hostThreadCheck != nullptr && hostThreadCheck->is_main_thread != nullptr)
        return hostThreadCheck->is_main_thread (&host);

    return std::this_thread::get_id() == mainThreadId;
}

bool ClapPlugin::isAudioThread() const noexcept
{
    if (hostThreadCheck != nullptr && hostThreadCheck->is_audio_thread != nullptr)
        return hostThreadCheck->is_audio_thread (&host);

    return true; // unknowable without the host's help
}

//==============================================================================
bool ClapPlugin::init()
{
    // create_plugin may run on any thread; init is the first call the host makes on its main one.
    if (! initialised)
        mainThreadId = std::this_thread::get_id();

    CLAPWRAP_ON_MAIN_THREAD();

    // A repeated init does nothing more and still succeeds.
    if (initialised)
        return true;

    // Any of these may be null when the host lacks the extension, and every use below checks for
    // that.
    hostParams = hostExtension<clap_host_params> (CLAP_EXT_PARAMS);
    hostState = hostExtension<clap_host_state> (CLAP_EXT_STATE);
    hostLatency = hostExtension<clap_host_latency> (CLAP_EXT_LATENCY);
    hostGui = hostExtension<clap_host_gui> (CLAP_EXT_GUI);
    hostThreadCheck = hostExtension<clap_host_thread_check> (CLAP_EXT_THREAD_CHECK);
    hostTrackInfo = hostExtension<clap_host_track_info> (CLAP_EXT_TRACK_INFO);

    if (hostTrackInfo == nullptr)
        hostTrackInfo = hostExtension<clap_host_track_info> (CLAP_EXT_TRACK_INFO_COMPAT);

    loopLink.host = &host;
    loopLink.fdSupport = hostExtension<clap_host_posix_fd_support> (CLAP_EXT_POSIX_FD_SUPPORT);
    loopLink.timerSupport = hostExtension<clap_host_timer_support> (CLAP_EXT_TIMER_SUPPORT);

    // When the host cannot drive the message loop, the instance drives it itself; the destructor
    // undoes whichever branch ran.
    if (loopLink.canCarryLoop())
    {
        messageLoop->attach (loopLink);
    }
    else
    {
        selfDriven = true;
        messageLoop->addSelfDriven();
    }

    initialised = true;
    // Track info is read only after initialised is set, once the extensions are known.
    readTrackInfo();
    return true;
}

bool ClapPlugin::activate (double rate, uint32_t, uint32_t maxFrames)
{
    CLAPWRAP_ON_MAIN_THREAD();

    // A second activation, a non-finite or non-positive rate, or zero frames is refused; the
    // minimum frame count is not used.
    if (active || ! std::isfinite (rate) || rate <= 0.0 || maxFrames == 0)
        return false;

    // The host's maximum is capped to int because the framework takes block sizes as int.
    const auto blockSize = static_cast<int> (std::min<uint32_t> (maxFrames, static_cast<uint32_t> (std::numeric_limits<int>::max())));

    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);

    sampleRate = rate;
    // This caps the channels that process hands to the processor, so at most maxChannels host
    // pointers are stored per block.
    preparedChannels = juce::jlimit (0, maxChannels, processor->getTotalNumOutputChannels());
    // The MIDI buffer is sized here, on the main thread, so each piece on the audio thread only
    // clears it.
    midi.ensureSize (256);
    active = true;

    // Being activated is the one time the host may hear of a new latency.
    if (latency() != reportedLatency)
    {
        // Example: a processor whose latency went from 0 to 128 while inactive reports 128 here,
        // and the host is told once.
        reportedLatency = latency();

        if (hostLatency != nullptr && hostLatency->changed != nullptr)
            hostLatency->changed (&host);
    }

    return true;
}

void ClapPlugin::deactivate()
{
    CLAPWRAP_ON_MAIN_THREAD();

    if (! active)
        return;

    // The processor's resources are released only after a successful activate.
    processor->releaseResources();
    active = false;
}

bool ClapPlugin::startProcessing() noexcept
{
    CLAPWRAP_ON_AUDIO_THREAD();
    // Processing may start only between activate and deactivate.
    return active;
}

void ClapPlugin::stopProcessing() noexcept
{
    CLAPWRAP_ON_AUDIO_THREAD();
}

void ClapPlugin::reset() noexcept
{
    CLAPWRAP_ON_AUDIO_THREAD();
    processor->reset();
}

//==============================================================================
clap_process_status ClapPlugin::process (const clap_process& p) noexcept
{
    CLAPWRAP_ON_AUDIO_THREAD();

    if (! active)
        return CLAP_PROCESS_ERROR;

    // Held for the whole block, so parameter listeners called from processBlock queue their events
    // without asking the host for a flush.
    const juce::ScopedValueSetter<bool> inCallback (insideEventCallback, true);

    const auto frames = p.frames_count;
    // A port count of zero or a null array is treated the same: no channels.
    const auto* in = (p.audio_inputs_count > 0 && p.audio_inputs != nullptr) ? p.audio_inputs : nullptr;
    const auto* out = (p.audio_outputs_count > 0 && p.audio_outputs != nullptr) ? p.audio_outputs : nullptr;
    const auto inChannels = in != nullptr ? in->channel_count : 0u;
    const auto outChannels = out != nullptr ? out->channel_count : 0u;

    // A port that claims channels but gives no 32-bit buffers, or any null output channel, fails
    // the whole block before anything is written.
    if ((inChannels > 0 && in->data32 == nullptr) || (outChannels > 0 && out->data32 == nullptr))
        return CLAP_PROCESS_ERROR;

    for (uint32_t c = 0; c < outChannels; ++c)
        if (out->data32[c] == nullptr)
            return CLAP_PROCESS_ERROR;

    // Example: two host outputs and a one-channel processor give a piece channel count of 1, so
    // the second output is only cleared.
    pieceChannelCount = static_cast<int> (std::min<uint32_t> (outChannels, static_cast<uint32_t> (preparedChannels)));

    // The processor works in place on the host's output buffers: each input goes across first,
    // and an output without an input (or beyond the processor's channels) starts silent.
    for (uint32_t c = 0; c < outChannels; ++c)
    {
        auto* dst = out->data32[c];
        // memmove rather than memcpy, since an input and output buffer may be the same memory or
        // overlap.
        const auto* src = (c < inChannels && static_cast<int> (c) < pieceChannelCount) ? in->data32[c] : nullptr;

        if (src == nullptr)
            juce::FloatVectorOperations::clear (dst, static_cast<int> (frames));
        else if (src != dst)
            std::memmove (dst, src, frames * sizeof (float));

        if (static_cast<int> (c) < pieceChannelCount)
            hostChannels[c] = dst;
    }

    playHead.beginBlock (p.transport, sampleRate);

    // The framework's other wrappers hold this lock while processing; waiting for it here could
    // stall the audio thread, so a block that cannot have it is silent instead.
    const juce::ScopedTryLock callbackLock (processor->getCallbackLock());
    // A suspended processor is treated like a lock that could not be taken.
    const auto canRender = callbackLock.isLocked() && ! processor->isSuspended();

    uint32_t done = 0;
    // Events split the block into pieces so that each parameter change is heard from its own
    // sample: with 512 frames and events at 100 and 300, the pieces are 0–100, 100–300 and
    // 300–512.
    const auto numEvents = (p.in_events != nullptr && p.in_events->size != nullptr) ? p.in_events->size (p.in_events) : 0u;

    for (uint32_t i = 0; i < numEvents; ++i)
    {
        const auto* event = p.in_events->get (p.in_events, i);

        if (event == nullptr)
            continue;

        // A time past the block is clamped to its end, and an event at or before the samples
        // already done is applied without rendering an empty or backward piece.
        const auto at = std::min (event->time, frames);

        if (at > done)
        {
            if (canRender)
                renderPiece (done, at - done);

            done = at;
        }

        handleInputEvent (*event, at);
    }

    if (done < frames && canRender)
        renderPiece (done, frames - done);

    // Skipped pieces left the copied inputs in the outputs, so those are cleared to silence.
    if (! canRender)
        for (uint32_t c = 0; c < outChannels; ++c)
            juce::FloatVectorOperations::clear (out->data32[c], static_cast<int> (frames));

    // Events queued by the listeners during this block go out through the host's output queue.
    outgoing.send (p.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPlugin::renderPiece (uint32_t start, uint32_t length) noexcept
{
    // The buffer refers to the host's channel pointers from the piece's start sample, so
    // processBlock writes straight into the host's outputs.
    juce::AudioBuffer<float> buffer (hostChannels.data(), pieceChannelCount, static_cast<int> (start), static_cast<int> (length));

    // Set before processBlock so that getPosition reports the piece's first sample.
    playHead.setRenderOffset (start);
    // MIDI is cleared per piece because no input event here adds to it.
    midi.clear();
    processor->processBlock (buffer, midi);
}

void ClapPlugin::handleInputEvent (const clap_event_header& event, uint32_t atSample) noexcept
{
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID)
        return;

    // The size is checked before the header is read as the larger event type.
    if (event.type == CLAP_EVENT_PARAM_VALUE && event.size >= sizeof (clap_event_param_value))
    {
        const auto& change = reinterpret_cast<const clap_event_param_value&> (event);
        const auto index = parameters.indexOf (change.param_id);

        // A NaN leaves the last value; an infinity is clamped into the range like any value beyond it.
        if (index >= 0 && ! std::isnan (change.value))
            applyHostValue (static_cast<uint32_t> (index), change.value);
    }
    else if (event.type == CLAP_EVENT_TRANSPORT && event.size >= sizeof (clap_event_transport))
    {
        playHead.updateTransport (reinterpret_cast<const clap_event_transport&> (event), atSample);
    }
}

void ClapPlugin::applyHostValue (uint32_t index, double plain) noexcept
{
    auto& parameter = parameters.parameter (index);
    const auto normalised = parameters.toNormalised (index, plain);

    // An unchanged value is dropped so that no listener traffic is generated for it.
    if (parameter.getValue() == normalised)
        return;

    // sendValueChangedMessageToListeners also reaches this object's
    // audioProcessorParameterChanged, which the flag stops from echoing the value back to the
    // host.
    const juce::ScopedValueSetter<bool> fromHost (applyingHostValues, true);
    parameter.setValue (normalised);
    parameter.sendValueChangedMessageToListeners (normalised);
}

//==============================================================================
void ClapPlugin::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float newValue)
{
    // The framework reports the value it was given even where the parameter did not keep it: for
    // a NaN it kept its last value, so the host has nothing to hear; anything else the host hears
    // as the parameter holds it (an infinity clamped to the range's end).
    if (! applyingHostValues && ! std::isnan (newValue) && index >= 0 && static_cast<uint32_t> (index) < parameters.size())
    {
        // The index is valid in the map because the map lists parameters in the processor's order.
        // The value sent is the one the parameter holds, not the one reported.
        outgoing.valueChanged (index, parameters.parameter (static_cast<uint32_t> (index)).getValue());
        requestFlush();
    }
}

void ClapPlugin::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    outgoing.gestureBegan (index);
    requestFlush();
}

void ClapPlugin::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    outgoing.gestureEnded (index);
    requestFlush();
}

void ClapPlugin::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    auto any = false;

    if (details.latencyChanged)
        any = ! latencyChanged.exchange (true) || any;

    if (details.parameterInfoChanged || details.programChanged)
        any = ! valuesChanged.exchange (true) || any;

    if (details.nonParameterStateChanged)
        any = ! stateChanged.exchange (true) || any;

    // The host answers request_callback by calling on_main_thread, where the flags are read and
    // cleared.
    if (any && host.request_callback != nullptr)
        host.request_callback (&host);
}

void ClapPlugin::requestFlush() noexcept
{
    if (! insideEventCallback && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (&host);
}

void ClapPlugin::onMainThread()
{
    CLAPWRAP_ON_MAIN_THREAD();

    // An inactive instance tells its new latency when next activated; an active one whose
    // latency really moved (the framework's default report claims a change) asks for a restart.
    if (latencyChanged.exchange (false) && active && latency() != reportedLatency && host.request_restart != nullptr)
        host.request_restart (&host);

    // Parameter info, program and value changes all share this one flag, so a single rescan covers
    // all three.
    if (valuesChanged.exchange (false) && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT | CLAP_PARAM_RESCAN_INFO);

    if (stateChanged.exchange (false) && hostState != nullptr && hostState->mark_dirty != nullptr)
        hostState->mark_dirty (&host);
}

//==============================================================================
uint32_t ClapPlugin::paramsCount() const noexcept
{
    return parameters.size();
}

bool ClapPlugin::paramsInfo (uint32_t index, clap_param_info& info) const
{
    CLAPWRAP_ON_MAIN_THREAD();
    return parameters.fillInfo (index, info);
}

bool ClapPlugin::paramsValue (clap_id id, double& value) const
{
    CLAPWRAP_ON_MAIN_THREAD();
    const auto index = parameters.indexOf (id);

    if (index < 0)
        return false;

    // The processor's current normalised value is converted into the same domain fillInfo
    // reported.
    value = parameters.toPlain (static_cast<uint32_t> (index), parameters.parameter (static_cast<uint32_t> (index)).getValue());
    return true;
}

bool ClapPlugin::paramsValueToText (clap_id id, double value, char* out, uint32_t capacity) const
{
    CLAPWRAP_ON_MAIN_THREAD();
    const auto index = parameters.indexOf (id);
    // The index is used only when the id was found.
    return index >= 0 && parameters.valueToText (static_cast<uint32_t> (index), value, out, capacity);
}

bool ClapPlugin::paramsTextToValue (clap_id id, const char* text, double& value) const
{
    CLAPWRAP_ON_MAIN_THREAD();
    const auto index = parameters.indexOf (id);
    return index >= 0 && parameters.textToValue (static_cast<uint32_t> (index), text, value);
}

void ClapPlugin::paramsFlush (const clap_input_events* in, const clap_output_events* out) noexcept
{
   #if JUCE_DEBUG
    // The thread depends on the state: flush runs on the audio thread while active, and on the
    // main thread otherwise.
    if (active)
        CLAPWRAP_ON_AUDIO_THREAD();
    else
        CLAPWRAP_ON_MAIN_THREAD();
   #endif

    const juce::ScopedValueSetter<bool> inCallback (insideEventCallback, true);
    const auto numEvents = (in != nullptr && in->size != nullptr) ? in->size (in) : 0u;

    for (uint32_t i = 0; i < numEvents; ++i)
        if (const auto* event = in->get (in, i); event != nullptr && event->type == CLAP_EVENT_PARAM_VALUE)
            handleInputEvent (*event, 0);

    outgoing.send (out);
}

//==============================================================================
bool ClapPlugin::stateSave (const clap_ostream& stream)
{
    CLAPWRAP_ON_MAIN_THREAD();

    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    // The processor's whole state goes out as one blob.
    return writeWholeStream (stream, blob);
}

bool ClapPlugin::stateLoad (const clap_istream& stream)
{
    CLAPWRAP_ON_MAIN_THREAD();

    juce::MemoryBlock blob;

    // maxStateBytes bounds how much the host's stream may make us read.
    if (! readWholeStream (stream, blob, maxStateBytes (*processor)))
        return false;

    {
        // The host learns the new values from one rescan, not from a stream of changes.
        const juce::ScopedValueSetter<bool> fromHost (applyingHostValues, true);

        // On failure the flag is still restored when the scope ends, and no rescan is asked for.
        if (! loadState (*processor, blob))
            return false;
    }

    // Editor changes still waiting for the host are older than the loaded values.
    outgoing.stateLoaded();

    // Because loading ran under applyingHostValues, this rescan is how the host learns the new
    // values.
    if (hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (&host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

//==============================================================================
uint32_t ClapPlugin::audioPortsCount (bool isInput) const noexcept
{
    // The main buses only: the framework's extra buses have no place in this layer.
    const auto* bus = processor->getBus (isInput, 0);
    // Only bus 0 is reported, and only while it is enabled.
    return (bus != nullptr && bus->isEnabled()) ? 1u : 0u;
}

bool ClapPlugin::audioPortsInfo (uint32_t index, bool isInput, clap_audio_port_info& info) const
{
    CLAPWRAP_ON_MAIN_THREAD();

    if (index != 0 || audioPortsCount (isInput) == 0)
        return false;

    const auto* bus = processor->getBus (isInput, 0);
    // The bus is known to exist here, since audioPortsCount returned non-zero.
    const auto channels = bus->getNumberOfChannels();

    info = {};
    info.id = 0;
    ParameterMap::copyText (bus->getName(), info.name, sizeof (info.name));
    info.flags = CLAP_AUDIO_PORT_IS_MAIN;
    info.channel_count = static_cast<uint32_t> (juce::jmax (0, channels));
    // Only mono and stereo have a port type; any other count leaves it null.
    info.port_type = channels == 1 ? CLAP_PORT_MONO : (channels == 2 ? CLAP_PORT_STEREO : nullptr);
    // Input and output are paired in place when both exist, matching the way process copies inputs
    // into the output buffers.
    info.in_place_pair = audioPortsCount (! isInput) > 0 ? 0 : CLAP_INVALID_ID;
    return true;
}

uint32_t ClapPlugin::latency() const noexcept
{
    // A negative latency from the processor is reported as 0.
    return static_cast<uint32_t> (juce::jmax (0, processor->getLatencySamples()));
}

uint32_t ClapPlugin::tail() const noexcept
{
    const auto seconds = processor->getTailLengthSeconds();

    // This catches NaN as well as zero and negative tails.
    if (! (seconds > 0.0))
        return 0;

    // INT32_MAX and above mean an endless tail.
    return static_cast<uint32_t> (std::min (seconds * sampleRate, static_cast<double> (std::numeric_limits<int32_t>::max())));
}

bool ClapPlugin::setRenderMode (clap_plugin_render_mode mode)
{
    CLAPWRAP_ON_MAIN_THREAD();

    // Render modes other than real-time and offline are refused.
    if (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE)
        return false;

    processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
    return true;
}

void ClapPlugin::trackInfoChanged()
{
    CLAPWRAP_ON_MAIN_THREAD();
    readTrackInfo();
}

void ClapPlugin::readTrackInfo()
{
    // Without the extension, or with a failed query, the processor keeps its previous track
    // properties.
    if (hostTrackInfo == nullptr || hostTrackInfo->get == nullptr)
        return;

    clap_track_info info {};

    if (! hostTrackInfo->get (&host, &info))
        return;

    juce::AudioProcessor::TrackProperties properties;

    if ((info.flags & CLAP_TRACK_INFO_HAS_TRACK_NAME) != 0)
        properties.name = juce::String::fromUTF8 (info.name, static_cast<int> (strnlen (info.name, sizeof (info.name))));

    // The colour is passed on as red, green, blue and alpha bytes exactly as the host gave them.
    if ((info.flags & CLAP_TRACK_INFO_HAS_TRACK_COLOR) != 0)
        properties.colour = juce::Colour (info.color.red, info.color.green, info.color.blue, info.color.alpha);

    processor->updateTrackProperties (properties);
}

//==============================================================================
void ClapPlugin::onTimer (clap_id timerId)
{
    CLAPWRAP_ON_MAIN_THREAD();
    // Timer and fd callbacks are passed to the message loop together with this instance's link to
    // the host.
    messageLoop->onTimer (loopLink, timerId);
}

void ClapPlugin::onFd (int fd, clap_posix_fd_flags)
{
    CLAPWRAP_ON_MAIN_THREAD();
    messageLoop->onFd (loopLink, fd);
}

} // namespace clapwrap
