#pragma once

#include <string>

namespace content {

// Draws pictures of generated content with the engine, headless: each avatar export (both
// genders, every animation) at rest and in mid-animation, dressed avatars, a few dress
// atlases and every layout. The pictures are for people to look at; nothing reads them back.
class PreviewMaker {
public:
    // `contentDir` holds app/ and server/; pictures go to `outDir`. Answers how many were
    // written; `error` says why nothing could be drawn.
    static int draw(const std::string& contentDir, const std::string& outDir, std::string& error);
};

}  // namespace content
