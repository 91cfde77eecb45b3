// moreka-devserver: the reference API and download server for development and tests.
//   moreka-devserver --content DIR --state DIR [--port N] [--control] [--exit-on-eof]
// Binds 127.0.0.1 only and prints "moreka-devserver listening on http://127.0.0.1:<port>".
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "devserver/ApiServer.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: moreka-devserver --content DIR --state DIR [--port N] [--control] [--exit-on-eof]\n"
                 "  --control      serve /__control/ (faults, request record, reset) for tests\n"
                 "  --exit-on-eof  stop when standard input closes (the starting process ended)\n");
    return 2;
}

}  // namespace

// A stop ends the process without joining the server's worker threads (see main); under the
// thread sanitizer that is not a leak worth reporting.
extern "C" const char* __tsan_default_options() { return "report_thread_leaks=0"; }

int main(int argc, char** argv) {
    ApiServer::Options options;
    bool exitOnEof = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool hasValue = i + 1 < argc;
        if (arg == "--content" && hasValue) {
            options.contentFolder = argv[++i];
        } else if (arg == "--state" && hasValue) {
            options.stateFolder = argv[++i];
        } else if (arg == "--port" && hasValue) {
            options.port = std::atoi(argv[++i]);
        } else if (arg == "--control") {
            options.control = true;
        } else if (arg == "--exit-on-eof") {
            exitOnEof = true;
        } else {
            return usage();
        }
    }
    if (options.contentFolder.empty() || options.stateFolder.empty()) return usage();

    // Signals are taken by one thread; the server threads never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // Kept until _exit: the watcher threads may still reach it while the process ends.
    auto* server = new ApiServer(options);
    std::string error;
    if (!server->init(error)) {
        std::fprintf(stderr, "moreka-devserver: %s\n", error.c_str());
        // No thread has seen it yet.
        delete server;
        return 1;
    }
    std::printf("moreka-devserver listening on http://127.0.0.1:%d\n", server->port());
    std::fflush(stdout);

    // A stop ends the process at once: connections kept alive by clients would otherwise hold
    // the worker threads for their idle time-out. Every state change is a committed SQLite
    // transaction, so nothing is lost.
    std::thread([server, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server->stop();
        _exit(0);
    }).detach();
    if (exitOnEof) {
        std::thread([server] {
            char buffer[256];
            while (read(STDIN_FILENO, buffer, sizeof buffer) > 0) {}
            server->stop();
            _exit(0);
        }).detach();
    }
    server->run();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(0);
}
