/*
 * Writes a test server's addresses and account into the current module settings; the full setup
 * reuses the credentials step and adds both base URLs and the user id.
 */
#include "tests/support/ServerSettings.h"

#include "src/common/MKSettings.h"
#include "tests/support/DevServer.h"

namespace testsupport {

void useDevAccountCredentials() {
    MKSettings& s = MKSettings::current();
    s.openid = kDevAccount.openid;
    s.cert = kDevAccount.cert;
    s.driverid = kDevAccount.driverid;
}

void useReferenceServer(const std::string& baseUrl) {
    MKSettings& s = MKSettings::current();
    s.apiBaseUrl = baseUrl;
    s.downloadBaseUrl = baseUrl;
    useDevAccountCredentials();
    s.myUserId = kDevAccount.uid;
}

}  // namespace testsupport
