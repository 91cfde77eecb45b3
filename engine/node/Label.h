#pragma once

#include <memory>
#include <string>

#include "engine/base/RefPtr.h"
#include "engine/node/Node.h"
#include "engine/render/Texture2D.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// Text in a system font (pango through fontconfig, so CJK text finds a font). Without
// dimensions the content size is the text's size; with a width the text wraps at it (and the
// height grows unless one is set). An empty font name means the default sans font. The picture
// never exceeds the renderer's largest texture side on either axis: a larger text or set
// dimension is clamped to it (one log line when the picture is made), and what lies beyond is
// not drawn.
class Label : public Node {
public:
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setSystemFontName(const std::string& font);
    const std::string& getSystemFontName() const { return _fontName; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return _fontSize; }
    void setDimensions(float width, float height);
    Size getDimensions() const { return _dimensions; }
    void setWidth(float width) { setDimensions(width, _dimensions.height); }
    float getWidth() const { return _dimensions.width; }
    void setHeight(float height) { setDimensions(_dimensions.width, height); }
    float getHeight() const { return _dimensions.height; }
    void setHorizontalAlignment(TextHAlignment a);
    void setVerticalAlignment(TextVAlignment a);
    void setAlignment(TextHAlignment h, TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    TextVAlignment getVerticalAlignment() const { return _vAlign; }
    // Colour of the glyphs (the node colour and opacity multiply it).
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    // Number of laid-out lines (after wrapping).
    int getStringNumLines() const { return _lines; }
    // Characters no installed font has (they would show as boxes); 0 when all can be drawn.
    int getUnknownGlyphCount() const { return _unknownGlyphs; }

    void draw(Renderer& renderer, const AffineTransform& transform) override;
    std::string getDescription() const override;

protected:
    Label();
    ~Label() override;
    // The picture's whole pixels, top row at the top of the content box (text or not).
    DrawnBounds getOwnDrawnBounds() const override;
    // Measures the text and sets the content size; the picture is redrawn at the next draw.
    void relayout();
    void renderText();
    // `size` within the largest texture the renderer accepts; remembers `size`.
    Size fittedToTexture(const Size& size);

    std::string _text, _fontName;
    float _fontSize = 12;
    Size _dimensions;
    // The size the text asked for before the clamp to the largest texture.
    Size _unclampedSize;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
    Color4B _textColor = Color4B::WHITE;
    int _lines = 0;
    int _unknownGlyphs = 0;
    bool _textDirty = true;
    RefPtr<Texture2D> _texture;
};

}  // namespace engine
