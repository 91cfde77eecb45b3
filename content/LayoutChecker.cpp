/*
 * Compares the layout files with what the scenes expect of them. For each needed layout, check()
 * reads and parses the text, looks up the required nodes with find() and walks the tree for
 * picture names. A layout that cannot be read or parsed is reported and left out of the rest. Once
 * all are loaded, two of the trees are compared with each other, because the page size in one must
 * suit the cell size in the other.
 */
#include "content/LayoutChecker.h"

#include <sstream>

#include "content/SceneNeeds.h"
#include "engine/ui/LayoutParser.h"

namespace content {

namespace {

using Data = engine::LayoutNodeData;

std::string size(const engine::Size& s) {
    std::ostringstream out;
    out << s.width << " x " << s.height;
    return out.str();
}

void checkPictures(const Data& node, const std::string& where, const LayoutChecker::Read& read, CheckReport& report) {
    // An empty name means the node has no such picture. Children are visited too, so the whole
    // tree is covered.
    for (const std::string* picture : {&node.image, &node.normal, &node.pressed, &node.disabled})
        if (!picture->empty() && !read(*picture))
            report.add(where, "node '" + node.name + "' names the picture '" + *picture + "', which does not exist");
    for (const Data& child : node.children) checkPictures(child, where, read, report);
}

}  // namespace

const Data* LayoutChecker::find(const Data& root, const std::string& path) {
    const Data* node = &root;
    std::stringstream names(path);
    std::string name;
    // Each part of the path is sought among the direct children only, and the first child of that
    // name wins. A part that is not found ends the loop with null; an empty path answers the root
    // itself.
    while (node && std::getline(names, name, '/')) {
        const Data* next = nullptr;
        for (const Data& child : node->children)
            if (child.name == name) {
                next = &child;
                break;
            }
        node = next;
    }
    return node;
}

void LayoutChecker::check(const Read& read, CheckReport& report) {
    // Holds shared ownership of the trees, so they outlive the loop for the comparison after it.
    std::map<std::string, std::shared_ptr<const Data>> parsed;
    for (const LayoutNeed& layout : SceneNeeds::layouts()) {
        const std::string* text = read(layout.file);
        if (!text) {
            report.add(layout.file, "missing");
            continue;
        }
        engine::LayoutParser::Parsed tree = engine::LayoutParser::parse(*text);
        if (!tree) {
            report.add(layout.file, "the layout loader refuses it: " + tree.error());
            continue;
        }
        const std::shared_ptr<const Data>& root = *tree;
        parsed[layout.file] = root;
        for (const NodeNeed& need : layout.nodes) {
            const Data* node = find(*root, need.path);
            if (!node)
                report.add(layout.file, "node '" + need.path + "' is missing");
            else if (node->kind != need.kind)
                report.add(layout.file, "node '" + need.path + "' is a " + SceneNeeds::kindName(node->kind) +
                                            ", the scenes use it as a " + SceneNeeds::kindName(need.kind));
        }
        checkPictures(*root, layout.file, read, report);
    }
    // The zone's pages show four by two cells of the large tile's "ImgBg".
    auto zone = parsed.find("csb/ZoneScene/ZoneScene.csb");
    auto icon = parsed.find("csb/Common/DressIcon.csb");
    if (zone == parsed.end() || icon == parsed.end()) return;
    const Data* pages = find(*zone->second, "NodeScroll/PageDress");
    const Data* cell = find(*icon->second, "ImgBg");
    // The sizes are optional in the data; without both there is nothing to compare.
    if (!pages || !cell || !pages->size || !cell->size) return;
    const engine::Size need(cell->size->width * SceneNeeds::kPageColumns, cell->size->height * SceneNeeds::kPageRows);
    if (pages->size->width < need.width || pages->size->height < need.height)
        report.add(zone->first, "PageDress (" + size(*pages->size) + ") does not hold " +
                                    std::to_string(SceneNeeds::kPageColumns) + " x " +
                                    std::to_string(SceneNeeds::kPageRows) + " cells of " + size(*cell->size));
    // Positions are relative to the parent, so the offset of "NodeScroll" is added before testing
    // against the design area. With the scroll node at x = 20, the page at 10 and a width of 700,
    // the right edge is 730, beyond 720, and gets reported.
    const engine::Vec2 p = pages->position;
    const Data* scroll = find(*zone->second, "NodeScroll");
    const engine::Vec2 origin = scroll ? scroll->position : engine::Vec2();
    if (origin.x + p.x < 0 || origin.y + p.y < 0 || origin.x + p.x + pages->size->width > SceneNeeds::kDesignWidth ||
        origin.y + p.y + pages->size->height > SceneNeeds::kDesignHeight)
        report.add(zone->first, "PageDress reaches outside the 720 x 1280 design area");
}

}  // namespace content
