// The built Standalone program on a real audio device: a private JACK server on the dummy driver,
// the program choosing it through its settings file, and a JACK client of the test's own that plays
// a known signal into the program's inputs and records its outputs. The recording is held against
// the engine run offline on the same input.

#include "ChildProgram.h"
#include "JackProbe.h"
#include "JackServer.h"
#include "StandaloneSession.h"
#include "support/XConnection.h"

#include "processor/EqEngine.h"
#include "processor/KelvaroProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
using namespace standalone;
using Stereo = std::array<std::vector<float>, JackProbe::numChannels>;

const char* const probeName = "kelvaro-probe";
constexpr int rate = JackServer::sampleRate;
constexpr int period = JackServer::period;
// Room after the signal for the round trip through the program: a few periods in practice.
constexpr std::size_t latencyRoom = 16 * period;
constexpr auto recordDeadline = std::chrono::seconds (60);

// The output and the offline engine see the same float input and run the same arithmetic; what
// remains is rounding.
constexpr float engineTolerance = 1.0e-5f;

enum Mode
{
    both = 0,
    mid = 1,
    side = 2
};

struct StoredSettings
{
    std::array<float, numBands> gains;
    Mode mode;
    bool bypass;
    juce::Point<int> windowPosition;
};

// Placed away from the middle and the top left corner, where other tests' windows open.
// Placed so that the whole window (the face in JUCE's frame) fits the test's 1280 by 1024 screen,
// where the shell would move it.
constexpr StoredSettings faders { { 2.5f, -3.0f, 3.0f, -2.0f, 1.5f, -1.0f }, both, false, { 611, 407 } };

juce::MemoryBlock stateOf (const StoredSettings& s)
{
    std::vector<std::pair<const char*, float>> values;
    for (std::size_t i = 0; i < (std::size_t) numBands; ++i)
        values.emplace_back (bandParameterIds[i], s.gains[i]);
    values.emplace_back ("stereo", (float) s.mode);
    values.emplace_back ("bypass", s.bypass ? 1.0f : 0.0f);
    return processorState (values);
}

// The settings JUCE's standalone shell reads at start: the probe as input and output device on
// JACK, the input not muted, the processor's state and the window's place.
void writeSettings (const juce::File& home, const StoredSettings& s)
{
    juce::XmlElement device ("DEVICESETUP");
    device.setAttribute ("deviceType", "JACK");
    device.setAttribute ("audioInputDeviceName", probeName);
    device.setAttribute ("audioOutputDeviceName", probeName);
    device.setAttribute ("audioDeviceRate", rate);
    device.setAttribute ("audioDeviceBufferSize", period);

    juce::PropertiesFile settings (settingsFileIn (home), juce::PropertiesFile::Options {});
    settings.setValue ("audioSetup", &device);
    settings.setValue ("shouldMuteInput", false);
    settings.setValue ("filterState", stateOf (s).toBase64Encoding());
    settings.setValue ("windowX", s.windowPosition.x);
    settings.setValue ("windowY", s.windowPosition.y);
    ASSERT_TRUE (settings.save());
}

// One sine in each band's region. The low ones are loud, so that wet and dry differ by far more
// than the signal moves from one sample to the next: a hard switch between them would stand out.
Stereo testSignal (double seconds)
{
    constexpr std::array<double, numBands> leftLevels { 0.22, 0.14, 0.1, 0.05, 0.02, 0.01 };
    constexpr std::array<double, numBands> rightLevels { 0.12, 0.2, 0.08, 0.06, 0.015, 0.012 };
    const auto frames = (std::size_t) (seconds * rate);
    Stereo signal { std::vector<float> (frames), std::vector<float> (frames) };
    for (std::size_t n = 0; n < frames; ++n)
    {
        double left = 0.0, right = 0.0;
        for (std::size_t b = 0; b < (std::size_t) numBands; ++b)
        {
            const auto phase = 2.0 * juce::MathConstants<double>::pi * bandTable[b].frequency * (double) n / rate;
            left += leftLevels[b] * std::sin (phase);
            right += rightLevels[b] * std::sin (phase + 1.0 + (double) b);
        }
        signal[0][n] = (float) left;
        signal[1][n] = (float) right;
    }
    return signal;
}

Stereo offlineEngine (const Stereo& input, const StoredSettings& s)
{
    std::array<double, numBands> gains {};
    std::copy (s.gains.begin(), s.gains.end(), gains.begin());
    EqEngine engine;
    engine.prepare (rate, true, gains.data(), s.mode, false);
    auto output = input;
    for (std::size_t at = 0; at < output[0].size(); at += period)
        engine.process (output[0].data() + at, output[1].data() + at, (int) std::min<std::size_t> (period, output[0].size() - at));
    return output;
}

// (L + R) / 2 or (L - R) / 2 of a stereo signal.
std::vector<double> component (const Stereo& signal, Mode which)
{
    std::vector<double> result (signal[0].size());
    for (std::size_t n = 0; n < result.size(); ++n)
        result[n] = ((double) signal[0][n] + (which == mid ? 1.0 : -1.0) * (double) signal[1][n]) * 0.5;
    return result;
}

// The recording shifted back by the round trip's latency, so that frame n of the result belongs
// to frame n of the signal.
Stereo aligned (const Stereo& recording, std::size_t latency, std::size_t frames)
{
    Stereo result;
    for (std::size_t ch = 0; ch < result.size(); ++ch)
        result[ch].assign (recording[ch].begin() + (std::ptrdiff_t) latency, recording[ch].begin() + (std::ptrdiff_t) (latency + frames));
    return result;
}

// The round trip's latency: the lag at which the recording best matches the reference, by
// normalised cross-correlation over a stretch of the reference.
std::size_t latencyOf (const Stereo& recording, const Stereo& reference, std::size_t from, std::size_t length)
{
    std::size_t best = 0;
    double bestScore = -2.0;
    for (std::size_t lag = 0; lag < latencyRoom; ++lag)
    {
        double product = 0.0, recordedEnergy = 0.0, referenceEnergy = 0.0;
        for (std::size_t ch = 0; ch < reference.size(); ++ch)
            for (std::size_t n = from; n < from + length; ++n)
            {
                const double r = recording[ch][n + lag], x = reference[ch][n];
                product += r * x;
                recordedEnergy += r * r;
                referenceEnergy += x * x;
            }
        const double score = product / std::sqrt (std::max (recordedEnergy * referenceEnergy, 1.0e-30));
        if (score > bestScore)
        {
            bestScore = score;
            best = lag;
        }
    }
    return best;
}

template <typename A, typename B>
double maxDifference (const A& a, const B& b, std::size_t from, std::size_t to)
{
    double worst = 0.0;
    for (std::size_t n = from; n < to; ++n)
        worst = std::max (worst, std::abs ((double) a[n] - (double) b[n]));
    return worst;
}

double maxDifference (const Stereo& a, const Stereo& b, std::size_t from, std::size_t to)
{
    return std::max (maxDifference (a[0], b[0], from, to), maxDifference (a[1], b[1], from, to));
}

// The largest sample-to-sample step within [from, to).
double maxStep (const Stereo& s, std::size_t from, std::size_t to)
{
    double worst = 0.0;
    for (const auto& channel : s)
        for (std::size_t n = std::max<std::size_t> (from, 1); n < to; ++n)
            worst = std::max (worst, (double) std::abs (channel[n] - channel[n - 1]));
    return worst;
}

struct Crossfade
{
    std::size_t first = 0; // first frame that is neither wet nor dry
    std::size_t last = 0;  // last such frame
    double rampLength = 0.0; // frames from all wet to all dry, from the fitted straight line
    double worstRampError = 0.0;
};

// Where the output leaves one of wet and dry for the other, and how: for each frame the share of
// dry in it (least squares over both channels, where the two differ enough to tell), with a
// straight line fitted through the frames strictly between.
std::optional<Crossfade> measureCrossfade (const Stereo& output, const Stereo& wet, const Stereo& dry)
{
    constexpr double distinct = 1.0e-5;
    Crossfade fade;
    bool found = false;
    for (std::size_t n = 0; n < output[0].size(); ++n)
    {
        bool isWet = true, isDry = true;
        for (std::size_t ch = 0; ch < output.size(); ++ch)
        {
            isWet = isWet && std::abs (output[ch][n] - wet[ch][n]) <= distinct;
            isDry = isDry && std::abs (output[ch][n] - dry[ch][n]) <= distinct;
        }
        if (! isWet && ! isDry)
        {
            fade.first = found ? fade.first : n;
            fade.last = n;
            found = true;
        }
    }
    if (! found)
        return std::nullopt;

    std::vector<std::pair<double, double>> shares;
    for (std::size_t n = fade.first; n <= fade.last; ++n)
    {
        double product = 0.0, spread = 0.0;
        for (std::size_t ch = 0; ch < output.size(); ++ch)
        {
            const double d = (double) dry[ch][n] - wet[ch][n];
            product += ((double) output[ch][n] - wet[ch][n]) * d;
            spread += d * d;
        }
        if (spread > 1.0e-4)
            shares.emplace_back ((double) n, product / spread);
    }
    if (shares.size() < 2)
        return std::nullopt;

    double meanN = 0.0, meanShare = 0.0;
    for (const auto& [n, share] : shares)
    {
        meanN += n;
        meanShare += share;
    }
    meanN /= (double) shares.size();
    meanShare /= (double) shares.size();
    double covariance = 0.0, variance = 0.0;
    for (const auto& [n, share] : shares)
    {
        covariance += (n - meanN) * (share - meanShare);
        variance += (n - meanN) * (n - meanN);
    }
    const double slope = covariance / variance;
    fade.rampLength = 1.0 / std::abs (slope);
    for (const auto& [n, share] : shares)
        fade.worstRampError = std::max (fade.worstRampError, std::abs (meanShare + slope * (n - meanN) - share));
    return fade;
}

class StandaloneOnJack : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // One connection for the whole suite: Xvfb resets itself (forgetting the window-manager
        // atoms made for the program) whenever its last client leaves, as between two tests.
        x = std::make_unique<XConnection>();
        logs = std::make_unique<TemporaryFolder> ("kelvaro-jack");
        server = std::make_unique<JackServer> ("kelvaro-test-" + std::to_string (getpid()), logs->getFile().getChildFile ("jackd.log"));
        jackProblem = server->waitUntilReady (std::chrono::seconds (20));
        if (jackProblem.empty())
        {
            probe = std::make_unique<JackProbe> (server->name(), probeName);
            jackProblem = probe->error();
        }
    }

    static void TearDownTestSuite()
    {
        probe.reset();
        if (server != nullptr && server->running())
        {
            const auto status = server->stop();
            EXPECT_TRUE (status.has_value()) << "the JACK server did not end when asked to and was killed";
        }
        server.reset();
        logs.reset();
        x.reset();
    }

    void SetUp() override
    {
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run the tests under xvfb-run";
        ASSERT_NE (x->get(), nullptr) << "no X display";
        ASSERT_TRUE (juce::File (KELVARO_STANDALONE_PROGRAM).existsAsFile()) << KELVARO_STANDALONE_PROGRAM;
        ASSERT_TRUE (jackProblem.empty()) << "JACK cannot run on this machine, so the Standalone cannot be tested on a real audio device: "
                                          << jackProblem;
    }

    void TearDown() override
    {
        // Whatever failed, the program does not outlive the test.
        program.reset();
    }

    // Starts the program on the server and waits until its window is up and it has connected
    // itself to the device its settings name.
    void startProgram()
    {
        program = std::make_unique<ChildProgram> (std::vector<std::string> { KELVARO_STANDALONE_PROGRAM },
                                                  ChildProgram::Variables { { "HOME", home.getFile().getFullPathName().toStdString() },
                                                                            { "JACK_DEFAULT_SERVER", server->name() } });
        ASSERT_TRUE (program->started());

        window.reset();
        const auto deadline = std::chrono::steady_clock::now() + startDeadline;
        while ((! window || ! probe->fullyConnected()) && std::chrono::steady_clock::now() < deadline)
        {
            if (const auto early = program->waitForExit (std::chrono::milliseconds (0)))
                FAIL() << "the program ended before it was playing, " << describe (*early);
            if (! window)
                window = x->findMappedWindow (windowTitle, program->id());
            std::this_thread::sleep_for (pollInterval);
        }
        ASSERT_TRUE (window.has_value()) << "no window titled \"" << windowTitle << "\" appeared";
        ASSERT_TRUE (probe->fullyConnected()) << "the program did not connect itself to the JACK device \"" << probeName << "\" its settings name";
    }

    // Closes the window as a user would; the program saves its settings and ends cleanly, and its
    // JACK client goes with it.
    void closeProgram()
    {
        x->askToClose (*window);
        const auto status = program->waitForExit (quitDeadline);
        ASSERT_TRUE (status.has_value()) << "the program did not quit after its window was closed (the window is "
                                         << (x->findMappedWindow (windowTitle, program->id()) ? "still open)" : "gone)");
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 0) << describe (*status);
        program.reset();

        const auto deadline = std::chrono::steady_clock::now() + quitDeadline;
        while (probe->fullyConnected() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (pollInterval);
        EXPECT_FALSE (probe->fullyConnected()) << "the program's JACK ports outlived it";
    }

    // Plays the signal through the program and returns what came back, aligned with the signal by
    // the latency found against the expected output. Calls midway once the given frame has been
    // recorded.
    Stereo playThrough (const Stereo& signal, const Stereo& expected, std::size_t midwayFrame = 0, const std::function<void()>& midway = {})
    {
        probe->start (signal, latencyRoom);
        if (midway)
        {
            const auto deadline = std::chrono::steady_clock::now() + recordDeadline;
            while (probe->framesRecorded() < midwayFrame && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            midway();
        }
        EXPECT_TRUE (probe->waitUntilRecorded (recordDeadline)) << "the JACK server stopped running the probe";

        // A stretch after the start, well before any switch.
        latency = latencyOf (probe->recording(), expected, (std::size_t) rate / 10, (std::size_t) rate / 10);
        return aligned (probe->recording(), latency, signal[0].size());
    }

    // A click on the face's ON button, found where the window shows the face.
    void clickBypass()
    {
        const auto bounds = x->screenBounds (*window);
        ASSERT_TRUE (bounds.has_value());
        x->raise (*window);
        std::optional<juce::Point<int>> face;
        const auto deadline = std::chrono::steady_clock::now() + startDeadline;
        while (! (face = findFace (x->capture (*window))) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (pollInterval);
        ASSERT_TRUE (face.has_value()) << "the window does not show the face";
        ASSERT_TRUE (x->clickAt (bounds->getPosition() + *face + faceCentreOf ("onHit"))) << "the X server has no XTEST extension";
    }

    juce::PropertiesFile savedSettings() const
    {
        return juce::PropertiesFile (settingsFileIn (home.getFile()), juce::PropertiesFile::Options {});
    }

    inline static std::unique_ptr<TemporaryFolder> logs;
    inline static std::unique_ptr<JackServer> server;
    inline static std::unique_ptr<JackProbe> probe;
    inline static std::string jackProblem;

    inline static std::unique_ptr<XConnection> x;

    TemporaryFolder home;
    std::unique_ptr<ChildProgram> program;
    std::optional<Window> window;
    std::size_t latency = 0;
};

// The equalised signal is the engine's, and a switch of "bypass" crossfades to the dry input over
// 20 ms without a step larger than the signal's own.
TEST_F (StandaloneOnJack, PlaysTheEnginesOutputAndCrossfadesToDryWhenBypassed)
{
    writeSettings (home.getFile(), faders);
    startProgram();
    if (HasFatalFailure())
        return;

    const auto dry = testSignal (3.0);
    const auto wet = offlineEngine (dry, faders);
    const auto output = playThrough (dry, wet, (std::size_t) rate, [this] { clickBypass(); });
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_EQ (latency % period, 0u) << "the round trip should take whole periods of the dummy driver";

    const auto fade = measureCrossfade (output, wet, dry);
    ASSERT_TRUE (fade.has_value()) << "the output never left the equalised signal for the dry one (largest difference to it "
                                   << maxDifference (output, wet, 0, wet[0].size()) << ", to the dry signal " << maxDifference (output, dry, 0, dry[0].size()) << ")";
    const auto expectedLength = EqEngine::crossfadeSeconds * rate;
    std::cout << "[ measured ] latency " << latency << " frames; before the switch the output differs from the offline engine by at most "
              << maxDifference (output, wet, 0, fade->first) << "; crossfade over frames " << fade->first << " to " << fade->last
              << " (" << fade->last - fade->first + 1 << " between wet and dry), ramp " << fade->rampLength << " frames\n";

    EXPECT_LE (maxDifference (output, wet, 0, fade->first), engineTolerance);
    EXPECT_EQ (maxDifference (output, dry, fade->last + 1, dry[0].size()), 0.0) << "once bypassed the input passes untouched";
    EXPECT_NEAR (fade->rampLength, expectedLength, 2.0);
    EXPECT_NEAR ((double) (fade->last - fade->first + 1), expectedLength, 2.0);
    EXPECT_LT (fade->worstRampError, 0.01) << "the share of dry should rise in a straight line";

    // No click: within the fade no step is larger than the signal's own steps, wet or dry. A hard
    // switch anywhere in it would have stepped from wet to dry at once, by more than that.
    const auto signalStep = std::max (maxStep (wet, 0, wet[0].size()), maxStep (dry, 0, dry[0].size()));
    const auto fadeStep = maxStep (output, fade->first, fade->last + 2);
    double hardSwitchStep = 0.0;
    for (std::size_t n = fade->first; n <= fade->last; ++n)
        for (std::size_t ch = 0; ch < dry.size(); ++ch)
            hardSwitchStep = std::max (hardSwitchStep, (double) std::abs (dry[ch][n] - wet[ch][n - 1]));
    std::cout << "[ measured ] largest step in the fade " << fadeStep << ", in the signal " << signalStep << ", a hard switch " << hardSwitchStep << "\n";
    EXPECT_LE (fadeStep, signalStep * 1.01);
    ASSERT_GT (hardSwitchStep, signalStep * 1.5) << "the signal cannot tell a click from its own steps";

    closeProgram();
    auto bypassed = faders;
    bypassed.bypass = true;
    EXPECT_EQ (readable (savedFilterState (settingsFileIn (home.getFile()))), readable (stateOf (bypassed)));
}

// JUCE's standalone shell keeps the device, the processor's state and the window's place in its
// settings file: after a restart the program is back on the same JACK device, equalising the same
// way, at the same place.
TEST_F (StandaloneOnJack, ComesBackOnTheSameDeviceWithTheSameStateAfterARestart)
{
    writeSettings (home.getFile(), faders);
    const auto dry = testSignal (1.0);
    const auto wet = offlineEngine (dry, faders);

    for (const auto* run : { "first start", "restart" })
    {
        SCOPED_TRACE (run);
        startProgram();
        if (HasFatalFailure())
            return;

        const auto bounds = x->screenBounds (*window);
        ASSERT_TRUE (bounds.has_value());
        EXPECT_EQ (bounds->getPosition(), faders.windowPosition);

        const auto output = playThrough (dry, wet);
        const auto difference = maxDifference (output, wet, 0, wet[0].size());
        std::cout << "[ measured ] " << run << ": latency " << latency << " frames, largest difference to the offline engine " << difference << "\n";
        EXPECT_LE (difference, engineTolerance);

        closeProgram();
        if (HasFatalFailure())
            return;

        const auto settings = savedSettings();
        EXPECT_EQ (readable (savedFilterState (settingsFileIn (home.getFile()))), readable (stateOf (faders)));
        EXPECT_EQ (settings.getIntValue ("windowX"), faders.windowPosition.x);
        EXPECT_EQ (settings.getIntValue ("windowY"), faders.windowPosition.y);
        const auto device = settings.getXmlValue ("audioSetup");
        ASSERT_NE (device, nullptr);
        EXPECT_EQ (device->getStringAttribute ("deviceType"), "JACK");
        EXPECT_EQ (device->getStringAttribute ("audioInputDeviceName"), probeName);
        EXPECT_EQ (device->getStringAttribute ("audioOutputDeviceName"), probeName);
    }
}

// In MID the faders act on (L + R) / 2 alone and (L - R) / 2 passes untouched; in SIDE the other
// way round. Either way the output is the engine's.
TEST_F (StandaloneOnJack, EqualisesOnlyTheChosenPartOfTheStereoImage)
{
    struct Case
    {
        Mode mode;
        Mode untouched;
    };
    for (const auto& c : { Case { mid, side }, Case { side, mid } })
    {
        SCOPED_TRACE (c.mode == mid ? "MID" : "SIDE");
        auto settings = faders;
        settings.mode = c.mode;
        writeSettings (home.getFile(), settings);
        startProgram();
        if (HasFatalFailure())
            return;

        const auto dry = testSignal (1.0);
        const auto wet = offlineEngine (dry, settings);
        const auto output = playThrough (dry, wet);
        closeProgram();

        const auto frames = dry[0].size();
        const auto equalised = c.untouched == mid ? side : mid;
        std::cout << "[ measured ] " << (c.mode == mid ? "MID" : "SIDE") << ": largest difference to the offline engine "
                  << maxDifference (output, wet, 0, frames) << "\n";
        EXPECT_LE (maxDifference (output, wet, 0, frames), engineTolerance);
        EXPECT_LE (maxDifference (component (output, c.untouched), component (dry, c.untouched), 0, frames), engineTolerance);
        EXPECT_GT (maxDifference (component (output, equalised), component (dry, equalised), 0, frames), 0.01)
            << "the faders should have changed this part";
    }
}

} // namespace
