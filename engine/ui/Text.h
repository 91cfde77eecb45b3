#pragma once

#include <string>

#include "engine/node/Label.h"
#include "engine/ui/Widget.h"

namespace engine {

// A text widget: a system-font label whose content size is the text's size, or a text area of
// a set size (the text wraps at its width and aligns inside it).
class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontName, float fontSize);
    bool init() override;

    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontName(const std::string& fontName);  // empty: the default sans font
    const std::string& getFontName() const;
    void setFontSize(float size);
    float getFontSize() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    // Size::ZERO (the default) lets the text decide the content size.
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const { return _areaSize; }
    // A set content size becomes the text area.
    void setContentSize(const Size& size) override;

    Label* getLabel() const { return _label; }  // Lives as long as the widget.
    std::string getDescription() const override;

protected:
    Text() = default;

private:
    void fitToLabel();

    Label* _label = nullptr;
    Size _areaSize;
};

}  // namespace engine
