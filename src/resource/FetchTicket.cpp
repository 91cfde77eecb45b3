/*
 * Builds autoreleased nodes, each owning its own token.
 */
#include "src/resource/FetchTicket.h"

FetchTicket* FetchTicket::create() {
    auto* ticket = new FetchTicket();
    ticket->init();
    ticket->autorelease();
    return ticket;
}

// Only the int's lifetime matters, not its value.
FetchTicket::FetchTicket() : _token(std::make_shared<int>(0)) {}
