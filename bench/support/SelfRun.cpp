/*
 * Starts the running program again as a child with its standard output on a pipe, and reads a
 * process's peak memory from /proc. The parent echoes and collects the lines until the pipe
 * closes, then fetches the exit status.
 */
#include "bench/support/SelfRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace benchsupport {

SelfRunOutput runSelf(const std::vector<std::string>& args) {
    SelfRunOutput out;
    int fds[2];
    if (::pipe(fds) != 0) return out;
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return out;
    }
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        static char self[] = "/proc/self/exe";
        argv.push_back(self);
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(self, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (FILE* in = ::fdopen(fds[0], "r")) {
        char buffer[4096];
        std::string line;
        // Ends when the last writing end is closed; the parent closed its own copy above, or this
        // would wait forever.
        while (std::fgets(buffer, sizeof buffer, in)) {
            line += buffer;
            // fgets returns at most 4095 characters, so a longer line comes in pieces that are
            // joined until the newline arrives.
            if (line.empty() || line.back() != '\n') continue;
            std::fputs(line.c_str(), stdout);
            std::fflush(stdout);
            line.pop_back();
            out.lines.push_back(line);
            line.clear();
        }
        if (!line.empty()) out.lines.push_back(line);
        std::fclose(in);
    } else {
        ::close(fds[0]);
    }
    // Waiting comes after reading, since a child blocked on a full pipe would never exit. Exit
    // code 3 gives 3, a kill by signal 9 gives 137, and a failed exec gives 127.
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid)
        out.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return out;
}

long peakResidentKib() {
    // The memory map's own high-water mark: getrusage's peak carries the parent's across fork
    // and exec, this one starts with the program.
    long kib = -1;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld kB", &kib) == 1) break;
        std::fclose(status);
    }
    // Still -1 when the file or its VmHWM line could not be read.
    return kib;
}

}  // namespace benchsupport
