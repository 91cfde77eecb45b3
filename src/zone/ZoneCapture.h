#pragma once

#include <functional>
#include <vector>

namespace engine {
class Node;
}

// The zone's pictures of the avatar: the screenshot of background and avatar that opens the
// share window, and the thumbnail check that captures and uploads the avatar when the server has
// no thumbnail of the outfit. Belongs to the zone (`host`); a capture or reply that comes after
// the zone ended reaches nothing. Engine thread only.
class ZoneCapture {
public:
    // The outfit a thumbnail shows (the box's values of 0 or more, ascending fid), after it was
    // copied into the user's dressed-skin map.
    using Outfit = std::function<std::vector<int>()>;

    static const char* const kThumbnailName;
    static const char* const kThumbnailFile;
    // The server's answer to the check when it has no thumbnail of the outfit.
    static constexpr int kNoThumbnail = -2;

    ZoneCapture(engine::Node* host, int userId, Outfit outfit);

    // Captures `background` (may be null) and `avatar` (may be null) and adds the share window
    // with the saved picture to the zone.
    void share(engine::Node* background, engine::Node* avatar);
    // Asks the server for the outfit's thumbnail; uploads one of `avatar` when it has none.
    // `avatar` is looked up again when the reply comes.
    void checkThumbnail(std::function<engine::Node*()> avatar);
    // Captures `avatar` (null: nothing) as the thumbnail and uploads it.
    void uploadThumbnail(engine::Node* avatar);

private:
    engine::Node* host = nullptr;
    int userId = 0;
    Outfit outfit;
};
