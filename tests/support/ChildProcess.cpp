/*
 * Starts the test binary again as a child process to run one registered function, then collects
 * its exit status and output. ChildMode objects fill a table by name; the ChildProcess constructor
 * spawns this same executable with a flag, and there runChildModeIfAsked() finds the function and
 * hands back its result as the exit code. In the parent, wait() or kill() reaps the child, records
 * the status and sets the pid to -1, after which both return at once.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "tests/support/ZipBuilder.h"

extern char** environ;

namespace testsupport {

namespace {

// A function-local static exists from its first use, so ChildMode objects in other sources can
// register during static initialisation in whatever order they are built.
std::map<std::string, ChildMain>& modes() {
    static std::map<std::string, ChildMain> registered;
    return registered;
}

const char kFlag[] = "--child-mode=";

}  // namespace

ChildMode::ChildMode(const char* name, ChildMain main) { modes()[name] = main; }

bool runChildModeIfAsked(int argc, char** argv, int& exitCode) {
    if (argc < 2 || std::strncmp(argv[1], kFlag, sizeof(kFlag) - 1) != 0) return false;
    auto mode = modes().find(argv[1] + sizeof(kFlag) - 1);
    if (mode == modes().end()) {
        exitCode = 99;
        return true;
    }
    exitCode = mode->second(std::vector<std::string>(argv + 2, argv + argc));
    return true;
}

ChildProcess::ChildProcess(const std::string& mode, const std::vector<std::string>& args,
                           const std::string& outputFolder)
    : _outPath(outputFolder + "child.out"), _errPath(outputFolder + "child.err") {
    std::vector<std::string> words = {"/proc/self/exe", kFlag + mode};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers lead into the strings of `words`, which must stay unchanged until
    // posix_spawn() returns.
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, _outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, _errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&_pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
    posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
    if (_pid > 0) kill();
}

void ChildProcess::kill() {
    if (_pid <= 0) return;
    ::kill(_pid, SIGKILL);
    int raw = 0;
    // A child ended by SIGKILL gives 128 + 9 = 137; one that had already exited keeps its own
    // code.
    if (waitpid(_pid, &raw, 0) == _pid) _status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    _pid = -1;
}

bool ChildProcess::wait(double seconds) {
    if (_pid <= 0) return true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int raw = 0;
        pid_t done = waitpid(_pid, &raw, WNOHANG);
        if (done == _pid) {
            _status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
            _pid = -1;
            return true;
        }
        // Checked after waitpid(), so even a wait of 0 seconds notices a child that has already
        // ended.
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

std::string ChildProcess::out() const { return readFile(_outPath); }
std::string ChildProcess::err() const { return readFile(_errPath); }

}  // namespace testsupport
