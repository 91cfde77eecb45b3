#pragma once

#include <functional>
#include <string>

#include "src/net/MKHttpClient.h"

// The success callback of a data request whose reply `load` parses (true when it held what it
// must). After a parse, `done` (may be empty). A reply that does not parse goes to `onFailure`
// as MKHttpClient::kReplyNotParsed instead, and `done` is not called; without a failure handler
// `done` runs after any reply, as callers that wait on it alone expect.
MKHttpClient::Callback makeReplyHandler(std::function<bool(std::string& body)> load, std::function<void()> done,
                                        MKHttpClient::FailureHandler onFailure);
