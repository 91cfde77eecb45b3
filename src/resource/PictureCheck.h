#pragma once

#include <string>

// What a downloaded picture must be before it counts: a server may answer with a success status
// and an empty body, an error page or a cut-off file.
class PictureCheck {
public:
    // A PNG picture that decodes (its chunk checksums catch bytes changed on the way), or a file
    // that begins like a JPEG one.
    static bool isPicture(const std::string& path);
    // Whether `fileName` names a picture: ".png", ".jpg" or ".jpeg", in any case.
    static bool hasPictureName(const std::string& fileName);
    // Whether a downloaded file may be kept: not empty, and a picture when it is named like one.
    // False (with one line naming the file) for a file that is there but fails.
    static bool isUsableDownload(const std::string& path, const std::string& fileName);
    // The same for a file found already in place, which was decoded when it arrived: a PNG that
    // begins and ends (its closing chunk) as one counts without being decoded again, so a queue of
    // a whole page checks its icons cheaply; any other file gets isUsableDownload.
    static bool isUsablePresent(const std::string& path, const std::string& fileName);
};
