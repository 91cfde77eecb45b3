#pragma once

#include <string>

#include "engine/node/Label.h"
#include "engine/ui/Widget.h"

namespace engine {

class Sprite;

// A button with a normal, a pressed and a disabled picture and a title centred on it. It shows
// the pressed picture while a touch is held on it and the disabled picture while it is disabled
// or not bright; a picture that is not set falls back to the normal one. Its content size is
// the normal picture's until a size is set; the pictures are stretched over the content size.
// Touch-enabled from creation.
class Button : public Widget {
public:
    static Button* create();
    // Pictures may be empty; a picture that cannot be loaded stays unset (and is logged).
    static Button* create(const std::string& normal, const std::string& pressed = "", const std::string& disabled = "");
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled);
    // Each answers whether the picture is set afterwards as asked: an empty name clears it (true);
    // a file that cannot be loaded leaves the previous picture (false).
    bool loadTextureNormal(const std::string& file);
    bool loadTexturePressed(const std::string& file);
    bool loadTextureDisabled(const std::string& file);
    const std::string& getNormalFile() const { return _normalFile; }
    const std::string& getPressedFile() const { return _pressedFile; }
    const std::string& getDisabledFile() const { return _disabledFile; }
    // The picture shown now (null when even the normal picture is unset); owned by the button.
    Sprite* getShownRenderer() const;
    enum class Look { NORMAL, PRESSED, DISABLED };
    // Which state the button shows (independent of which pictures exist).
    Look getLook() const;

    void setTitleText(const std::string& text);
    const std::string& getTitleText() const;
    void setTitleFontName(const std::string& fontName);
    void setTitleFontSize(float size);
    void setTitleColor(const Color4B& color);
    Label* getTitleLabel() const { return _title; }  // Lives as long as the button.

    void setContentSize(const Size& size) override;
    std::string getDescription() const override;

protected:
    Button() = default;
    void onLookChanged() override;

private:
    bool loadPicture(Sprite* sprite, std::string& file, const std::string& newFile);
    void layoutChildren();

    Sprite* _normal = nullptr;
    Sprite* _pressed = nullptr;
    Sprite* _disabled = nullptr;
    std::string _normalFile, _pressedFile, _disabledFile;
    Label* _title = nullptr;
    bool _sizeFromPicture = true;
};

}  // namespace engine
