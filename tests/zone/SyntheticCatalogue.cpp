/*
 * Generates a content folder with the wanted number of dresses, lets an optional callback change
 * it, and then starts a server on it with a separate state folder. A step that fails before the
 * server is made stores its error and leaves the server pointer null, so the catalogue is not
 * ready.
 */
#include "tests/zone/SyntheticCatalogue.h"

#include <gtest/gtest.h>

#include "content/ContentGenerator.h"
#include "src/common/MKSettings.h"
#include "src/net/MKHttpProtocl.h"

SyntheticCatalogue::SyntheticCatalogue(int dresses, const std::function<bool(const std::string& content)>& edit) {
    content::GenerateReport report;
    content::ContentGenerator::writeServer(_content.path(), dresses, report);
    if (!report.error.empty()) {
        _error = "content: " + report.error;
        return;
    }
    if (edit && !edit(_content.path())) {
        _error = "the content could not be edited";
        return;
    }
    _server = std::make_unique<testsupport::DevServer>(_content.path(), _state.path());
}

std::string SyntheticCatalogue::error() const {
    // An error from construction comes first, since no server exists then to ask.
    if (!_error.empty()) return _error;
    return _server ? _server->error() : "no server";
}

bool SyntheticCatalogue::use() {
    EXPECT_TRUE(ready()) << error();
    // EXPECT_TRUE records a failure without returning, so readiness is tested again before the
    // server pointer is used.
    if (!ready() || !_server->reset()) return false;
    MKSettings::current().apiBaseUrl = _server->baseUrl();
    MKSettings::current().downloadBaseUrl = _server->baseUrl();
    IDSSingleton<MKHttpProtocl>::ResetForTests();
    return true;
}

std::vector<std::string> SyntheticCatalogue::pathsUnder(const std::string& prefix) {
    std::vector<std::string> paths;
    // rfind() with position 0 can match only at the start of the path.
    for (const auto& r : _server->requests())
        if (r.path.rfind(prefix, 0) == 0) paths.push_back(r.path);
    return paths;
}
