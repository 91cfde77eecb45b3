#pragma once

#include <string>
#include <vector>

namespace content {

// Checks content the way the module and the reference server will read it. `path` is one of:
//   a generated content folder (holding app/ and server/), an application folder (holding
//   AnimatonData/), a server content folder (holding catalogue.json), an item folder (holding
//   skin.xml) or one dress package (a .zip named after its pid).
// `boneXml` names the bone data to check items against; "" takes the content's own, else the
// avatar's built-in one. Answers one line per problem, "<file>: <problem>"; none when all is well.
class ContentChecker {
public:
    static std::vector<std::string> check(const std::string& path, const std::string& boneXml = "");
};

}  // namespace content
