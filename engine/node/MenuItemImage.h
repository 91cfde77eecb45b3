#pragma once

#include <functional>
#include <string>

#include "engine/node/Node.h"

namespace engine {

class Sprite;

// A picture button for a Menu: a normal picture, a picture shown while pressed and one shown
// while disabled (each optional but the normal one). Its content size is the normal picture's.
class MenuItemImage : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItemImage* create();
    // Null when the normal picture cannot be loaded; a missing selected/disabled picture shows
    // the normal one.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const Callback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const Callback& callback = nullptr);

    void setCallback(const Callback& callback) { _callback = callback; }
    // Calls the callback with this item as the sender, when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return _selected; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    // The item's box in its parent's space.
    Rect rect() const { return getBoundingBox(); }

    Sprite* getNormalImage() const { return _normal; }           // May be null.
    Sprite* getSelectedImage() const { return _selectedImage; }  // May be null.
    Sprite* getDisabledImage() const { return _disabled; }       // May be null.

    std::string getDescription() const override;

protected:
    MenuItemImage() = default;
    bool initWithImages(const std::string& normal, const std::string& selected, const std::string& disabled,
                        const Callback& callback);
    void showCurrentImage();

    Sprite* _normal = nullptr;
    Sprite* _selectedImage = nullptr;
    Sprite* _disabled = nullptr;
    Callback _callback;
    bool _selected = false;
    bool _enabled = true;
};

}  // namespace engine
