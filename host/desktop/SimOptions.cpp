/*
 * Turns the command line into a SimOptions through one table of flags. parse() cuts each argument
 * into a name and perhaps a value, finds the row of that name and lets the row's apply function
 * check the value and store it. A refusal comes back as a message, which becomes parse()'s error.
 * Combinations are judged after the last argument, so the order of the flags does not matter for
 * them.
 */
#include "host/desktop/SimOptions.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>

namespace {

// A flag: `value` names what follows it (null: a switch); `apply` sets it, answering why the
// value is refused or "".
struct Flag {
    const char* name;
    const char* value;
    const char* help;
    std::function<std::string(SimOptions&, const std::string& value)> apply;
};

// Takes plain decimal digits: the test of the first character refuses signs and the leading blanks
// strtol would skip. `value` is written only on success, so a refused flag leaves the old setting.
bool readInt(const std::string& text, long low, long high, int& value) {
    if (text.empty() || text.size() > 10 || text[0] < '0' || text[0] > '9') return false;
    char* end = nullptr;
    // Ten digits can still exceed a 32-bit long. strtol reports that through errno, which it does
    // not clear on success, so it is zeroed first.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno || *end || v < low || v > high) return false;
    value = int(v);
    return true;
}

// Splits at the first "x": "640x480" gives 640 and 480, while "1x2x3" fails because "2x3" is no
// number. Both halves go into locals first, so a bad height cannot leave a new width behind.
bool readSize(const std::string& text, int& width, int& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    int w = 0, h = 0;
    if (!readInt(text.substr(0, x), 1, 8192, w) || !readInt(text.substr(x + 1), 1, 8192, h)) return false;
    width = w;
    height = h;
    return true;
}

bool readZoom(const std::string& text, float& zoom) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float z = std::strtof(text.c_str(), &end);
    // Written as a negated range so that "nan", which strtof accepts, is refused too: every
    // comparison with it is false.
    if (*end || !(z > 0 && z <= 8)) return false;
    zoom = z;
    return true;
}

// Sets a text field to the value.
std::function<std::string(SimOptions&, const std::string&)> text(std::string SimOptions::*field) {
    return [field](SimOptions& o, const std::string& v) {
        o.*field = v;
        return std::string();
    };
}

// Sets a switch.
std::function<std::string(SimOptions&, const std::string&)> on(bool SimOptions::*field) {
    return [field](SimOptions& o, const std::string&) {
        o.*field = true;
        return std::string();
    };
}

// Built on the first call and kept until the program ends, so the pointers findFlag() returns stay
// valid.
const std::vector<Flag>& flags() {
    static const std::vector<Flag> kFlags = {
        {"--help", nullptr, "this text", on(&SimOptions::help)},
        {"-h", nullptr, "the same", on(&SimOptions::help)},
        {"--headless", nullptr, "no window: steps frames of 1/24 s (--frames, default 1)", on(&SimOptions::headless)},
        {"--window", nullptr, "a window or nothing: exits 2 when none can be shown", on(&SimOptions::window)},
        {"--frames", "N", "stops after N frames (default: when the window closes)",
         [](SimOptions& o, const std::string& v) {
             return readInt(v, 1, 100000000, o.frames) ? "" : "--frames must be a number from 1 to 100000000";
         }},
        {"--save", "FILE", "saves the last frame as a PNG picture", text(&SimOptions::save)},
        {"--size", "WxH", "the frame's size in pixels (default 720x1280)",
         [](SimOptions& o, const std::string& v) {
             return readSize(v, o.width, o.height) ? "" : "--size wants WxH (each 1 to 8192)";
         }},
        {"--zoom", "Z", "the window's scale of the frame (default 0.7)",
         [](SimOptions& o, const std::string& v) {
             return readZoom(v, o.zoom) ? "" : "--zoom must be a number above 0 and at most 8";
         }},
        {"--script", "FILE", "runs a tour (one step a line) and exits with its status", text(&SimOptions::script)},
        {"--out", "DIR", "where the tour's pictures go (default out/)", text(&SimOptions::pictureFolder)},
        {"--log", "FILE", "where the module's log goes during a tour (default stderr)", text(&SimOptions::logFile)},
        {"--resources", "DIR", "the packaged resources (default: the build's generated content)",
         text(&SimOptions::resources)},
        {"--renderer", "R", "draws with cairo (default) or gles: GLES 2 (MOREKA_RENDERER too)",
         text(&SimOptions::renderer)},
        {"--engine-demo", nullptr, "the engine's drawing demo instead of the module", on(&SimOptions::engineDemo)},
    };
    return kFlags;
}

const Flag* findFlag(const std::string& name) {
    for (const Flag& f : flags())
        if (name == f.name) return &f;
    return nullptr;
}

// Why the flags given exclude each other, or "".
std::string conflicts(const SimOptions& o) {
    if (o.engineDemo && !o.script.empty()) return "--engine-demo and --script exclude each other";
    if (o.window && o.headless) return "--window and --headless exclude each other";
    return "";
}

}  // namespace

bool SimOptions::parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Only arguments starting with "--" are split, at their first "=": "--save=a=b.png" gives
        // the name "--save" and the value "a=b.png". Otherwise npos makes substr() take the whole
        // argument as the name.
        const size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = arg.substr(0, equals);
        const Flag* flag = findFlag(name);
        if (!flag) {
            error = "unknown argument " + arg;
            return false;
        }
        std::string value;
        if (!flag->value) {
            if (equals != std::string::npos) return (error = name + " takes no value"), false;
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // Advancing i here keeps the loop from reading the value again as a flag.
            value = args[++i];
        }
        // Catches both a flag at the end of the line and an empty value as in "--save=".
        if (flag->value && value.empty()) return (error = name + " needs a value"), false;
        error = flag->apply(*this, value);
        if (!error.empty()) return false;
    }
    error = conflicts(*this);
    return error.empty();
}

std::string SimOptions::usage() {
    std::string text =
        "usage: moreka-sim [flags] [settings flags]\n"
        "  runs the module: the idle scene first, then what the host commands ask for (keys in a\n"
        "  window, the steps of a tour with --script). Without a display it runs headless.\n";
    for (const Flag& f : flags()) {
        std::string left = std::string("  ") + f.name + (f.value ? std::string(" ") + f.value : "");
        // Pads to 20 columns so the help texts line up, with at least one space after a longer
        // entry: "  --frames N" has 12 characters and gets 8 spaces.
        left.resize(std::max<size_t>(left.size() + 1, 20), ' ');
        text += left + f.help + "\n";
    }
    return text +
           "  window keys: Z zone show of another user, S dress-up zone, C chat, P play a chat animation\n"
           "               (Shift+P on the second avatar), D base-action download, X exit the scene, Esc close\n"
           "  settings: [--api-url URL] [--download-url URL] [--openid ID] [--cert CERT] [--driverid UUID]\n"
           "            [--uid N] [--writable-path DIR] [--host-class PATH] [--max-json-bytes N]\n"
           "            [--max-download-bytes N] [--max-entry-bytes N] [--download-workers N]\n"
           "            (or the MOREKA_* variables)\n";
}
