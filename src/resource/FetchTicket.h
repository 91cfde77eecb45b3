#pragma once

#include <memory>

#include "engine/node/Node.h"

// Stands for one waiting resource request on its host node: the host keeps it as a child
// under the download's name while the fetch runs. When the host goes away the ticket goes with
// it, and the request's answer is no longer delivered.
class FetchTicket : public engine::Node {
public:
    // Autoreleased; the caller attaches it to the host.
    static FetchTicket* create();

    // Expires when the ticket is released.
    std::weak_ptr<void> token() const { return _token; }

private:
    FetchTicket();
    std::shared_ptr<int> _token;
};
