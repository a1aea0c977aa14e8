/*
 * Starts a program as a child process with the parent's environment plus the given variables,
 * optionally writing its output and errors to one file. It then waits for the child with a
 * deadline or stops it. pid holds the child's id, or -1 once it is reaped or never started; the
 * waiting and stopping methods and the destructor check it, so the child is reaped once.
 */
#include "ChildProgram.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr auto pollInterval = std::chrono::milliseconds (50);
}

ChildProgram::ChildProgram (std::vector<std::string> arguments, const Variables& variables, const juce::File& output)
{
    // An inherited entry goes when it starts with a given name and "=": for HOME, "HOME=/root" is
    // dropped but "HOMEDIR=/x" stays.
    const auto replaced = [&] (const std::string& entry)
    {
        return std::any_of (variables.begin(), variables.end(), [&] (const auto& v) { return entry.rfind (v.first + "=", 0) == 0; });
    };

    std::vector<std::string> environment;
    for (auto** e = environ; *e != nullptr; ++e)
        if (! replaced (*e))
            environment.emplace_back (*e);
    for (const auto& [name, value] : variables)
        environment.push_back (name + "=" + value);

    // envp and argv point into environment and arguments, which must outlive the spawn call.
    std::vector<char*> envp;
    for (auto& v : environment)
        envp.push_back (v.data());
    envp.push_back (nullptr);
    std::vector<char*> argv;
    for (auto& a : arguments)
        argv.push_back (a.data());
    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    const auto outputPath = output.getFullPathName().toStdString();
    if (output != juce::File())
    {
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Stderr becomes a copy of the file already opened on stdout.
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (const int result = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), envp.data()); result != 0)
    {
        pid = -1;
        error = "could not start " + arguments[0] + ": " + std::strerror (result);
    }
    posix_spawn_file_actions_destroy (&actions);
}

ChildProgram::~ChildProgram()
{
    if (pid > 0)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
    }
}

std::optional<int> ChildProgram::waitForExit (std::chrono::milliseconds timeout)
{
    if (pid <= 0)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;)
    {
        int status = 0;
        // WNOHANG makes waitpid return 0 while the child runs, so this polls every 50 ms.
        if (waitpid (pid, &status, WNOHANG) == pid)
        {
            pid = -1;
            return status;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for (pollInterval);
    }
}

std::optional<int> ChildProgram::terminate (std::chrono::milliseconds timeout)
{
    if (pid <= 0)
        return std::nullopt;
    kill (pid, SIGTERM);
    // A child still running after the timeout is killed and reaped, and nullopt is returned.
    const auto status = waitForExit (timeout);
    if (! status)
    {
        kill (pid, SIGKILL);
        waitpid (pid, nullptr, 0);
        pid = -1;
    }
    return status;
}

std::string describe (int status)
{
    if (WIFEXITED (status))
        return "exit code " + std::to_string (WEXITSTATUS (status));
    if (WIFSIGNALED (status))
        return "signal " + std::to_string (WTERMSIG (status));
    return "status " + std::to_string (status);
}
