#pragma once

#include <string>

// What the dress-up zone reads from a reply beyond the data parsers: whether the server refused
// a purchase. Text from the server; bounded by the reply limit of the settings.
class ZoneReply {
public:
    // The integer "code" of a reply that parses as a JSON object with one other than 0 (the
    // server's refusal), else 0: a reply that does not parse, has no integer code, or code 0.
    static int refusalCode(const std::string& reply);
};
