#pragma once

#include <string>

// What the dress-up zone reads from a reply beyond the data parsers: whether a purchase was
// made. Text from the server; bounded by the reply limit of the settings.
class ZoneReply {
public:
    // A buy reply read. Only a JSON object whose "code" is the integer 0 is a purchase; anything
    // else (no JSON, no object, no integer code, another code) is not, and says why.
    struct Purchase {
        bool bought = false;
        // The server's refusal code; 0 unless the reply was a refusal.
        int refusal = 0;
        // Why it is not a purchase, for the log ("" when bought).
        std::string problem;
    };
    static Purchase readPurchase(const std::string& reply);
};
