/*
 * Shows one picture in a child sprite and keeps the widget's size and the sprite's stretch in
 * agreement. Loading, resizing and switching the size mode all end in fit, which reads
 * _sizeFromPicture to decide which size leads.
 */
#include "engine/ui/ImageView.h"

#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/render/TextureCache.h"

namespace engine {

ImageView* ImageView::create() {
    auto* view = new ImageView();
    return created(view, view->init());
}

ImageView* ImageView::create(const std::string& file) {
    ImageView* view = create();
    // Unlike Button, a picture that fails to load means no widget at all.
    if (view && !view->loadTexture(file)) return nullptr;
    return view;
}

bool ImageView::init() {
    if (!Widget::init()) return false;
    _picture = Sprite::create();
    if (!_picture) return false;
    Widget::addChild(_picture, -1);
    fit();
    return true;
}

bool ImageView::loadTexture(const std::string& file) {
    Texture2D* texture = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!texture) {
        engine::log("ImageView: cannot load picture \"%s\"", file.c_str());
        return false;
    }
    // Name and texture change only after a successful load; an empty name counts as a failure and
    // does not clear the picture.
    _file = file;
    _picture->setTexture(texture);
    fit();
    return true;
}

void ImageView::fit() {
    if (_sizeFromPicture) Widget::setContentSize(_picture->getContentSize());
    fitPicture(_picture, getContentSize());
}

void ImageView::setContentSize(const Size& size) {
    if (!_picture) {
        Widget::setContentSize(size);
        return;
    }
    // Cleared first, or fit would restore the picture's size.
    _sizeFromPicture = false;
    Widget::setContentSize(size);
    fit();
}

void ImageView::setSizeFromPicture(bool fromPicture) {
    _sizeFromPicture = fromPicture;
    fit();
}

std::string ImageView::getDescription() const { return "<ImageView | " + _file + ">"; }

}  // namespace engine
