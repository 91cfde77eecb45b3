/*
 * Joins a reply parser and its two outcomes into the single callback a request takes.
 */
#include "src/data/ReplyHandler.h"

#include <utility>

MKHttpClient::Callback makeReplyHandler(std::function<bool(std::string& body)> load, std::function<void()> done,
                                        MKHttpClient::FailureHandler onFailure) {
    return [load = std::move(load), done = std::move(done), onFailure = std::move(onFailure)](std::string& body) {
        // With an empty onFailure, even a failed load goes on to done.
        if (!load(body) && onFailure) {
            onFailure(MKHttpClient::kReplyNotParsed);
            return;
        }
        if (done) done();
    };
}
