#include "engine/node/Label.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

#include "engine/base/CheckedNumber.h"
#include "engine/base/Log.h"
#include "engine/render/CairoHandles.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

cairo::Surface s_scratchSurface;
cairo::Context s_scratch;

// The scratch context goes at exit. The font libraries' own caches stay: resetting cairo's
// static data or finalising fontconfig asserts whenever any font object is still alive at
// exit (a cached label texture is enough), and the leak checker's suppressions cover them.
void releaseFontCaches() {
    s_scratch.reset();
    s_scratchSurface.reset();
}

// Measuring needs a cairo context; one scratch surface serves every label (engine thread).
cairo_t* scratchContext() {
    if (!s_scratch) {
        s_scratchSurface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
        s_scratch.reset(cairo_create(s_scratchSurface.get()));
        std::atexit(releaseFontCaches);
    }
    return s_scratch.get();
}

constexpr float kDefaultFontSize = 12;

// Pango keeps sizes and widths as ints of 1/PANGO_SCALE pixel; a value (from a layout, say) that
// does not fit one is treated as absent.
bool fitsPango(double pixels) { return toInteger<int>(pixels * PANGO_SCALE).has_value(); }

float usableFontSize(float size) {
    // NaN and sizes below one pixel are drawn at one pixel.
    if (fitsPango(std::max(1.0f, size))) return size;
    log("Label: font size %g out of range, using %g", double(size), double(kDefaultFontSize));
    return kDefaultFontSize;
}

float usableExtent(float extent, const char* what) {
    if (fitsPango(extent)) return extent;
    log("Label: %s %g out of range, read as absent", what, double(extent));
    return 0;
}

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

struct LayoutParams {
    const std::string& text;
    const std::string& font;
    float size;
    float width;
    TextHAlignment align;
};

LayoutPtr makeLayout(cairo_t* cr, const LayoutParams& params) {
    LayoutPtr layout(pango_cairo_create_layout(cr));
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, params.font.empty() ? "Sans" : params.font.c_str());
    pango_font_description_set_absolute_size(desc, std::max(1.0f, params.size) * PANGO_SCALE);
    pango_layout_set_font_description(layout.get(), desc);
    pango_font_description_free(desc);
    pango_layout_set_text(layout.get(), params.text.data(), int(params.text.size()));
    if (params.width > 0) {
        pango_layout_set_width(layout.get(), int(params.width * PANGO_SCALE));
        // Words first; a word (or a run of CJK text) longer than the line breaks between characters.
        pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    pango_layout_set_alignment(layout.get(), params.align == TextHAlignment::CENTER  ? PANGO_ALIGN_CENTER
                                             : params.align == TextHAlignment::RIGHT ? PANGO_ALIGN_RIGHT
                                                                                     : PANGO_ALIGN_LEFT);
    return layout;
}

// What measuring a text answers. Fonts do not change while the engine runs, so one text in one
// font, size, width and alignment always measures the same: a screen of tiles repeats a handful
// of texts thousands of times, and pango's layout is most of what making a tile costs.
struct Measure {
    float width = 0;
    float height = 0;
    int lines = 0;
    int unknownGlyphs = 0;
};

class MeasureMemo {
public:
    // Forgotten all at once when full: a bounded memo, whatever texts come.
    static constexpr size_t kMostEntries = 4096;

    Measure get(const LayoutParams& params) {
        std::string key = keyOf(params);
        auto it = _measures.find(key);
        if (it != _measures.end()) return it->second;
        const Measure m = measure(params);
        if (_measures.size() >= kMostEntries) _measures.clear();
        _measures.emplace(std::move(key), m);
        return m;
    }

private:
    static std::string keyOf(const LayoutParams& params) {
        char numbers[64];
        const int n = std::snprintf(numbers, sizeof numbers, "%a|%a|%d|", double(params.size), double(params.width),
                                    int(params.align));
        std::string key;
        key.reserve(size_t(n) + params.font.size() + 1 + params.text.size());
        key.append(numbers, size_t(n)).append(params.font).append(1, '\0').append(params.text);
        return key;
    }

    static Measure measure(const LayoutParams& params) {
        LayoutPtr layout = makeLayout(scratchContext(), params);
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
        return {float(logical.width), float(logical.height), pango_layout_get_line_count(layout.get()),
                pango_layout_get_unknown_glyphs_count(layout.get())};
    }

    std::unordered_map<std::string, Measure> _measures;
};

MeasureMemo s_measures;

}  // namespace

Label::Label() = default;

Label::~Label() = default;

Label* Label::create() {
    auto* l = new Label();
    const bool ok = l->init();
    if (ok) {
        l->setAnchorPoint(Vec2(0.5f, 0.5f));
        l->relayout();
    }
    return created(l, ok);
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* l = create();
    if (!l) return nullptr;
    l->_text = text;
    l->_fontName = font;
    l->_fontSize = usableFontSize(fontSize);
    l->_dimensions = Size(usableExtent(std::max(0.0f, dimensions.width), "width"),
                          usableExtent(std::max(0.0f, dimensions.height), "height"));
    l->_hAlign = hAlignment;
    l->_vAlign = vAlignment;
    l->relayout();
    return l;
}

void Label::setString(const std::string& text) {
    if (text == _text) return;
    _text = text;
    relayout();
}

void Label::setSystemFontName(const std::string& font) {
    if (font == _fontName) return;
    _fontName = font;
    relayout();
}

void Label::setSystemFontSize(float size) {
    size = usableFontSize(size);
    if (size == _fontSize) return;
    _fontSize = size;
    relayout();
}

void Label::setDimensions(float width, float height) {
    const Size d(usableExtent(std::max(0.0f, width), "width"), usableExtent(std::max(0.0f, height), "height"));
    if (d == _dimensions) return;
    _dimensions = d;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment a) { setAlignment(a, _vAlign); }
void Label::setVerticalAlignment(TextVAlignment a) { setAlignment(_hAlign, a); }

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == _hAlign && v == _vAlign) return;
    _hAlign = h;
    _vAlign = v;
    relayout();
}

void Label::setTextColor(const Color4B& color) {
    if (color == _textColor) return;
    _textColor = color;
    _textDirty = true;
}

void Label::relayout() {
    _textDirty = true;
    if (_text.empty()) {
        _lines = 0;
        _unknownGlyphs = 0;
        setContentSize(fittedToTexture(_dimensions));
        return;
    }
    const Measure m = s_measures.get({_text, _fontName, _fontSize, _dimensions.width, _hAlign});
    _lines = m.lines;
    _unknownGlyphs = m.unknownGlyphs;
    const float w = _dimensions.width > 0 ? _dimensions.width : m.width;
    const float h = _dimensions.height > 0 ? _dimensions.height : m.height;
    setContentSize(fittedToTexture(Size(w, h)));
}

Size Label::fittedToTexture(const Size& size) {
    const float most = float(Renderer::kMaxTextureSide);
    _unclampedSize = size;
    return Size(std::min(size.width, most), std::min(size.height, most));
}

void Label::renderText() {
    _textDirty = false;
    const Size& size = getContentSize();
    // Said when the picture is made, not at every intermediate layout (a label measured and then
    // given a width to wrap at).
    if (!(_unclampedSize == size)) {
        log("Label: picture of %g x %g exceeds the largest texture side %d: clamped (the text is cut)",
            double(_unclampedSize.width), double(_unclampedSize.height), Renderer::kMaxTextureSide);
    }
    const int w = toInteger<int>(std::ceil(size.width)).value_or(0);
    const int h = toInteger<int>(std::ceil(size.height)).value_or(0);
    if (_text.empty() || w <= 0 || h <= 0) {
        _texture.reset();
        return;
    }
    Image image(w, h);
    {
        cairo::Surface surface(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(image.data()),
                                                                   CAIRO_FORMAT_ARGB32, w, h, image.stride()));
        cairo::Context context(cairo_create(surface.get()));
        cairo_t* cr = context.get();
        LayoutPtr layout = makeLayout(cr, {_text, _fontName, _fontSize, _dimensions.width, _hAlign});
        PangoRectangle logical;
        pango_layout_get_pixel_extents(layout.get(), nullptr, &logical);
        double y = 0;
        if (_dimensions.height > 0) {
            const double free = _dimensions.height - logical.height;
            y = _vAlign == TextVAlignment::CENTER ? free / 2 : _vAlign == TextVAlignment::BOTTOM ? free : 0;
        }
        // Without a set width the layout's box starts at the logical origin.
        const double x = _dimensions.width > 0 ? 0 : -logical.x;
        cairo_move_to(cr, x, y - (_dimensions.width > 0 ? 0 : logical.y));
        cairo_set_source_rgba(cr, _textColor.r / 255.0, _textColor.g / 255.0, _textColor.b / 255.0,
                              _textColor.a / 255.0);
        pango_cairo_show_layout(cr, layout.get());
    }
    if (!_texture) _texture = RefPtr<Texture2D>::adopt(new Texture2D());
    _texture->initWithImage(image);
}

DrawnBounds Label::getOwnDrawnBounds() const {
    const Size& size = getContentSize();
    const float w = std::ceil(size.width), h = std::ceil(size.height);
    return DrawnBounds::of(Rect(0, size.height - h, w, h));
}

void Label::draw(Renderer& renderer, const AffineTransform& transform) {
    if (_textDirty) renderText();
    if (!_texture) return;
    TextureQuad q;
    q.texture = _texture.get();
    q.source = Rect(0, 0, float(_texture->getPixelsWide()), float(_texture->getPixelsHigh()));
    const Size& size = getContentSize();
    // The picture is whole pixels tall; its top row sits at the top of the content box.
    q.quad = Rect(0, size.height - q.source.size.height, q.source.size.width, q.source.size.height);
    renderer.drawTexture(transform, q, getDisplayedOpacity() / 255.0f, getDisplayedColor());
}

std::string Label::getDescription() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, "<Label | tag = %d, text = ", getTag());
    return buf + _text + ">";
}

}  // namespace engine
