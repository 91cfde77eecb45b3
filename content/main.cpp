// moreka-content: generates the application's packaged resources and the download server's
// content, checks content, and draws preview pictures of it with the engine.
//   moreka-content generate OUTDIR [--scale N]
//   moreka-content check PATH [--bones BONE_XML]
//   moreka-content preview CONTENTDIR OUTDIR
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "content/ContentChecker.h"
#include "content/ContentGenerator.h"
#include "content/PreviewMaker.h"

namespace {

// Returns 2, which sets wrong usage apart from 1, the code for a run that failed or found
// problems.
int usage() {
    std::fprintf(stderr,
                 "usage: moreka-content generate OUTDIR [--scale N]\n"
                 "       moreka-content check PATH [--bones BONE_XML]\n"
                 "       moreka-content preview CONTENTDIR OUTDIR\n"
                 "  generate  writes OUTDIR/app (the application's resources) and OUTDIR/server\n"
                 "            (moreka-devserver's content folder); --scale N: a synthetic catalogue of N dresses\n"
                 "  check     checks generated content, an app or server folder, or one dress package (.zip);\n"
                 "            prints one line per problem and exits 1 when there is one\n"
                 "  preview   draws PNG pictures of the avatars, item atlases and layouts into OUTDIR\n");
    return 2;
}

// The engine's file search takes a relative path as relative to its search paths, not to the
// working folder: every path of the command line is made absolute first.
std::string absolute(const char* path) {
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(path, ec);
    // Falls back to the path as given when the call fails. Normalising works on the text alone, so
    // the path need not exist: in /work, out/../app becomes /work/app.
    return ec ? std::string(path) : full.lexically_normal().string();
}

// The output folder is argument 2 and options start at 3. Without --scale the value stays 0, which
// the option itself cannot pass.
int generate(int argc, char** argv) {
    if (argc < 3) return usage();
    int scale = 0;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        // The second test makes sure a value follows, so a trailing --scale ends in the usage
        // text.
        if (arg == "--scale" && i + 1 < argc) {
            // atoi gives 0 for text that does not start with a number, so the test below rejects
            // it along with zero and negative values; 12abc passes as 12.
            scale = std::atoi(argv[++i]);
            if (scale <= 0) return usage();
        } else {
            return usage();
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const content::GenerateReport report = content::ContentGenerator::generate(absolute(argv[2]), scale);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The error text alone decides between failure and success; the counts are printed only when
    // it is empty.
    if (!report.error.empty()) {
        std::fprintf(stderr, "moreka-content: %s\n", report.error.c_str());
        return 1;
    }
    std::printf("moreka-content: %zu files, %.1f MB, %d dresses in %.2f s\n", report.files, report.bytes / 1048576.0,
                report.dresses, seconds);
    return 0;
}

// Returns 0 for no problems, 1 for at least one and 2 for wrong arguments. The bones path stays
// empty when the option is absent.
int check(int argc, char** argv) {
    if (argc < 3) return usage();
    std::string bones;
    for (int i = 3; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--bones" && i + 1 < argc)
            bones = absolute(argv[++i]);
        else
            return usage();
    }
    const std::vector<std::string> problems = content::ContentChecker::check(absolute(argv[2]), bones);
    // Problem lines go to stdout and the count to stderr, so the list can be piped or saved on its
    // own.
    for (const std::string& line : problems) std::printf("%s\n", line.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "moreka-content: %zu problem(s)\n", problems.size());
        return 1;
    }
    std::printf("moreka-content: %s: no problems\n", argv[2]);
    return 0;
}

// Takes no options, hence the exact count of 4: program, mode and two folders.
int preview(int argc, char** argv) {
    if (argc != 4) return usage();
    std::string error;
    const int pictures = content::PreviewMaker::draw(absolute(argv[2]), absolute(argv[3]), error);
    if (!error.empty()) {
        std::fprintf(stderr, "moreka-content: %s\n", error.c_str());
        return 1;
    }
    std::printf("moreka-content: %d pictures in %s\n", pictures, argv[3]);
    return 0;
}

}  // namespace

// The mode word picks the function, which gets the full argument list, so its own arguments start
// at index 2. Its return value becomes the exit code.
int main(int argc, char** argv) {
    if (argc < 2) return usage();
    const std::string mode = argv[1];
    if (mode == "generate") return generate(argc, argv);
    if (mode == "check") return check(argc, argv);
    if (mode == "preview") return preview(argc, argv);
    return usage();
}
