#include "host/desktop/SimOptions.h"

#include <cstdio>
#include <cstdlib>

namespace {

bool readPositive(const char* text, int& value) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end || v <= 0 || v > 100000000) return false;
    value = int(v);
    return true;
}

}  // namespace

bool SimOptions::parse(const std::vector<std::string>& args, std::string& error) {
    const size_t argc = args.size();
    for (size_t i = 0; i < argc; ++i) {
        const std::string a = args[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return nullptr;
            }
            return args[++i].c_str();
        };
        const char* v = nullptr;
        if (a == "--help" || a == "-h") {
            help = true;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--engine-demo") {
            engineDemo = true;
        } else if (a == "--frames") {
            if (!(v = value())) return false;
            if (!readPositive(v, frames)) return (error = "--frames must be a positive number"), false;
        } else if (a == "--save") {
            if (!(v = value())) return false;
            save = v;
        } else if (a == "--size") {
            if (!(v = value())) return false;
            if (std::sscanf(v, "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 || width > 8192 ||
                height > 8192)
                return (error = "--size wants WxH (each 1 to 8192)"), false;
        } else if (a == "--zoom") {
            if (!(v = value())) return false;
            zoom = float(std::atof(v));
            if (!(zoom > 0 && zoom <= 8)) return (error = "--zoom must be above 0 and at most 8"), false;
        } else if (a == "--script") {
            if (!(v = value())) return false;
            script = v;
        } else if (a == "--out") {
            if (!(v = value())) return false;
            pictureFolder = v;
        } else if (a == "--log") {
            if (!(v = value())) return false;
            logFile = v;
        } else if (a == "--resources") {
            if (!(v = value())) return false;
            resources = v;
        } else if (a == "--renderer") {
            if (!(v = value())) return false;
            renderer = v;
        } else {
            error = "unknown argument " + a;
            return false;
        }
    }
    if (engineDemo && !script.empty()) return (error = "--engine-demo and --script exclude each other"), false;
    return true;
}

std::string SimOptions::usage() {
    return "usage: moreka-sim [--headless] [--script FILE [--out DIR] [--log FILE]] [--frames N] [--save out.png]\n"
           "                  [--size WxH] [--zoom Z] [--resources DIR] [--renderer cairo|gles] [--engine-demo]\n"
           "                  [--help] [settings flags]\n"
           "  runs the module: the idle scene first, then what the host commands ask for.\n"
           "  --headless      no window: steps frames of 1/24 s (N, default 1) and saves the last with --save\n"
           "  --script FILE   runs a tour (one step a line) and exits with its status; pictures go to --out\n"
           "                  (default out/), the module's log to --log (default stderr)\n"
           "  --resources DIR the packaged resources (default: the build's generated content)\n"
           "  --renderer R    draws with cairo (default) or GLES 2 (headless EGL; MOREKA_RENDERER too)\n"
           "  --engine-demo   the engine's drawing demo instead of the module\n"
           "  window keys: Z zone show of another user, S dress-up zone, C chat, P play a chat animation\n"
           "               (Shift+P on the second avatar), D base-action download, X exit the scene\n"
           "  settings: [--api-url URL] [--download-url URL] [--openid ID] [--cert CERT] [--driverid UUID]\n"
           "            [--uid N] [--writable-path DIR] [--host-class PATH] [--max-json-bytes N]\n"
           "            [--max-download-bytes N] [--max-entry-bytes N] (or the MOREKA_* variables)\n";
}
