#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/DevServer.h"
#include "tests/support/TestSupport.h"

// A synthetic catalogue of the content generator's (`dresses` dresses over its types) served by
// a reference server of its own, for the zone suites that need more dresses than the stock
// content. Made once per suite; use() points the module at it before each test.
class SyntheticCatalogue {
public:
    // `edit`, when given, may change the content folder (its path, ending in "/") before the
    // server starts; false from it leaves the catalogue not ready.
    explicit SyntheticCatalogue(int dresses, const std::function<bool(const std::string& content)>& edit = nullptr);

    bool ready() const { return _server && _server->running(); }
    // Why it is not ready.
    std::string error() const;
    testsupport::DevServer& server() { return *_server; }

    // The server's state and request record back to their start, and the module's API and
    // download addresses pointed at it; false (with a test failure) when it cannot be.
    bool use();
    // The paths requested under `prefix`, in the order they reached the server.
    std::vector<std::string> pathsUnder(const std::string& prefix);

private:
    testsupport::TempDir _content, _state;
    std::unique_ptr<testsupport::DevServer> _server;
    std::string _error;
};
