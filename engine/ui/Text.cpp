/*
 * Wraps a label in a widget and keeps the widget's size in step with it. Setters that can change
 * the text's extent pass the value to the label and then call fitToLabel(), which either takes the
 * label's size or imposes the fixed area in _areaSize. Colour and alignment go straight to the
 * label without a new fit.
 */
#include "engine/ui/Text.h"

namespace engine {

Text* Text::create() {
    auto* text = new Text();
    return created(text, text->init());
}

Text* Text::create(const std::string& string, const std::string& fontName, float fontSize) {
    Text* text = create();
    if (!text) return nullptr;
    text->setFontName(fontName);
    text->setFontSize(fontSize);
    text->setString(string);
    return text;
}

bool Text::init() {
    if (!Widget::init()) return false;
    _label = Label::createWithSystemFont("", "", 24);
    if (!_label) return false;
    _label->setAnchorPoint(Vec2(0, 0));
    Widget::addChild(_label);
    fitToLabel();
    return true;
}

// The label sits at the widget's origin; without a text area the widget takes its size.
void Text::fitToLabel() {
    // Only zero in both directions means no area; a size of 200 by 0 still counts as one.
    if (_areaSize == Size::ZERO) {
        // Clears the dimensions of an earlier area before the label's size is read.
        _label->setDimensions(0, 0);
        // The base method is named on purpose: this class's setContentSize() would set a text area
        // and call fitToLabel() again without end.
        Widget::setContentSize(_label->getContentSize());
    } else {
        _label->setDimensions(_areaSize.width, _areaSize.height);
        Widget::setContentSize(_areaSize);
    }
}

void Text::setString(const std::string& text) {
    _label->setString(text);
    fitToLabel();
}

const std::string& Text::getString() const { return _label->getString(); }

void Text::setFontName(const std::string& fontName) {
    _label->setSystemFontName(fontName);
    fitToLabel();
}

const std::string& Text::getFontName() const { return _label->getSystemFontName(); }

void Text::setFontSize(float size) {
    _label->setSystemFontSize(size);
    fitToLabel();
}

float Text::getFontSize() const { return _label->getSystemFontSize(); }

void Text::setTextColor(const Color4B& color) { _label->setTextColor(color); }

const Color4B& Text::getTextColor() const { return _label->getTextColor(); }

void Text::setTextHorizontalAlignment(TextHAlignment alignment) { _label->setHorizontalAlignment(alignment); }

TextHAlignment Text::getTextHorizontalAlignment() const { return _label->getHorizontalAlignment(); }

void Text::setTextVerticalAlignment(TextVAlignment alignment) { _label->setVerticalAlignment(alignment); }

TextVAlignment Text::getTextVerticalAlignment() const { return _label->getVerticalAlignment(); }

void Text::setTextAreaSize(const Size& size) {
    _areaSize = size;
    fitToLabel();
}

void Text::setContentSize(const Size& size) {
    // The size can be set before init() has made the label.
    if (!_label) {
        Widget::setContentSize(size);
        return;
    }
    // An outside call fixes the text area, so later strings no longer resize the widget; passing
    // Size::ZERO returns to the label's own size.
    setTextAreaSize(size);
}

std::string Text::getDescription() const { return "<Text | " + getString() + ">"; }

}  // namespace engine
