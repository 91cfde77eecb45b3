#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine {

class Sprite;

// A picture widget. Its content size is the picture's size until a size is set; from then on
// the picture is stretched over the set size.
class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& file);  // null when the file cannot be loaded
    bool init() override;

    // Loads a picture file through the search paths (an absolute path as given). Answers false
    // and keeps the current picture when the file cannot be loaded.
    bool loadTexture(const std::string& file);
    const std::string& getTextureFile() const { return _file; }
    Sprite* getRenderer() const { return _picture; }  // Lives as long as the widget.

    void setContentSize(const Size& size) override;
    // Back to (or away from) taking the picture's size.
    void setSizeFromPicture(bool fromPicture);
    bool isSizeFromPicture() const { return _sizeFromPicture; }
    std::string getDescription() const override;

protected:
    ImageView() = default;

private:
    void fit();

    Sprite* _picture = nullptr;
    std::string _file;
    bool _sizeFromPicture = true;
};

}  // namespace engine
