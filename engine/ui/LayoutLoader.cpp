/*
 * Turns a layout file into a node tree. load resolves the path, parses the file through
 * LayoutParser or takes the data from the cache, and createNode hands that data to build. build
 * makes one node by kind, applies the common properties, then builds and attaches each child in
 * the same way. The cached data is only read, so one parsed file can serve many trees.
 */
#include "engine/ui/LayoutLoader.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutParser.h"
#include "engine/ui/ListView.h"
#include "engine/ui/PageView.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

using Data = LayoutNodeData;

// Created on first use and null again after destroyInstance, so a later getInstance starts with an
// empty cache.
LayoutLoader* s_instance = nullptr;

TextHAlignment toAlignment(Data::HAlign a) {
    switch (a) {
        case Data::HAlign::Center: return TextHAlignment::CENTER;
        case Data::HAlign::Right: return TextHAlignment::RIGHT;
        case Data::HAlign::Left: break;
    }
    // Left, and a value outside the enum, end up here.
    return TextHAlignment::LEFT;
}

TextVAlignment toAlignment(Data::VAlign a) {
    switch (a) {
        case Data::VAlign::Center: return TextVAlignment::CENTER;
        case Data::VAlign::Bottom: return TextVAlignment::BOTTOM;
        case Data::VAlign::Top: break;
    }
    return TextVAlignment::TOP;
}

ScrollView::Direction toDirection(Data::Direction d) {
    switch (d) {
        case Data::Direction::Horizontal: return ScrollView::Direction::HORIZONTAL;
        case Data::Direction::Both: return ScrollView::Direction::BOTH;
        case Data::Direction::Vertical: break;
    }
    return ScrollView::Direction::VERTICAL;
}

Node* makeSprite(const Data& d) {
    if (d.image.empty()) return Sprite::create();
    Sprite* sprite = Sprite::create(d.image);
    if (sprite) return sprite;
    // A missing picture is a content fault, not a layout fault: the node still takes its place.
    engine::log("LayoutLoader: node \"%s\": cannot load picture \"%s\"", d.name.c_str(), d.image.c_str());
    return Sprite::create();
}

Node* makeImageView(const Data& d) {
    ImageView* view = ImageView::create();
    // The picture is loaded in a second step because ImageView::create(file) answers null on a bad
    // picture, and a null node makes build give up the whole tree. loadTexture logs the failure
    // itself.
    if (view && !d.image.empty()) view->loadTexture(d.image);
    return view;
}

Node* makeButton(const Data& d) {
    Button* button = Button::create(d.normal, d.pressed, d.disabled);
    if (!button) return nullptr;
    button->setTitleFontName(d.fontName);
    button->setTitleFontSize(d.fontSize);
    button->setTitleColor(d.textColor);
    button->setTitleText(d.title);
    return button;
}

Node* makeText(const Data& d) {
    Text* text = Text::create(d.text, d.fontName, d.fontSize);
    if (!text) return nullptr;
    text->setTextColor(d.textColor);
    text->setTextHorizontalAlignment(toAlignment(d.hAlign));
    text->setTextVerticalAlignment(toAlignment(d.vAlign));
    return text;
}

Node* makePanel(const Data& d) {
    Layout* panel = Layout::create();
    if (!panel) return nullptr;
    if (d.backgroundColor) panel->setBackgroundColor(*d.backgroundColor);
    return panel;
}

Node* makeNode(const Data& d) {
    switch (d.kind) {
        case Data::Kind::Node: return Node::create();
        case Data::Kind::Sprite: return makeSprite(d);
        case Data::Kind::ImageView: return makeImageView(d);
        case Data::Kind::Button: return makeButton(d);
        case Data::Kind::Text: return makeText(d);
        case Data::Kind::Panel: return makePanel(d);
        case Data::Kind::ListView: return ListView::create();
        case Data::Kind::PageView: return PageView::create();
        case Data::Kind::ScrollView: return ScrollView::create();
    }
    return nullptr;
}

void applyCommon(Node* node, const Data& d) {
    node->setName(d.name);
    node->setTag(d.tag);
    node->setAnchorPoint(d.anchor.value_or(Data::defaultAnchor(d.kind)));
    // Applied only when the file gives a size: for a button or an image view, setting one ends the
    // taking of the picture's size.
    if (d.size) node->setContentSize(*d.size);
    node->setPosition(d.position);
    node->setScale(d.scale.x, d.scale.y);
    node->setRotation(d.rotation);
    node->setVisible(d.visible);
    node->setLocalZOrder(d.zOrder);
    node->setOpacity(d.opacity);
    node->setColor(d.color);
    if (auto* layout = dynamic_cast<Layout*>(node)) layout->setClippingEnabled(d.clipping);
    if (auto* widget = dynamic_cast<Widget*>(node)) {
        // Overrides what the widget's init chose, so the default table in LayoutNodeData decides
        // when the file is silent.
        widget->setTouchEnabled(d.touchEnabled.value_or(Data::defaultTouchEnabled(d.kind)));
        widget->setSwallowTouches(d.swallowTouches);
    }
    if (auto* scroll = dynamic_cast<ScrollView*>(node)) {
        if (d.kind != Data::Kind::PageView) scroll->setDirection(toDirection(d.direction));
        // Needs the content size set above, as that is the inner size when the file gives none.
        // The jump to the top comes last because it depends on both the direction and the inner
        // size.
        if (d.kind == Data::Kind::ScrollView)
            scroll->setInnerContainerSize(d.innerSize.value_or(scroll->getContentSize()));
        scroll->jumpToTop();
    }
    if (auto* list = dynamic_cast<ListView*>(node)) list->setItemsMargin(d.itemsMargin);
}

// Places a built child where its parent's kind wants it: items of a list, pages of a page view,
// the inner container of a scroll view (ScrollView::addChild), or a plain child.
void attach(Node* parent, Node* child, const Data& parentData) {
    // A child that does not fit the list or page view falls through to a plain addChild. The
    // parser rejects such files, but createNode also takes data that did not come from the parser.
    if (parentData.kind == Data::Kind::ListView) {
        if (auto* item = dynamic_cast<Widget*>(child)) {
            static_cast<ListView*>(parent)->pushBackCustomItem(item);
            return;
        }
    }
    if (parentData.kind == Data::Kind::PageView) {
        if (auto* page = dynamic_cast<Layout*>(child)) {
            static_cast<PageView*>(parent)->addPage(page);
            return;
        }
    }
    // Passes on the order applyCommon gave the child, so that attaching keeps it.
    parent->addChild(child, child->getLocalZOrder());
}

// The parent has its properties before any child is attached, and each child arrives with its own
// subtree complete. One null child makes the result null for the whole tree.
Node* build(const Data& d) {
    Node* node = makeNode(d);
    if (!node) return nullptr;
    applyCommon(node, d);
    for (const Data& childData : d.children) {
        Node* child = build(childData);
        if (!child) return nullptr;
        attach(node, child, d);
    }
    return node;
}

}  // namespace

LayoutLoader* LayoutLoader::getInstance() {
    if (!s_instance) s_instance = new LayoutLoader();
    return s_instance;
}

void LayoutLoader::destroyInstance() {
    delete s_instance;
    s_instance = nullptr;
}

LayoutLoader::Loaded LayoutLoader::load(const std::string& path) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = path.empty() ? std::string() : files->fullPathForFilename(path);
    // Existence is tested before the cache is asked, so a file that has since been removed fails
    // even if it was parsed earlier.
    if (full.empty() || !files->isFileExist(full)) {
        engine::log("LayoutLoader: layout \"%s\" not found", path.c_str());
        return Loaded::failure("not found");
    }
    // Keyed by the resolved path, so two names that resolve to the same file share one entry.
    auto cached = _cache.find(full);
    if (cached != _cache.end()) return Loaded(cached->second);
    LayoutParser::Parsed data = LayoutParser::parse(files->getStringFromFile(full));
    if (!data) {
        engine::log("LayoutLoader: layout \"%s\": %s", path.c_str(), data.error().c_str());
        return Loaded::failure(data.error());
    }
    // Only successes are kept; a file that failed to parse is read again on the next call.
    _cache.emplace(full, *data);
    return Loaded(*data);
}

Node* LayoutLoader::createNode(const std::string& path) {
    Loaded data = getInstance()->load(path);
    // data holds a shared pointer during the build, so the parsed nodes stay alive even if the
    // cache is purged meanwhile. The first star opens the result, the second the pointer.
    return data ? createNode(**data) : nullptr;
}

Node* LayoutLoader::createNode(const LayoutNodeData& data) { return build(data); }

}  // namespace engine
