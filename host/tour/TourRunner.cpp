/*
 * Carries out a parsed tour while keeping engine time, which moves only when stepFrame() counts a
 * frame, apart from wall time, which limits how long the server may stay silent. run() hands each
 * step to runStep(), which calls the action of the step's table row or, for a wait, has wait() ask
 * the row's condition again and again. Host commands and taps begin with markAction(), which
 * resets the answers, log position and action flags that later waits and checks look at. What the
 * server sends comes in through deliver(), and stepFrame() holds a frame back until settle() finds
 * nothing under way or gives up.
 */
#include "host/tour/TourRunner.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <utility>

#include "engine/app/Director.h"
#include "engine/app/GLView.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventTouch.h"
#include "engine/node/Node.h"
#include "engine/platform/HostLogBuffer.h"
#include "host/script/TourWord.h"
#include "host/tour/SceneProbe.h"
#include "src/avatar/BaseArmature.h"
#include "src/common/MKSettings.h"
#include "src/data/MKUserData.h"
#include "src/data/UserData.h"
#include "src/data/UserDataList.h"
#include "src/net/MKHttpClient.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "src/resource/PngDataBase.h"

namespace {

using WallClock = std::chrono::steady_clock;

// The clock is a steady one, so a change of the system's time during a tour neither shortens nor
// stretches the server limit.
double secondsSince(WallClock::time_point start) {
    return std::chrono::duration<double>(WallClock::now() - start).count();
}

// Escapes a text the way a script writes it, so a value with a line break stays on one output line
// and can be copied back into a step.
std::string inQuotes(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The kind of a request: the last part of its path without ".html" ("buyShow", "userinfo").
std::string requestKind(const std::string& url) {
    // The search for the path starts after "://", or the scheme's own slashes would be taken for
    // it. Without a scheme it starts at 0: "h/a/buyShow.html?u=5" gives the path "/a/buyShow.html"
    // and the kind "buyShow".
    size_t scheme = url.find("://");
    size_t pathStart = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    if (pathStart == std::string::npos) return "";
    // Without a query, find() gives npos; the length is then more than what is left, and substr()
    // takes the rest.
    std::string path = url.substr(pathStart, url.find('?', pathStart) - pathStart);
    std::string last = path.substr(path.rfind('/') + 1);
    const std::string html = ".html";
    // The size must be greater, not equal: a last part that is just ".html" is kept, so the kind
    // does not become empty.
    if (last.size() > html.size() && last.compare(last.size() - html.size(), html.size(), html) == 0)
        last.resize(last.size() - html.size());
    return last;
}

// Lists the kinds in the map's sorted order, such as "buyShow x1, userinfo x2".
std::string joined(const std::map<std::string, int>& kinds) {
    std::string out;
    for (const auto& [kind, count] : kinds) out += (out.empty() ? "" : ", ") + kind + " x" + std::to_string(count);
    return out.empty() ? "no answer" : out;
}

}  // namespace

TourRunner::TourRunner(std::string pictureFolder, std::FILE* out, std::FILE* logFile, Hooks hooks)
    : _pictureFolder(std::move(pictureFolder)), _out(out), _hooks(std::move(hooks)) {
    // picture() joins folder and file name directly, so the slash must be there. An empty folder
    // stays empty and means the current directory.
    if (!_pictureFolder.empty() && _pictureFolder.back() != '/') _pictureFolder += '/';
    // Read before install(), or the destructor could not tell whether the log was already there
    // before the tour.
    _logWasInstalled = engine::HostLogBuffer::installed();
    engine::HostLogBuffer::writeTo(logFile);
    engine::HostLogBuffer::install();
    _logMark = engine::HostLogBuffer::written();
    // The clock's function holds the shared counter and not this, because the destructor leaves
    // the clock in place. After 48 frames it reads 2 s.
    std::shared_ptr<unsigned long long> frames = _frames;
    engine::Director::getInstance()->setClock([frames] { return double(*frames) * kFrameSeconds; });
    MKHttpClient::GetInstance()->setAnswerObserver(
        [this](const std::string& url, bool succeeded) { onAnswer(url, succeeded); });
}

// The observer holds this, so it must be taken off before the runner goes. The log is turned away
// from the caller's file, which may be closed after the tour, and is uninstalled only if this
// runner installed it.
TourRunner::~TourRunner() {
    MKHttpClient::GetInstance()->setAnswerObserver(nullptr);
    engine::HostLogBuffer::writeTo(stderr);
    if (!_logWasInstalled) engine::HostLogBuffer::uninstall();
}

void TourRunner::onAnswer(const std::string& url, bool succeeded) {
    // A failed request counts as answered too: the step that waits for it then checks what came.
    (void)succeeded;
    ++_answered[requestKind(url)];
}

// When the server stays busy past the limit, the frame still runs and _serverSilent is set;
// runStep() then fails a step that would otherwise have passed.
void TourRunner::stepFrame() {
    // No frame is stepped while the server is busy: an answer lands between the same two frames
    // however fast it came (right after a command or within a pause too), so what a frame shows
    // does not depend on the machine's speed.
    if (!settle()) _serverSilent = true;
    // Counted before the main loop runs, so the director's clock already reads the new frame's
    // time during the frame.
    ++*_frames;
    engine::Director::getInstance()->mainLoop();
    // Looked at after every frame, because a short action can begin and end between two steps of
    // the script.
    sampleBusyNodes();
    if (_hooks.afterFrame && !_hooks.afterFrame()) _closed = true;
}

void TourRunner::deliver() { engine::Director::getInstance()->runPendingWork(); }

bool TourRunner::serverBusy() {
    return MKHttpClient::GetInstance()->requestsInFlight() > 0 || DataManager::activeWorkers() > 0;
}

// Called before the action itself, so that answers and log lines it causes at once count as coming
// after it. The names in _ranSinceMark stay and only their flags drop, since sampleBusyNodes()
// watches just the names listed there.
void TourRunner::markAction() {
    _answered.clear();
    _logMark = engine::HostLogBuffer::written();
    for (auto& entry : _ranSinceMark) entry.second = false;
}

// Only ever raises a flag: a node that has finished or left the scene keeps what was seen of it
// until the next markAction().
void TourRunner::sampleBusyNodes() {
    for (auto& [name, ran] : _ranSinceMark) {
        engine::Node* node = SceneProbe::find(name);
        if (node && node->getNumberOfRunningActions() > 0) ran = true;
    }
}

std::vector<std::string> TourRunner::logSinceMark() const {
    std::vector<std::string> texts;
    for (const engine::LogLine& line : engine::HostLogBuffer::linesSince(_logMark)) texts.push_back(line.text);
    return texts;
}

int TourRunner::run(const TourScript& script, const std::string& scriptName) {
    // The names are gathered from the whole script beforehand, because a node may run its actions
    // during steps that come before its "wait done".
    for (const TourStep& step : script.steps())
        if (step.word && step.word->run == &TourActions::waitDone) _ranSinceMark[step.args[0]] = false;
    // Before the first action everything since the runner began counts (the start-up's log).
    _answered.clear();
    const WallClock::time_point tourStart = WallClock::now();
    const unsigned long long tourFrames = *_frames;
    size_t number = 0;
    for (const TourStep& step : script.steps()) {
        // Counts steps, not script lines, so it falls behind step.line where the script has
        // comments or blank lines.
        ++number;
        const WallClock::time_point start = WallClock::now();
        const unsigned long long frames = *_frames;
        Outcome outcome = runStep(step);
        // Closing the window fails even a step that passed, while a step that failed by itself
        // keeps its own reason.
        if (outcome.ok && _closed) outcome = {false, "the window open", "it was closed", ""};
        const double engineTaken = double(*_frames - frames) * kFrameSeconds;
        std::fprintf(_out, "%3zu  %-58s %-6s engine %6.2fs  wall %6.2fs%s\n", number, step.text.c_str(),
                     outcome.ok ? "ok" : "FAILED", engineTaken, secondsSince(start),
                     outcome.note.empty() ? "" : ("  " + outcome.note).c_str());
        // Flushed after each step, so the finished steps can be read while a long one runs.
        std::fflush(_out);
        if (!outcome.ok) {
            std::fprintf(_out, "tour failed at step %zu (%s:%d) %s: expected %s, found %s\n", number,
                         scriptName.c_str(), step.line, step.text.c_str(), outcome.expected.c_str(),
                         outcome.found.c_str());
            std::fflush(_out);
            return 1;
        }
    }
    std::fprintf(_out, "tour passed: %zu steps, engine %.2fs, wall %.2fs\n", number,
                 double(*_frames - tourFrames) * kFrameSeconds, secondsSince(tourStart));
    std::fflush(_out);
    return 0;
}

bool TourRunner::settle() {
    // The limit covers the whole call, including work that delivered answers start, whereas wait()
    // times each unbroken busy stretch by itself.
    const WallClock::time_point start = WallClock::now();
    for (;;) {
        deliver();
        if (!serverBusy()) {
            // A worker posts its report before it counts itself out: once none is counted, every
            // report is in the queue. Delivering them may start more work.
            deliver();
            if (!serverBusy()) return true;
        }
        if (secondsSince(start) > kServerWallSeconds) return false;
        if (_hooks.idle) _hooks.idle();
        // The short sleep leaves the processor to the workers being waited for.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TourRunner::Outcome TourRunner::runStep(const TourStep& step) {
    // A check and a picture see the module with every answer of the server delivered.
    if ((step.kind == TourStep::Kind::Check || step.kind == TourStep::Kind::Picture) && !settle())
        return {false, "the server's answers", "none for 60 s of real time", ""};
    if (!step.word || !step.word->run) return {false, "a step read from a script", "one made by hand", ""};
    // The function in a wait row only tells how things stand now and would be asked just once if
    // called here, so wait() repeats it. For the other kinds the function does the whole step.
    Outcome outcome = step.kind == TourStep::Kind::Wait ? wait(step) : (this->*step.word->run)(step);
    if (outcome.ok && _serverSilent) return {false, "the server's answers", "none for 60 s of real time", ""};
    return outcome;
}

TourRunner::Outcome TourRunner::host(const TourStep& step) {
    // Must come before the command, whose requests and log lines belong to this action.
    markAction();
    std::string error;
    if (!_hooks.hostCommand || !_hooks.hostCommand(step, error)) {
        // The error is empty when there is no hook at all, or when the hook refused without giving
        // a reason.
        return {false, "the host command to run", error.empty() ? "no host to run it" : error, ""};
    }
    // A scene asked for starts at the next frame: one is stepped, so the steps after a command
    // see its scene (and the answers to its first requests).
    stepFrame();
    return {};
}

TourRunner::Outcome TourRunner::tap(const TourStep& step) {
    engine::Node* node = nullptr;
    // The node's name is in step.what, so args holds at most the index. Without an index the first
    // node of that name must itself show; with one, hidden nodes are skipped. If the first of two
    // is hidden, "tap X" fails but "tap X 0" taps the second.
    if (step.args.empty()) {
        node = SceneProbe::find(step.what);
        if (!node) return {false, "a node named " + step.what, "none in the running scene", ""};
        if (!SceneProbe::showing(node)) return {false, step.what + " showing", "it is hidden", ""};
    } else {
        const size_t index = size_t(std::stoul(step.args[0]));
        std::vector<engine::Node*> shown = SceneProbe::findVisible(step.what);
        // Indexes count from 0: index 2 with two nodes showing reports "at least 3" expected and 2
        // found.
        if (index >= shown.size()) {
            return {false, "at least " + std::to_string(index + 1) + " nodes named " + step.what + " showing",
                    std::to_string(shown.size()), ""};
        }
        node = shown[index];
    }
    markAction();
    // Worked out before the touch, which may remove the node; after it only the point is used.
    const engine::Vec2 at = SceneProbe::centreOf(node);
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    // Both events go in without a frame between them, so the tap itself takes no engine time.
    events->injectTouch(engine::EventTouch::EventCode::BEGAN, at);
    events->injectTouch(engine::EventTouch::EventCode::ENDED, at);
    deliver();
    // Catches an action the touch has started, which might be over by the time the next frame is
    // sampled.
    sampleBusyNodes();
    char where[64];
    std::snprintf(where, sizeof where, "at (%.0f, %.0f)", at.x, at.y);
    return {true, "", "", where};
}

TourRunner::Outcome TourRunner::wait(const TourStep& step) {
    // The limit is counted in whole frames: 10 s gives 240. Anything below half a frame, such as
    // 0.01 s, rounds to 0, and the condition is then tested without stepping.
    const unsigned long long limit = (unsigned long long)std::llround(step.seconds / kFrameSeconds);
    const unsigned long long start = *_frames;
    WallClock::time_point busySince = WallClock::now();
    bool wasBusy = false;
    const Run condition = step.word->run;
    std::string found;
    for (;;) {
        deliver();
        if (holdsNow(condition, step, found)) return {};
        if (_closed) return {false, "the window open", "it was closed", ""};
        if (serverBusy()) {
            // The timer starts anew with each busy stretch, so several slow answers in a row may
            // together take longer than the limit as long as the module is idle between them.
            if (!wasBusy) busySince = WallClock::now();
            wasBusy = true;
            if (secondsSince(busySince) > kServerWallSeconds) {
                return {false, step.what + " " + (step.args.empty() ? "" : step.args[0]),
                        "the server gave no answer for 60 s of real time", ""};
            }
            if (_hooks.idle) _hooks.idle();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            // Goes back without stepping a frame, so time spent on the server is not taken from
            // the step's limit.
            continue;
        }
        wasBusy = false;
        // Reports posted by workers that counted themselves out meanwhile arrive before a frame.
        deliver();
        // Asked again because the delivery just before may have made it true. The same delivery
        // may have started new requests, hence the second look at serverBusy() before a frame is
        // spent.
        if (holdsNow(condition, step, found)) return {};
        if (serverBusy()) continue;
        // Tested after the condition, so the state left by the last allowed frame still counts:
        // with a limit of 240, the condition is looked at once more after frame 240.
        if (*_frames - start >= limit) break;
        stepFrame();
    }
    char limitText[32];
    std::snprintf(limitText, sizeof limitText, " within %gs", step.seconds);
    std::string expected = step.what;
    if (!step.args.empty()) {
        // The row's first argument kind decides on quotes, giving for example: text "Hi" within
        // 10s.
        const bool text = step.word->args[0] == TourArg::Text;
        expected += " " + (text ? inQuotes(step.args[0]) : step.args[0]);
    }
    return {false, expected + limitText, found, ""};
}

// Overwrites `found` at each look, so a wait that runs out reports the state at its last look.
bool TourRunner::holdsNow(Run condition, const TourStep& step, std::string& found) {
    Outcome now = (this->*condition)(step);
    found = now.found;
    return now.ok;
}

// find() gives the first node of the name even if hidden, while findVisible() looks at all of
// them, so a later node of the same name that shows is enough.
TourRunner::Outcome TourRunner::nodeShows(const std::string& name) {
    engine::Node* node = SceneProbe::find(name);
    const bool shows = node && !SceneProbe::findVisible(name).empty();
    return {shows, "", !node ? "no such node" : shows ? "it shows" : "it exists, hidden", ""};
}

// Takes over only the description from nodeShows(); a hidden node counts as existing.
TourRunner::Outcome TourRunner::waitExists(const TourStep& step) {
    Outcome now = nodeShows(step.args[0]);
    now.ok = SceneProbe::find(step.args[0]) != nullptr;
    return now;
}

TourRunner::Outcome TourRunner::waitVisible(const TourStep& step) { return nodeShows(step.args[0]); }

// The plain opposite of showing, so a node that is absent counts as hidden too.
TourRunner::Outcome TourRunner::waitHidden(const TourStep& step) {
    Outcome now = nodeShows(step.args[0]);
    now.ok = !now.ok;
    return now;
}

TourRunner::Outcome TourRunner::waitText(const TourStep& step) {
    return {SceneProbe::showsText(step.args[0]), "", "no node showing it", ""};
}

TourRunner::Outcome TourRunner::waitAnswered(const TourStep& step) {
    return {_answered.count(step.args[0]) > 0, "", joined(_answered), ""};
}

TourRunner::Outcome TourRunner::waitDone(const TourStep& step) {
    const std::string& name = step.args[0];
    engine::Node* node = SceneProbe::find(name);
    if (!node) return {false, "", "no such node", ""};
    const size_t running = node->getNumberOfRunningActions();
    // Having no action running is not enough: before the animation begins that is true as well,
    // and the wait would end too early. The node must also have been seen running one since the
    // last mark.
    return {running == 0 && _ranSinceMark[name], "",
            running > 0 ? std::to_string(running) + " action(s) still running"
                        : "it ran no action since the last host command or tap",
            ""};
}

// The path is taken below the engine's writable folder, and a directory of that name does not
// count.
TourRunner::Outcome TourRunner::waitFile(const TourStep& step) {
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + step.args[0];
    struct stat info {};
    return {::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode), "", "no file " + path, ""};
}

TourRunner::Outcome TourRunner::pause(const TourStep& step) {
    // 0.5 s gives 12 frames. Closing the window ends the loop early, and run() then fails the
    // step.
    const unsigned long long frames = (unsigned long long)std::llround(step.seconds / kFrameSeconds);
    for (unsigned long long i = 0; i < frames && !_closed; ++i) stepFrame();
    return {};
}

TourRunner::Outcome TourRunner::picture(const TourStep& step) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return {false, "a view to draw", "none", ""};
    // The picture shows this moment: one frame is drawn for it.
    stepFrame();
    // The error code keeps create_directories() from throwing, and a folder that already exists is
    // no error.
    std::error_code ec;
    std::filesystem::create_directories(_pictureFolder.empty() ? "." : _pictureFolder, ec);
    const std::string path = _pictureFolder + step.what;
    if (!view->getFrame().savePNG(path)) return {false, "a picture saved as " + path, "it cannot be written", ""};
    return {true, "", "", "-> " + path};
}

TourRunner::Outcome TourRunner::checkText(const TourStep& step) {
    const std::vector<std::string>& a = step.args;
    engine::Node* node = SceneProbe::find(a[0]);
    std::string text;
    if (!node) return {false, "a node named " + a[0], "none in the running scene", ""};
    if (!SceneProbe::textOf(node, text)) return {false, a[0] + " showing a text", "a node without text", ""};
    // The whole text must be equal, unlike "wait text", where a part is enough.
    if (text != a[1]) return {false, "text " + inQuotes(a[1]), inQuotes(text), ""};
    return {};
}

TourRunner::Outcome TourRunner::checkVisible(const TourStep& step) {
    const std::vector<std::string>& a = step.args;
    engine::Node* node = SceneProbe::find(a[0]);
    const bool want = a[1] == "yes";
    // Looks only at the first node of the name, while "wait visible" accepts any of them. An
    // absent node satisfies "no".
    const bool shows = node && SceneProbe::showing(node);
    if (shows == want) return {};
    return {false, a[0] + (want ? " showing" : " hidden or absent"),
            !node   ? "no such node"
            : shows ? "it shows"
                    : "it is hidden",
            ""};
}

TourRunner::Outcome TourRunner::checkRecord(const TourStep& step) {
    const std::vector<std::string>& a = step.args;
    // The casts give both branches one type. Any word but "dress" means the png store, which
    // relies on the parser letting through just these two.
    ResourceTable* store = a[0] == "dress" ? static_cast<ResourceTable*>(DataBase::GetInstance())
                                           : static_cast<ResourceTable*>(PngDataBase::GetInstance());
    // The column goes first here, although the script names the key first.
    const std::string value = store->selectDateBase(a[2], a[1]);
    if (value != a[3]) return {false, a[2] + " of record " + a[1] + " = " + inQuotes(a[3]), inQuotes(value), ""};
    return {};
}

TourRunner::Outcome TourRunner::checkWorn(const TourStep& step) {
    const std::vector<std::string>& a = step.args;
    // The cast of a null pointer is null, so a missing node and one of another class end in the
    // same failure.
    auto* avatar = dynamic_cast<BaseArmature*>(SceneProbe::find(a[0]));
    if (!avatar) return {false, "an avatar named " + a[0], "none in the running scene", ""};
    const auto& chosen = avatar->getSkinData();
    const auto& worn = avatar->getSkinPaths();
    auto c = chosen.find(a[1]);
    auto w = worn.find(a[1]);
    const std::string pid = c == chosen.end() ? "nothing" : c->second;
    const std::string folder = w == worn.end() ? "nothing" : w->second;
    // The leading slash makes the id match a whole folder name: "/12" fits a path ending in "/12"
    // or holding "/12/", but not "/312" or "/120".
    const std::string tail = "/" + a[2];
    const bool wearing =
        folder.size() >= tail.size() && (folder.compare(folder.size() - tail.size(), tail.size(), tail) == 0 ||
                                         folder.find(tail + "/") != std::string::npos);
    // The chosen id and the item folder in use must both agree, so a dress that is chosen but
    // whose folder is not in place fails the check.
    if (pid != a[2] || !wearing) {
        return {false, a[0] + " wearing dress " + a[2] + " as type " + a[1],
                "chosen " + pid + ", item folder " + folder, ""};
    }
    return {};
}

TourRunner::Outcome TourRunner::checkWallet(const TourStep& step) {
    const std::vector<std::string>& a = step.args;
    UserData* me = UserDataList::GetInstance()->getMyUserData();
    if (!me) return {false, "the own user's data", "none loaded yet", ""};
    const MKUserData wallet = me->getUserData();
    // Both sides are built in the same form, so one pair of strings serves the comparison and the
    // failure message.
    const std::string expected = "gold " + a[0] + " diamond " + a[1] + " lollipop " + a[2];
    const std::string found = "gold " + std::to_string(wallet.gold) + " diamond " + std::to_string(wallet.diamond) +
                              " lollipop " + std::to_string(wallet.lollipop);
    if (expected != found) return {false, expected, found, ""};
    return {};
}

TourRunner::Outcome TourRunner::checkOwned(const TourStep& step) {
    const std::vector<std::string>& a = step.args;
    UserData* me = UserDataList::GetInstance()->getMyUserData();
    if (!me) return {false, "the own user's data", "none loaded yet", ""};
    const bool want = a[1] == "yes";
    // std::stoi() cannot overflow here, since the parser holds an id to 0 to 2^31-1.
    if (me->isHadSkin(std::stoi(a[0])) != want)
        return {false, "dress " + a[0] + (want ? " owned" : " not owned"), want ? "not owned" : "owned", ""};
    return {};
}

TourRunner::Outcome TourRunner::checkLog(const TourStep& step) {
    const std::vector<std::string> lines = logSinceMark();
    // Each line is searched by itself, so a text that runs over two log lines is not found.
    for (const std::string& line : lines)
        if (line.find(step.args[0]) != std::string::npos) return {};
    return {false, "a log line with " + inQuotes(step.args[0]) + " since the last host command or tap",
            std::to_string(lines.size()) + " lines without it", ""};
}
