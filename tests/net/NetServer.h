#pragma once

#include <string>

#include "src/common/MKSettings.h"
#include "tests/support/DevServer.h"
#include "tests/support/ServerSettings.h"
#include "tests/support/TestSupport.h"

// Writes the standard content plus a few raw bodies for the transport's logging rules.
inline std::string writeNetContent(const std::string& folder) {
    testsupport::DevContentFixture content = testsupport::DevContentFixture::standard(folder);
    content.addFile("/raw/early.txt", "{\"code\":-1,\"msg\":\"a%20b+c\",\"more\":1}");
    content.addFile("/raw/late.txt", "{\"code\":-1}msg1234");
    content.addFile("/raw/none.txt", "{\"code\":0,\"list\":[]}");
    content.write();
    return folder;
}

// One reference server for the whole test binary: the request catalogue fixes its base URL and
// credentials at first use, so every test talks to the same server. Tests reset its state.
inline testsupport::DevServer& netServer() {
    static testsupport::TempDir dir;
    static testsupport::DevServer server(writeNetContent(dir.path() + "content/"));
    static bool configured = [] {
        testsupport::useReferenceServer(server.baseUrl());
        return true;
    }();
    (void)configured;
    return server;
}

// The common query the catalogue must send for the fixture's account, written out here on its own.
inline std::string expectedCommonQuery() {
    return std::string("?appversion=120&os=ios&openid=") + testsupport::kDevAccount.openid +
           "&cert=" + testsupport::kDevAccount.cert + "&opentype=2&driverid=" + testsupport::kDevAccount.driverid +
           "&cid=appstore";
}
