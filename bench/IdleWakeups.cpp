// What an open face costs while nothing moves: wake-ups a second and share of a core, per thread
// and in all, read from /proc (context switches and run time of each thread).
//
//   KelvaroIdleWakeups [--seconds N]     the face in a window of this process, with the display
//                                        event pump and the framework's own loop, as the
//                                        Standalone runs them
//   KelvaroIdleWakeups --pid P [...]     another process, such as a running Standalone
//
// Needs an X display (xvfb-run). The first two seconds are left to settle and not counted.

#include "face/KelvaroEditor.h"
#include "processor/KelvaroProcessor.h"
#include "support/XErrors.h"
#include "targets/common/BufferedDisplayEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <dirent.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
struct ThreadCounts
{
    std::string name;
    long long switches = 0; // voluntary and involuntary: each one is a wake-up
    long long runNs = 0;
};

std::string firstLine (const std::string& path)
{
    std::ifstream in (path);
    std::string line;
    std::getline (in, line);
    return line;
}

std::map<long, ThreadCounts> snapshot (long pid)
{
    std::map<long, ThreadCounts> result;
    const auto tasks = "/proc/" + std::to_string (pid) + "/task";

    if (auto* dir = ::opendir (tasks.c_str()))
    {
        while (auto* entry = ::readdir (dir))
        {
            if (entry->d_name[0] == '.')
                continue;

            const auto base = tasks + "/" + entry->d_name;
            ThreadCounts counts;
            counts.name = firstLine (base + "/comm");

            std::ifstream status (base + "/status");
            for (std::string line; std::getline (status, line);)
                if (line.find ("ctxt_switches:") != std::string::npos)
                    counts.switches += std::stoll (line.substr (line.find (':') + 1));

            // Run time in nanoseconds, then time waiting to run, then time slices.
            std::ifstream schedstat (base + "/schedstat");
            schedstat >> counts.runNs;

            result[std::stol (entry->d_name)] = counts;
        }

        ::closedir (dir);
    }

    return result;
}

void report (const std::map<long, ThreadCounts>& before, const std::map<long, ThreadCounts>& after,
             double seconds, long skipThread)
{
    std::printf ("%-24s %12s %8s\n", "thread", "wake-ups/s", "cpu %");
    double wakeups = 0.0, cpu = 0.0;

    for (const auto& [tid, end] : after)
    {
        const auto start = before.find (tid);
        if (tid == skipThread || start == before.end())
            continue;

        const auto w = (double) (end.switches - start->second.switches) / seconds;
        const auto c = 100.0 * (double) (end.runNs - start->second.runNs) / (seconds * 1.0e9);
        wakeups += w;
        cpu += c;
        std::printf ("%-24s %12.1f %8.3f\n", end.name.c_str(), w, c);
    }

    std::printf ("%-24s %12.1f %8.3f\n", "all", wakeups, cpu);
}

constexpr auto settle = std::chrono::seconds (2);

int measureOther (long pid, int seconds)
{
    std::this_thread::sleep_for (settle);
    const auto before = snapshot (pid);
    std::this_thread::sleep_for (std::chrono::seconds (seconds));
    const auto after = snapshot (pid);

    if (before.empty() || after.empty())
    {
        std::fprintf (stderr, "no process %ld\n", pid);
        return 1;
    }

    report (before, after, seconds, -1);
    return 0;
}

int measureOwn (int seconds)
{
    const juce::ScopedJuceInitialiser_GUI juceRuntime;
    // The window needs atoms that only a window manager makes; a bare X server has none.
    testsupport::forgiveXErrors();
    KelvaroProcessor processor;

    {
        juce::DocumentWindow window ("Kelvaro idle", juce::Colours::black, 0);
        window.setUsingNativeTitleBar (true);
        window.setContentOwned (new KelvaroEditor (processor), true);
        window.setVisible (true);
        const displayevents::Pump pump;

        // Measured from a thread of its own, left out of the figures, so that the loop runs as
        // the program's does and nothing of the measuring wakes it.
        const auto self = (long) ::getpid();
        std::map<long, ThreadCounts> before, after;
        long measuringThread = -1;
        std::thread measure ([&]
        {
            measuringThread = (long) ::syscall (SYS_gettid);
            std::this_thread::sleep_for (settle);
            before = snapshot (self);
            std::this_thread::sleep_for (std::chrono::seconds (seconds));
            after = snapshot (self);
            juce::MessageManager::getInstance()->stopDispatchLoop();
        });

        juce::MessageManager::getInstance()->runDispatchLoop();
        measure.join();
        report (before, after, seconds, measuringThread);
    }

    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    long pid = -1;
    int seconds = 10;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option (argv[i]);
        if (option == "--pid")
            pid = std::stol (argv[i + 1]);
        else if (option == "--seconds")
            seconds = std::max (1, std::stoi (argv[i + 1]));
    }

    return pid > 0 ? measureOther (pid, seconds) : measureOwn (seconds);
}
