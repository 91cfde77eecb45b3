#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// Child modes let a test run part of the module in a process of its own (to kill it, or to see
// how it exits): the test binary is started again with "--child-mode=NAME" and runs the mode's
// function instead of the tests, on the same headless engine. A mode is registered by a static
// ChildMode object in the suite that uses it.
using ChildMain = int (*)(const std::vector<std::string>& args);

struct ChildMode {
    ChildMode(const char* name, ChildMain main);
};

// Called by the tests' main(): when argv asks for a child mode, runs it and sets `exitCode`.
bool runChildModeIfAsked(int argc, char** argv, int& exitCode);

// One started child: its stdout and stderr go to files in `outputFolder`.
class ChildProcess {
public:
    ChildProcess(const std::string& mode, const std::vector<std::string>& args, const std::string& outputFolder);
    ~ChildProcess();  // kills (SIGKILL) and reaps a child still running
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }
    void kill();  // SIGKILL and reap
    // Waits (bounded) for the child to end; false when it is still running after `seconds`.
    bool wait(double seconds);
    // The exit status after wait(): the exit code, or 128 + signal number.
    int status() const { return _status; }
    std::string out() const;
    std::string err() const;

private:
    pid_t _pid = -1;
    int _status = -1;
    std::string _outPath, _errPath;
};

}  // namespace testsupport
