#pragma once

#include <string>

namespace testsupport {

// Points the module's settings at a reference server on `baseUrl` (API and downloads) with the
// account of the standard content (kDevAccount) as the own user.
void useReferenceServer(const std::string& baseUrl);
// The account of the standard content (kDevAccount) in the settings: its credentials only.
void useDevAccountCredentials();

}  // namespace testsupport
