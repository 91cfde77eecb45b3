/*
 * Draws a push button from three picture sprites and a title label, added as its own children. The
 * load methods set a picture through loadPicture and then run layoutChildren, which settles the
 * size, stretches the pictures, centres the title and ends in onLookChanged. That shows at most
 * one sprite, chosen by getShownRenderer from the look and from which file names are set. The
 * sprites and the title exist only once init has run, so the layout code tests _normal first.
 */
#include "engine/ui/Button.h"

#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/render/TextureCache.h"

namespace engine {

Button* Button::create() {
    auto* button = new Button();
    return created(button, button->init());
}

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    Button* button = create();
    // The load results are dropped on purpose of the contract: a picture that fails to load still
    // yields a usable button.
    if (button) button->loadTextures(normal, pressed, disabled);
    return button;
}

bool Button::init() {
    if (!Widget::init()) return false;
    _normal = Sprite::create();
    _pressed = Sprite::create();
    _disabled = Sprite::create();
    _title = Label::createWithSystemFont("", "", 24, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::CENTER);
    if (!_normal || !_pressed || !_disabled || !_title) return false;
    // Negative order keeps the pictures under the title at 1 and under children added at 0.
    Widget::addChild(_normal, -1);
    Widget::addChild(_pressed, -1);
    Widget::addChild(_disabled, -1);
    Widget::addChild(_title, 1);
    setTouchEnabled(true);
    layoutChildren();
    return true;
}

// Keeps the file name and the texture in step: an empty name means "no picture", which
// getShownRenderer relies on. Both change only after the texture is there, so a failed load leaves
// the old pair.
bool Button::loadPicture(Sprite* sprite, std::string& file, const std::string& newFile) {
    if (newFile.empty()) {
        file.clear();
        sprite->setTexture(static_cast<Texture2D*>(nullptr));
        return true;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(newFile);
    if (!texture) {
        engine::log("Button: cannot load picture \"%s\"", newFile.c_str());
        return false;
    }
    file = newFile;
    sprite->setTexture(texture);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

bool Button::loadTextureNormal(const std::string& file) {
    const bool ok = loadPicture(_normal, _normalFile, file);
    layoutChildren();
    return ok;
}

bool Button::loadTexturePressed(const std::string& file) {
    const bool ok = loadPicture(_pressed, _pressedFile, file);
    layoutChildren();
    return ok;
}

bool Button::loadTextureDisabled(const std::string& file) {
    const bool ok = loadPicture(_disabled, _disabledFile, file);
    layoutChildren();
    return ok;
}

// Disabled wins over highlighted.
Button::Look Button::getLook() const {
    if (showsDisabledLook()) return Look::DISABLED;
    return isHighlighted() ? Look::PRESSED : Look::NORMAL;
}

Sprite* Button::getShownRenderer() const {
    switch (getLook()) {
        case Look::DISABLED:
            if (!_disabledFile.empty()) return _disabled;
            break;
        case Look::PRESSED:
            if (!_pressedFile.empty()) return _pressed;
            break;
        case Look::NORMAL: break;
    }
    // Reached for the normal look and for a look without its own picture: a disabled button with
    // only a normal picture shows _normal.
    return _normalFile.empty() ? nullptr : _normal;
}

void Button::onLookChanged() {
    if (!_normal) return;
    Sprite* shown = getShownRenderer();
    // When nothing is to be shown the pointer is null and matches none of the three, so all are
    // hidden.
    _normal->setVisible(shown == _normal);
    _pressed->setVisible(shown == _pressed);
    _disabled->setVisible(shown == _disabled);
}

void Button::layoutChildren() {
    if (!_normal) return;
    // The base method is called directly, because the override here would clear _sizeFromPicture.
    // With a 120 x 40 picture the title lands at (60, 20).
    if (_sizeFromPicture) Widget::setContentSize(_normal->getContentSize());
    const Size& size = getContentSize();
    fitPicture(_normal, size);
    fitPicture(_pressed, size);
    fitPicture(_disabled, size);
    _title->setAnchorPoint(Vec2(0.5f, 0.5f));
    _title->setPosition(size.width / 2, size.height / 2);
    onLookChanged();
}

void Button::setContentSize(const Size& size) {
    if (!_normal) {
        Widget::setContentSize(size);
        return;
    }
    // Must be cleared before layoutChildren, which would otherwise put the picture's size back.
    _sizeFromPicture = false;
    Widget::setContentSize(size);
    layoutChildren();
}

void Button::setTitleText(const std::string& text) { _title->setString(text); }

const std::string& Button::getTitleText() const { return _title->getString(); }

void Button::setTitleFontName(const std::string& fontName) { _title->setSystemFontName(fontName); }

void Button::setTitleFontSize(float size) { _title->setSystemFontSize(size); }

void Button::setTitleColor(const Color4B& color) { _title->setTextColor(color); }

std::string Button::getDescription() const { return "<Button | " + _normalFile + ">"; }

}  // namespace engine
