#pragma once

#include <string>
#include <vector>

#include "devserver/format/DevContent.h"

// One file of a content folder: its name there and its text.
struct DevContentFile {
    std::string name;
    std::string text;
};

// Writes the records of a DevContent in the format DevContent::load reads, so every producer of a
// content folder (the content generator, the test fixture) writes it one way. Members whose
// record holds "none" are left out and the reader's own rule fills them: an empty "md5" (the
// server digests the file), "openid" and "cert" (a user without an account) and
// "basicactionMd5" (the server digests the list). `folder` and the reader's indexes are not
// part of the files.
class DevContentWriter {
public:
    static std::string catalogueJson(const DevContent& content);
    static std::string usersJson(const DevContent& content);
    static std::string baseActionsJson(const DevContent& content);
    // "catalogue.json", "users.json" and "baseactions.json", in that order.
    static std::vector<DevContentFile> files(const DevContent& content);
};
