#pragma once

// A program run on an X server of its own: no window manager, and none of the atoms that one or
// an earlier client would have made (an X server forgets its atoms only when it ends).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace testsupport
{
struct ChildRun
{
    bool started = false; // the X server came up and the program ran
    bool exitedNormally = false;
    int exitCode = -1;
    std::string output; // the program's standard output and error
};

namespace freshx
{
inline void stop (pid_t pid)
{
    kill (pid, SIGTERM);
    int status = 0;
    waitpid (pid, &status, 0);
}
} // namespace freshx

/** Starts a private Xvfb (it takes a free display number itself, so tests that run side by side
    never share one), runs the program on it with DISPLAY set and nothing else changed, then
    stops the server. A program still running after `limitSeconds` is ended and counts as failed:
    a guard against a hang, not a speed requirement. */
inline ChildRun runOnFreshXServer (const std::vector<std::string>& command, int limitSeconds = 300)
{
    ChildRun run;
    int ready[2];

    if (command.empty() || pipe (ready) != 0)
        return run;

    const auto readyFd = std::to_string (ready[1]);
    const auto server = fork();

    if (server == 0)
    {
        close (ready[0]);
        const auto quiet = open ("/dev/null", O_WRONLY);
        dup2 (quiet, STDOUT_FILENO);
        dup2 (quiet, STDERR_FILENO);
        execlp ("Xvfb", "Xvfb", "-displayfd", readyFd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                static_cast<char*> (nullptr));
        _exit (127);
    }

    close (ready[1]);
    std::string number;
    char c = 0;

    while (server > 0 && read (ready[0], &c, 1) == 1 && c != '\n')
        number += c;

    close (ready[0]);

    if (server < 0)
        return run;

    if (number.empty())
    {
        freshx::stop (server);
        return run;
    }

    // Everything the child needs is made before it is forked: after fork only exec is safe.
    const auto display = "DISPLAY=:" + number;
    std::vector<std::string> environment { display };

    for (auto** e = environ; *e != nullptr; ++e)
        if (std::strncmp (*e, "DISPLAY=", 8) != 0)
            environment.emplace_back (*e);

    std::vector<char*> envp, argv;

    for (auto& e : environment)
        envp.push_back (e.data());

    envp.push_back (nullptr);
    std::vector<std::string> args (command);

    for (auto& a : args)
        argv.push_back (a.data());

    argv.push_back (nullptr);

    int out[2];

    if (pipe (out) != 0)
    {
        freshx::stop (server);
        return run;
    }

    const auto child = fork();

    if (child == 0)
    {
        dup2 (out[1], STDOUT_FILENO);
        dup2 (out[1], STDERR_FILENO);
        close (out[0]);
        close (out[1]);
        execve (argv[0], argv.data(), envp.data());
        _exit (127);
    }

    close (out[1]);
    run.started = child > 0;
    auto remainingMs = limitSeconds * 1000;

    while (child > 0)
    {
        pollfd p { out[0], POLLIN, 0 };

        if (poll (&p, 1, 100) == 0)
        {
            remainingMs -= 100;

            if (remainingMs <= 0)
            {
                kill (child, SIGKILL);
                run.output += "\n(ended: still running after the time limit)";
                break;
            }

            continue;
        }

        char buffer[4096];
        const auto n = read (out[0], buffer, sizeof (buffer));

        if (n <= 0)
            break;

        run.output.append (buffer, static_cast<size_t> (n));
    }

    close (out[0]);

    if (child > 0)
    {
        int status = 0;
        waitpid (child, &status, 0);
        run.exitedNormally = WIFEXITED (status);
        run.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    freshx::stop (server);
    return run;
}
} // namespace testsupport
