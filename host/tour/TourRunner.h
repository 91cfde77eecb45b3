#pragma once

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/script/TourActions.h"
#include "host/script/TourScript.h"

// Runs a tour script on the engine: each step acts (host command, tap, picture), waits (frames
// stepped until a condition holds or its engine-time limit passes) or checks, and prints one
// line with its number, what it did, its outcome, and the engine and wall time it took. The
// first step that fails stops the tour with a line naming the step, what was expected and what
// was found.
//
// A host step is followed by one frame, in which the scene it asked for starts. Engine time
// passes only by the frames the runner steps, 1/24 s each. While the module waits
// for the server (a request or a download under way) the runner delivers what arrives without
// stepping a frame, so a slow reply never eats into a wait's limit; a server that gives no
// answer for kServerWallSeconds of real time fails the step. A check or a picture first lets
// every request and download under way finish (again without a frame), so it sees their result.
// Each step runs the function its word's row names (host/script/TourWord.h).
class TourRunner : private TourActions {
public:
    static constexpr double kFrameSeconds = 1.0 / 24;
    static constexpr double kServerWallSeconds = 60;

    struct Hooks {
        // Runs a host step; false with `error` when it cannot.
        std::function<bool(const TourStep& step, std::string& error)> hostCommand;
        // After every frame stepped (a window shows it here); false stops the tour (closed).
        std::function<bool()> afterFrame;
        // While waiting for the server without stepping frames (a window keeps answering).
        std::function<void()> idle;
    };

    // Pictures go to `pictureFolder` (made when missing); lines to `out`. The log goes through
    // the host log (engine::HostLogBuffer, installed for the tour's life unless it was before),
    // written to `logFile` (null: nowhere) and read back by "check log". The director's clock
    // becomes the runner's frame count.
    TourRunner(std::string pictureFolder, std::FILE* out, std::FILE* logFile, Hooks hooks);
    ~TourRunner();
    TourRunner(const TourRunner&) = delete;
    TourRunner& operator=(const TourRunner&) = delete;

    // Runs every step in order; 0 when all passed, 1 when one failed (the rest not run).
    int run(const TourScript& script, const std::string& scriptName);

    // Steps one frame (also for hosts that run frames between tours).
    void stepFrame();
    double engineSeconds() const { return double(*_frames) * kFrameSeconds; }

private:
    Outcome runStep(const TourStep& step);
    // Steps frames until the step's condition holds or its limit passes.
    Outcome wait(const TourStep& step);

    Outcome host(const TourStep& step) override;
    Outcome tap(const TourStep& step) override;
    Outcome pause(const TourStep& step) override;
    Outcome picture(const TourStep& step) override;

    // The wait conditions, as they stand now.
    Outcome waitExists(const TourStep& step) override;
    Outcome waitVisible(const TourStep& step) override;
    Outcome waitHidden(const TourStep& step) override;
    Outcome waitText(const TourStep& step) override;
    Outcome waitAnswered(const TourStep& step) override;
    Outcome waitDone(const TourStep& step) override;
    Outcome waitFile(const TourStep& step) override;

    Outcome checkText(const TourStep& step) override;
    Outcome checkVisible(const TourStep& step) override;
    Outcome checkRecord(const TourStep& step) override;
    Outcome checkWorn(const TourStep& step) override;
    Outcome checkWallet(const TourStep& step) override;
    Outcome checkOwned(const TourStep& step) override;
    Outcome checkLog(const TourStep& step) override;

    // Whether `condition` (a wait word's run) holds now; `found` says what is there instead.
    bool holdsNow(Run condition, const TourStep& step, std::string& found);
    // Whether a node named `name` shows (ok), and what there is (found).
    static Outcome nodeShows(const std::string& name);
    // Whether the module waits for the server.
    static bool serverBusy();
    // Delivers what the server sends until nothing is under way (no frame stepped); false when
    // it stays busy for kServerWallSeconds.
    bool settle();
    // Runs what other threads handed the engine thread, without moving engine time.
    void deliver();
    // Marks the start of an action (host command, tap): "answered", "done" and "check log"
    // look at what happened after it.
    void markAction();
    void sampleBusyNodes();
    void onAnswer(const std::string& url, bool succeeded);
    std::vector<std::string> logSinceMark() const;

    std::string _pictureFolder;
    std::FILE* _out;
    Hooks _hooks;
    // Shared with the director's clock, which may outlive the runner (time then stands still).
    std::shared_ptr<unsigned long long> _frames = std::make_shared<unsigned long long>(0);
    bool _closed = false;
    // A frame was stepped after the server had answered nothing for the limit.
    bool _serverSilent = false;

    // Request kinds answered since the last action, with their count.
    std::map<std::string, int> _answered;
    // Nodes named by "wait done": whether each ran actions since the last action.
    std::map<std::string, bool> _ranSinceMark;

    // The host log's count at the last action; whether the log was the host's before the tour.
    size_t _logMark = 0;
    bool _logWasInstalled = false;
};
