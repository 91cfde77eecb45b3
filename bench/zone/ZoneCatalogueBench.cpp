// The dress-up zone at 200, 2,000 and 20,000 dresses (the content generator's synthetic
// catalogues, eight types, a real moreka-devserver), headless at 720 by 1280 on one core. Each
// size runs in processes of its own, so no size inherits another's memory:
// - a timing run: a cold opening, whose picture requests at the server's request record are held
//   against the type buttons' pictures plus the pictures of three pages (goal: at most that);
//   then, warm, the idle frame and a page-turn frame against a plain cairo replay of the quads
//   that meet the frame (goal 1.15x); the opening, to the first page's pictures shown, against
//   the plain lower limit of the same dress-list work (goal 1.3x); the module's ingest of the two
//   dress-list replies against the same limit (goal 1.2x); and the frame that leaves the zone;
// - a session run: open the zone, turn 20 pages (back and forth where there are fewer), come
//   back to the first page; its peak resident size and the peak of the live texture bytes.
// The first process compares the sizes: the session's peak memory and textures at 20,000 against
// those at 200 (goal 1.5x), and leaving at 20,000 against leaving at 200 (goal 2x).
// The zone is driven only through what a user meets: its layout's nodes found by name, the page
// view's page turns, the pictures shown.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "bench/support/PlainDressIngest.h"
#include "bench/support/RatioBench.h"
#include "bench/support/SelfRun.h"
#include "bench/support/VisibleQuads.h"
#include "content/ContentGenerator.h"
#include "engine/app/Director.h"
#include "engine/base/FileUtils.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/EglContext.h"
#include "engine/render/GlesDevice.h"
#include "engine/render/GlesRenderer.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/common/MKSettings.h"
#include "src/data/ZoneData.h"
#include "src/net/MKHttpProtocl.h"
#include "src/popup/IconDress.h"
#include "src/popup/Indicator.h"
#include "src/resource/DataBase.h"
#include "src/resource/DataManager.h"
#include "src/zone/ZoneScene.h"
#include "tests/support/DevServer.h"
#include "tests/support/QuadReplay.h"
#include "tests/support/ServerSettings.h"
#include "tests/support/SingletonReset.h"
#include "tests/support/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kFrameGoal = 1.15, kOpenGoal = 1.3, kIngestGoal = 1.2;
constexpr double kMemoryGoal = 1.5, kLeaveGoal = 2.0;
constexpr int kWidth = 720, kHeight = 1280;
constexpr int kPageTurns = 20;
constexpr int kPagesAllowed = 3;
const engine::Color4B kClear(0, 0, 0, 255);
// The opening and the ingest wait by yielding: a sleep would charge each round trip.
constexpr bool kYieldOnly = true;

std::string generated() { return std::string(MOREKA_BINARY_DIR) + "/content/generated/"; }

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// ---- the zone as a user meets it -----------------------------------------------------------

template <typename T>
T* findNode(engine::Node* node, const std::string& name) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node); found && (name.empty() || node->getName() == name)) return found;
    for (engine::Node* child : node->getChildren())
        if (T* found = findNode<T>(child, name)) return found;
    return nullptr;
}

template <typename T>
void findAll(engine::Node* node, std::vector<T*>& out) {
    if (!node) return;
    if (auto* found = dynamic_cast<T*>(node)) out.push_back(found);
    for (engine::Node* child : node->getChildren()) findAll(child, out);
}

engine::Node* running() { return engine::Director::getInstance()->getRunningScene(); }
engine::PageView* pageView() { return findNode<engine::PageView>(running(), "PageDress"); }
engine::ListView* typeList() { return findNode<engine::ListView>(running(), "ListBtn"); }

// An icon shows its picture: the cached texture of its icon file is on its picture sprite.
bool pictureShown(IconDress* icon) {
    const std::string& file = icon->getDressData().iconFile;
    if (file.empty()) return true;
    engine::Sprite* sprite = icon->getIconSprite();
    engine::Texture2D* texture = engine::TextureCache::getInstance()->getTextureForKey(file);
    return sprite && texture && sprite->getTexture() == texture;
}

bool waitIndicatorShown() {
    auto* wait = findNode<Indicator>(running(), "");
    return wait && wait->isVisible();
}

// Every icon of the page shows its picture (false for a page without icons).
bool pageShown(engine::Layout* page) {
    std::vector<IconDress*> icons;
    findAll(page, icons);
    if (icons.empty()) return false;
    for (IconDress* icon : icons)
        if (!pictureShown(icon)) return false;
    return true;
}

// The busy indicator is gone and every icon of the first page shows its picture.
bool firstPageShown() {
    if (waitIndicatorShown()) return false;
    engine::PageView* pages = pageView();
    return pages && pages->getPageCount() > 0 && pageShown(pages->getPage(0));
}

// Waits until `shown`. When nothing is being fetched and the zone is not waiting for the server,
// what remains is work the zone does in a frame (a page built when it comes near): a frame is
// stepped, as the host's frame loop would.
int s_framesWhileWaiting = 0;

bool waitShown(const std::function<bool()>& shown) {
    return testsupport::waitUntil(
        [&] {
            if (shown()) return true;
            if (!waitIndicatorShown() && DataManager::activeWorkers() == 0) {
                testsupport::stepFrames(1);
                ++s_framesWhileWaiting;
            }
            return shown();
        },
        300, kYieldOnly);
}

bool settled() {
    int quiet = 0;
    return testsupport::waitUntil(
        [&] {
            quiet = DataManager::activeWorkers() == 0 ? quiet + 1 : 0;
            return quiet >= 3;
        },
        300);
}

// Where an opening's time goes: building the scene, its first frame (drawn while the replies are
// on their way, as a host's frame loop would), and the rest until the first page is shown (the
// data chain and the pages). Summed over the openings since the last reset.
struct OpeningParts {
    double scene = 0, firstFrame = 0, rest = 0;
    int openings = 0;
};
OpeningParts s_openingParts;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

bool openZone() {
    auto start = Clock::now();
    engine::Director::getInstance()->replaceScene(ZoneScene::createScene());
    s_openingParts.scene += secondsSince(start);
    start = Clock::now();
    testsupport::stepFrames(1);
    s_openingParts.firstFrame += secondsSince(start);
    start = Clock::now();
    const bool shown = waitShown(firstPageShown);
    s_openingParts.rest += secondsSince(start);
    ++s_openingParts.openings;
    return shown;
}

void leaveZone() {
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    testsupport::stepFrames(1);
}

// ---- the module ----------------------------------------------------------------------------

void freshModule(const std::string& writable) {
    testsupport::stepFrames(1);
    testsupport::resetSingletons();
    engine::FileUtils::getInstance()->setWritablePath(writable);
    engine::FileUtils::getInstance()->setSearchPaths({generated() + "app/", writable});
    MKItemData::MKItemDataManager::GetInstance()->loadModelBoneData("AnimatonData/bone.xml");
}

void pointAt(const testsupport::DevServer& server) {
    testsupport::useReferenceServer(server.baseUrl());
    // The whole list of 20,000 dresses is about 11 MB of JSON, over the default reply limit.
    MKSettings::current().maxJsonBytes = 64LL << 20;
    IDSSingleton<MKHttpProtocl>::ResetForTests();
}

// The module's part of the opening that the plain limit does too: both dress-list replies
// fetched, decoded, parsed, recorded and the whole list's file written; the batch committed.
bool moduleIngest() {
    bool done = false;
    ZoneData* data = ZoneData::GetInstance();
    data->updateAllDressData(
        [&] { data->updateDressPagsData(testsupport::kDevAccount.uid, 1, 1, [&] { done = true; }); });
    const bool arrived = testsupport::waitUntil([&] { return done; }, 300, kYieldOnly);
    DataBase::GetInstance()->commitPendingWrites();
    return arrived;
}

// ---- one size's timing run -------------------------------------------------------------------

std::string caseName(const char* what, int dresses) {
    return std::string("zone_") + what + "_" + std::to_string(dresses);
}

// The cold opening's requests; answers the dress-list targets, for the plain limit to fetch.
std::vector<std::string> openingRequests(testsupport::DevServer& server, int dresses) {
    std::vector<std::string> lists;
    int pictures = 0, packages = 0, api = 0;
    for (const testsupport::DevServerRequest& r : server.requests()) {
        const std::string& p = r.path;
        if (p.size() > 4 && p.compare(p.size() - 4, 4, ".png") == 0) {
            ++pictures;
        } else if (p.size() > 4 && p.compare(p.size() - 4, 4, ".zip") == 0) {
            ++packages;
        } else {
            ++api;
            if (p.find("/mkShow/getlist") == 0) lists.push_back(server.baseUrl() + r.target);
        }
    }
    // The allowance: both pictures of every type button, and the pictures (icon, sale badge) of
    // the dresses of the shown type's first three pages.
    engine::ListView* types = typeList();
    const int buttons = types ? int(types->getItems().size()) : 0;
    int pagePictures = 0;
    std::vector<IconDress*> first;
    if (engine::PageView* pages = pageView()) findAll(pages->getPage(0), first);
    if (!first.empty()) {
        const std::map<int, std::vector<int>> typePages =
            ZoneData::GetInstance()->getOneTypePageData(first.front()->getDressData().fid);
        for (const auto& [page, pids] : typePages) {
            if (page >= kPagesAllowed) break;
            for (int pid : pids) pagePictures += ZoneData::GetInstance()->getDressData(pid).saleIcon.empty() ? 1 : 2;
        }
    }
    const int allowed = 2 * buttons + pagePictures;
    const std::string name = caseName("open_requests", dresses);
    const double ratio = allowed > 0 ? double(pictures) / allowed : 0;
    benchsupport::reportFigure(name, 1.0, ratio, ratio, ratio, pictures, allowed, "requests");
    char text[240];
    std::snprintf(text, sizeof text,
                  "cold opening: %d picture requests for an allowance of %d (%d type buttons, %d pictures of three "
                  "pages); %d package and %d API requests besides",
                  pictures, allowed, buttons, pagePictures, packages, api);
    benchsupport::note(name, text);
    return lists;
}

// One frame of the zone against a plain replay of what met the frame.
void frameCase(const std::string& name, const std::function<void()>& prepare) {
    if (!benchsupport::isSelected(name)) return;
    if (prepare) prepare();
    engine::Image frame(kWidth, kHeight), replay(kWidth, kHeight);
    const benchsupport::VisibleQuads visible = benchsupport::recordVisibleQuads(frame, kClear);
    testsupport::replayQuads(replay, kClear, visible.quads, testsupport::ReplayLevels::SameLevels);
    const testsupport::PictureDifference diff = testsupport::comparePictures(frame, replay, 2);
    auto replayVisible = [&] {
        testsupport::replayQuads(replay, kClear, visible.quads, testsupport::ReplayLevels::SameLevels);
        benchsupport::keep(replay.data());
    };
    benchsupport::RatioOptions options;
    options.rounds = 20;
    options.fixedRepeats = 6;
    const benchsupport::RatioResult r = benchsupport::compare(
        name, kFrameGoal, [] { testsupport::stepFrames(1); }, replayVisible, options, prepare);
    char text[240];
    std::snprintf(text, sizeof text,
                  "frame %.2f ms, replay %.2f ms; %zu quads drawn, %zu meet the frame (%zu cut to a clip); the "
                  "replay's picture differs in %zu pixels (largest %d)",
                  r.projectSeconds * 1e3, r.referenceSeconds * 1e3, visible.recorded, visible.quads.size(), visible.cut,
                  diff.beyond, diff.largest);
    benchsupport::note(name, text);
}

// The idle frame drawn through GLES 2 (read back) against cairo drawing it, same rounds, with
// what a warm frame asks of GL. Informative only: Mesa's software GL on the CPU is not a device.
void glesFrameCase(const std::string& name) {
    if (!benchsupport::isSelected(name)) return;
    std::string why;
    std::unique_ptr<engine::EglContext> context = engine::EglContext::createHeadless(&why);
    std::unique_ptr<engine::GlesDevice> device = context ? engine::GlesDevice::create(&why) : nullptr;
    if (!device) return benchsupport::note(name, "no headless GLES 2 context: " + why);
    engine::Image frame(kWidth, kHeight);
    auto draw = [&](engine::Renderer& renderer) {
        renderer.clear(kClear);
        running()->visit(renderer, engine::AffineTransform::IDENTITY);
    };
    auto drawGles = [&] {
        engine::GlesRenderer renderer(*device, frame, 1, 1, kHeight);
        draw(renderer);
    };
    auto drawCairo = [&] {
        engine::CairoRenderer renderer(frame, 1, 1, kHeight);
        draw(renderer);
        benchsupport::keep(frame.data());
    };
    drawGles();  // warm: every texture of the frame uploaded
    device->counters() = engine::GlesCounters();
    drawGles();
    const engine::GlesCounters warm = device->counters();
    benchsupport::RatioOptions options;
    options.rounds = 20;
    options.fixedRepeats = 6;
    const benchsupport::RatioResult r = benchsupport::compare(name, 1e9, drawGles, drawCairo, options, nullptr);
    char text[240];
    std::snprintf(text, sizeof text,
                  "GLES (Mesa, read back) %.2f ms, cairo %.2f ms; a warm frame: %zu GL calls, %zu draw calls, %zu "
                  "texture uploads",
                  r.projectSeconds * 1e3, r.referenceSeconds * 1e3, warm.glCalls, warm.drawCalls, warm.textureUploads);
    benchsupport::note(name, text);
}

void frames(int dresses) {
    testsupport::stepFrames(24);
    frameCase(caseName("idle_frame", dresses), nullptr);
    glesFrameCase(caseName("idle_frame_gles_vs_cairo_informative", dresses));
    engine::PageView* pages = pageView();
    if (!pages || pages->getPageCount() < 2) return;
    // Mid-turn: the turn is started again whenever it has come to rest.
    frameCase(caseName("page_turn_frame", dresses), [pages] {
        if (pages->isScrolling()) return;
        pages->scrollToPage(pages->getCurrentPageIndex() == 0 ? 1 : 0);
        testsupport::stepFrames(2);
    });
    while (pages->isScrolling()) testsupport::stepFrames(1);
}

void openingAndIngest(int dresses, const std::vector<std::string>& lists, const std::string& scratch) {
    benchsupport::PlainDressIngest plain(scratch, MKSettings::current().downloadPrefix());
    if (!plain.ready() || !plain.run(lists)) {
        std::fprintf(stderr, "the plain limit could not take in the dress lists\n");
        return;
    }
    benchsupport::RatioOptions options;
    options.rounds = dresses >= 20000 ? 5 : 9;
    // A few milliseconds at 200 dresses: several calls a sample keep one slow call from
    // deciding a round.
    options.fixedRepeats = std::max(1, 4000 / std::max(dresses, 1));
    auto limit = [&] { plain.run(lists); };
    auto fresh = [] {
        leaveZone();
        settled();
    };
    int openings = 0;
    s_framesWhileWaiting = 0;
    s_openingParts = OpeningParts();
    const benchsupport::RatioResult open = benchsupport::compare(
        caseName("open", dresses), kOpenGoal,
        [&] {
            openZone();
            ++openings;
        },
        limit, options, fresh);
    const double framesPerOpening = openings ? double(s_framesWhileWaiting) / openings : 0;
    const OpeningParts parts = s_openingParts;
    const benchsupport::RatioResult ingest = benchsupport::compare(
        caseName("ingest", dresses), kIngestGoal, [] { moduleIngest(); }, limit, options, fresh);
    char text[240];
    std::snprintf(text, sizeof text,
                  "open %.1f ms (%.1f frames stepped after the data, besides the first), module ingest %.1f ms, "
                  "plain limit %.1f ms (%zu dresses upserted)",
                  open.projectSeconds * 1e3, framesPerOpening, ingest.projectSeconds * 1e3,
                  ingest.referenceSeconds * 1e3, plain.dresses());
    benchsupport::note(caseName("open", dresses), text);
    if (parts.openings == 0) return;
    const double n = parts.openings, limitMs = open.referenceSeconds * 1e3;
    const double sceneMs = parts.scene * 1e3 / n, frameMs = parts.firstFrame * 1e3 / n, restMs = parts.rest * 1e3 / n;
    std::snprintf(text, sizeof text,
                  "an opening's parts: the scene built %.2f ms, its first frame %.2f ms, the data chain and the "
                  "pages %.2f ms; the scene and its frame alone are %.2fx the plain limit, the rest %.2fx",
                  sceneMs, frameMs, restMs, (sceneMs + frameMs) / limitMs, restMs / limitMs);
    benchsupport::note(caseName("open_parts", dresses), text);
}

// Whether a figure compared between sizes, "<prefix>_<size>_vs_200", is selected for a size.
bool wantedBetweenSizes(const std::string& prefix) {
    for (const char* size : {"2000", "20000"})
        if (benchsupport::isSelected(prefix + "_" + size + "_vs_200")) return true;
    if (const char* only = std::getenv("MOREKA_BENCH_ZONE_DRESSES"))
        return benchsupport::isSelected(prefix + "_" + only + "_vs_200");
    return false;
}

// The frame that frees the zone, after a warm opening; its quartiles over the rounds.
void leaving(int dresses) {
    if (!wantedBetweenSizes("zone_leave_frame")) return;
    std::vector<double> ms;
    const int rounds = dresses >= 20000 ? 5 : 9;
    for (int i = 0; i < rounds; ++i) {
        leaveZone();
        settled();
        if (!openZone() || !settled()) return;
        testsupport::stepFrames(24);
        engine::Director::getInstance()->replaceScene(engine::Scene::create());
        const auto start = Clock::now();
        testsupport::stepFrames(1);
        ms.push_back(msSince(start));
    }
    std::sort(ms.begin(), ms.end());
    const size_t n = ms.size();
    std::printf("SIZE %d leave_us_q1=%.1f leave_us=%.1f leave_us_q3=%.1f\n", dresses, ms[n / 4] * 1e3, ms[n / 2] * 1e3,
                ms[(3 * n) / 4] * 1e3);
    std::fflush(stdout);
}

int timingRun(int dresses, const std::string& content, const std::string& writable) {
    testsupport::TempDir state, scratch;
    testsupport::DevServer server(content, state.path());
    if (!server.running()) return 1;
    freshModule(writable);
    pointAt(server);
    server.clearRequests();
    if (!openZone() || !settled()) {
        std::fprintf(stderr, "the zone did not open with %d dresses\n", dresses);
        return 1;
    }
    const std::vector<std::string> lists = openingRequests(server, dresses);
    frames(dresses);
    openingAndIngest(dresses, lists, scratch.path());
    leaving(dresses);
    leaveZone();
    return 0;
}

// ---- one size's session run ------------------------------------------------------------------

struct Session {
    size_t peakTextureBytes = 0;
    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            testsupport::stepFrames(1);
            peakTextureBytes = std::max(peakTextureBytes, engine::TextureCache::getInstance()->getLiveTextureBytes());
        }
    }
    // One page turn and what it brings: the turn's frames, the page's pictures shown (fetched
    // or read), a few frames at rest.
    void turnTo(engine::PageView* pages, int page) {
        pages->scrollToPage(page);
        for (int i = 0; i < 48 && pages->isScrolling(); ++i) step(1);
        waitShown([&] { return pageShown(pages->getPage(pages->getCurrentPageIndex())); });
        settled();
        step(3);
    }
};

int sessionRun(int dresses, const std::string& content, const std::string& writable) {
    if (!wantedBetweenSizes("zone_session_peak_rss") && !wantedBetweenSizes("zone_session_live_textures")) return 0;
    testsupport::TempDir state;
    testsupport::DevServer server(content, state.path());
    if (!server.running()) return 1;
    freshModule(writable);
    pointAt(server);
    if (!openZone() || !settled()) return 1;
    Session session;
    session.step(24);
    engine::PageView* pages = pageView();
    if (!pages) return 1;
    const int last = int(pages->getPageCount()) - 1;
    int page = 0, direction = 1;
    for (int turn = 0; turn < kPageTurns && last > 0; ++turn) {
        if (page + direction < 0 || page + direction > last) direction = -direction;
        page += direction;
        session.turnTo(pages, page);
    }
    while (page > 0) session.turnTo(pages, --page);
    session.step(24);
    const size_t endBytes = engine::TextureCache::getInstance()->getLiveTextureBytes();
    std::printf("SIZE %d peak_rss_kib=%ld texture_peak_bytes=%zu texture_end_bytes=%zu pages=%d\n", dresses,
                benchsupport::peakResidentKib(), session.peakTextureBytes, endBytes, last + 1);
    std::fflush(stdout);
    leaveZone();
    return 0;
}

// ---- the sizes compared ----------------------------------------------------------------------

using Figures = std::map<std::string, double>;

// The "SIZE <dresses> key=value ..." lines of a run.
void readFigures(const std::vector<std::string>& lines, std::map<int, Figures>& out) {
    for (const std::string& line : lines) {
        if (line.compare(0, 5, "SIZE ") != 0) continue;
        const int dresses = std::atoi(line.c_str() + 5);
        size_t at = line.find(' ', 5);
        while (at != std::string::npos) {
            const size_t next = line.find(' ', at + 1);
            const std::string pair = line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
            const size_t eq = pair.find('=');
            if (eq != std::string::npos) out[dresses][pair.substr(0, eq)] = std::atof(pair.c_str() + eq + 1);
            at = next;
        }
    }
}

void compareSizes(std::map<int, Figures>& f, int small, int large) {
    if (!f.count(small) || !f.count(large)) return;
    Figures &a = f[small], &b = f[large];
    const std::string suffix = "_" + std::to_string(large) + "_vs_" + std::to_string(small);
    auto figure = [&](const std::string& name, double goal, const char* key, double scale, const char* unit) {
        if (!a.count(key) || !b.count(key) || a[key] <= 0) return;
        const double ratio = b[key] / a[key];
        benchsupport::reportFigure(name + suffix, goal, ratio, ratio, ratio, b[key] * scale, a[key] * scale, unit);
    };
    figure("zone_session_peak_rss", kMemoryGoal, "peak_rss_kib", 1.0 / 1024, "MiB");
    figure("zone_session_live_textures", kMemoryGoal, "texture_peak_bytes", 1.0 / (1 << 20), "MiB");
    if (a.count("leave_us") && b.count("leave_us") && a["leave_us"] > 0) {
        // Quartiles: the large size's low quartile over the small one's high one, and back.
        const double ratio = b["leave_us"] / a["leave_us"];
        benchsupport::reportFigure(
            "zone_leave_frame" + suffix, kLeaveGoal, ratio, b["leave_us_q1"] / std::max(a["leave_us_q3"], 1e-9),
            b["leave_us_q3"] / std::max(a["leave_us_q1"], 1e-9), b["leave_us"], a["leave_us"], "us");
    }
    char text[240];
    std::snprintf(text, sizeof text,
                  "session peak RSS %.1f / %.1f MiB, live textures at their peak %.1f / %.1f MiB, after it %.1f / %.1f "
                  "MiB (%d dresses / %d)",
                  b["peak_rss_kib"] / 1024, a["peak_rss_kib"] / 1024, b["texture_peak_bytes"] / (1 << 20),
                  a["texture_peak_bytes"] / (1 << 20), b["texture_end_bytes"] / (1 << 20),
                  a["texture_end_bytes"] / (1 << 20), large, small);
    benchsupport::note("zone_session" + suffix, text);
}

int runSizes() {
    std::vector<int> sizes{200, 2000, 20000};
    if (const char* only = std::getenv("MOREKA_BENCH_ZONE_DRESSES")) sizes = {std::max(1, std::atoi(only))};
    std::map<int, Figures> figures;
    int status = 0;
    for (int dresses : sizes) {
        testsupport::TempDir content, writable;
        content::GenerateReport report;
        content::ContentGenerator::writeServer(content.path(), dresses, report);
        if (!report.error.empty()) {
            std::fprintf(stderr, "content: %s\n", report.error.c_str());
            return 1;
        }
        const std::string n = std::to_string(dresses);
        for (const char* phase : {"timing", "session"}) {
            const benchsupport::SelfRunOutput run = benchsupport::runSelf(
                {"--phase", phase, "--dresses", n, "--content", content.path(), "--writable", writable.path()});
            if (run.status != 0) {
                std::printf("!! the %s run at %d dresses ended with %d\n", phase, dresses, run.status);
                status = 1;
            }
            readFigures(run.lines, figures);
        }
    }
    for (int dresses : sizes)
        if (dresses != 200) compareSizes(figures, 200, dresses);
    return status;
}

std::string argument(int argc, char** argv, const std::string& name) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == name) return argv[i + 1];
    return std::string();
}

}  // namespace

int main(int argc, char** argv) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string phase = argument(argc, argv, "--phase");
    if (phase.empty()) return runSizes();

    // The module's log lines are made as always but not printed: thousands of them a size.
    engine::setLogSink([](const engine::LogLine&) {});
    engine::Director* director = engine::Director::getInstance();
    testsupport::setUpHeadlessEngine(testsupport::kDesignWidth, testsupport::kDesignHeight);
    director->runWithScene(engine::Scene::create());
    testsupport::stepFrames(1);
    const int dresses = std::atoi(argument(argc, argv, "--dresses").c_str());
    const std::string content = argument(argc, argv, "--content"), writable = argument(argc, argv, "--writable");
    const int status =
        phase == "timing" ? timingRun(dresses, content, writable) : sessionRun(dresses, content, writable);
    director->end();
    testsupport::stepFrames(1);
    return status;
}
