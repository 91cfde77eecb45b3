#pragma once

#include <string>

namespace content {

// What one run writes and how big it came out.
struct GenerateReport {
    size_t files = 0, bytes = 0;
    int dresses = 0;
    std::string error;  // "" when everything was written
};

// Writes the whole generated content under `root`:
//   root/app/     the application's packaged resources (a search-path root);
//   root/server/  the download server's content folder for moreka-devserver.
// `scale` 0 writes the standard catalogue; N > 0 a synthetic one of N dresses instead.
class ContentGenerator {
public:
    static GenerateReport generate(const std::string& root, int scale = 0);
    static void writeApplication(const std::string& appFolder, GenerateReport& report);
    static void writeServer(const std::string& serverFolder, int scale, GenerateReport& report);
};

}  // namespace content
