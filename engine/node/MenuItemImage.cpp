/*
 * Shows one of up to three child sprites according to the enabled and pressed flags, and calls a
 * callback when activated. Each state change goes through showCurrentImage, which works out the
 * visible picture afresh from both flags. The sprite pointers are plain ones: the child list holds
 * the references that keep the pictures alive.
 */
#include "engine/node/MenuItemImage.h"

#include <cstdio>

#include "engine/node/Sprite.h"

namespace engine {

MenuItemImage* MenuItemImage::create() { return create("", "", "", nullptr); }

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const Callback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const Callback& callback) {
    auto* item = new MenuItemImage();
    return created(item, item->initWithImages(normalImage, selectedImage, disabledImage, callback));
}

bool MenuItemImage::initWithImages(const std::string& normal, const std::string& selected, const std::string& disabled,
                                   const Callback& callback) {
    if (!init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _callback = callback;
    // Pictures are children at the item's origin with their anchor at (0, 0): they fill the box.
    auto add = [this](const std::string& file) -> Sprite* {
        if (file.empty()) return nullptr;
        Sprite* s = Sprite::create(file);
        if (!s) return nullptr;
        s->setAnchorPoint(Vec2::ZERO);
        addChild(s);
        return s;
    };
    // An empty normal name is allowed and leaves an item without that picture and with its content
    // size untouched; a name that fails to load makes the whole creation fail.
    if (!normal.empty()) {
        _normal = add(normal);
        if (!_normal) return false;
        setContentSize(_normal->getContentSize());
    }
    // A failed load is tolerated here: the pointer stays null and showCurrentImage falls back to
    // the normal picture.
    _selectedImage = add(selected);
    _disabled = add(disabled);
    showCurrentImage();
    return true;
}

void MenuItemImage::showCurrentImage() {
    Sprite* shown = _normal;
    // Disabled wins over pressed. A pressed item that is disabled and has no disabled picture
    // shows the normal one, since the pressed branch also needs _enabled.
    if (!_enabled && _disabled)
        shown = _disabled;
    else if (_enabled && _selected && _selectedImage)
        shown = _selectedImage;
    for (Sprite* s : {_normal, _selectedImage, _disabled}) {
        if (s) s->setVisible(s == shown);
    }
}

void MenuItemImage::activate() {
    // The test is made at the moment of the call, so an item disabled while it was pressed does
    // not fire.
    if (_enabled && _callback) _callback(this);
}

void MenuItemImage::selected() {
    _selected = true;
    showCurrentImage();
}

void MenuItemImage::unselected() {
    _selected = false;
    showCurrentImage();
}

void MenuItemImage::setEnabled(bool enabled) {
    // The pressed flag is left alone, so enabling an item again during a press brings its pressed
    // picture back.
    _enabled = enabled;
    showCurrentImage();
}

std::string MenuItemImage::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<MenuItemImage | tag = %d>", getTag());
    return buf;
}

}  // namespace engine
