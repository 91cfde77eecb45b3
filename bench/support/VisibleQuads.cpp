/*
 * Records the quads of the running scene's frame and keeps those that show inside the target and
 * their clipping layouts. The whole scene is drawn first; each clipping layout is then drawn
 * alone, and its quads are looked up in the full recording to learn which stretch it covers. Each
 * recorded quad is tested against the meeting of the boxes that cover it, then dropped, cut or
 * kept whole. The scene must not change between these draws, or the stretches no longer match.
 */
#include "bench/support/VisibleQuads.h"

#include <algorithm>
#include <cmath>

#include "engine/app/Director.h"
#include "engine/base/AffineTransform.h"
#include "engine/node/Scene.h"
#include "engine/ui/Layout.h"

namespace benchsupport {

namespace {

// A rectangle in target pixels, y down.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Boxes that don't touch meet in an inverted box, which counts as empty too: x 0..10 with
    // 20..30 gives x0 = 20 and x1 = 10.
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    Box meet(const Box& o) const {
        return Box{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    bool contains(const Box& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
};

// The clipping layouts of a frame, each with the run of quads it drew (a depth-first visit
// draws a subtree's quads in one run).
struct ClipRun {
    // Indexes into the recording of the whole frame, not into the layout's own.
    size_t first = 0, count = 0;
    Box box;
};

Box deviceBox(const double* m, const engine::Rect& r) {
    // Starts inside out, so the first corner sets all four sides.
    Box b{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of `i` picks the x side and bit 1 the y side, so 0 to 3 visit all four corners. A
        // rotation or flip can make any of them the outermost.
        const double x = i & 1 ? r.getMaxX() : r.getMinX(), y = i & 2 ? r.getMaxY() : r.getMinY();
        const double px = m[0] * x + m[2] * y + m[4], py = m[1] * x + m[3] * y + m[5];
        b.x0 = std::min(b.x0, px);
        b.y0 = std::min(b.y0, py);
        b.x1 = std::max(b.x1, px);
        b.y1 = std::max(b.y1, py);
    }
    return b;
}

Box quadBox(const engine::DrawnQuad& d) {
    // A copied quad is placed by its offset dx, dy over the source rectangle, so its box needs no
    // matrix.
    if (!d.copied) return deviceBox(d.device, d.quad.quad);
    const engine::Rect& s = d.quad.source;
    return Box{d.dx + s.getMinX(), d.dy + s.getMinY(), d.dx + s.getMaxX(), d.dy + s.getMaxY()};
}

// The two visits reach a layout's transform by different routes and may round differently, hence
// the tolerance instead of an exact match.
bool sameQuad(const engine::DrawnQuad& a, const engine::DrawnQuad& b) {
    if (a.quad.texture != b.quad.texture || a.copied != b.copied) return false;
    for (int i = 0; i < 6; ++i)
        if (std::fabs(a.device[i] - b.device[i]) > 1e-3) return false;
    return true;
}

// Where `run` starts in `all` at or after `from`; all.size() when it does not.
size_t findRun(const std::vector<engine::DrawnQuad>& all, const std::vector<engine::DrawnQuad>& run, size_t from) {
    // Adding on the left avoids `all.size() - run.size()`, which would wrap round when the run is
    // the longer one.
    for (size_t s = from; s + run.size() <= all.size(); ++s) {
        size_t i = 0;
        while (i < run.size() && sameQuad(all[s + i], run[i])) ++i;
        if (i == run.size()) return s;
    }
    return all.size();
}

// Every clipping layout drawn (visible with all its ancestors), in visit order.
void clippingLayouts(engine::Node* node, std::vector<engine::Layout*>& out) {
    // A hidden node ends the walk for its whole subtree, even where the children are themselves
    // visible.
    if (!node->isVisible()) return;
    if (auto* layout = dynamic_cast<engine::Layout*>(node); layout && layout->isClippingEnabled())
        out.push_back(layout);
    for (engine::Node* child : node->getChildren()) clippingLayouts(child, out);
}

// Cuts an axis-aligned quad to `clip` (target pixels).
void cutTo(engine::DrawnQuad& d, const Box& clip) {
    if (d.copied) {
        engine::Rect& s = d.quad.source;
        const Box b = quadBox(d).meet(clip);
        // The offset stays and the source shrinks, so the remaining pixels keep their place. With
        // dx = 100, source x 0..50 and a clip from 120, the source becomes 20..50.
        s = engine::Rect(float(b.x0 - d.dx), float(b.y0 - d.dy), float(b.x1 - b.x0), float(b.y1 - b.y0));
        return;
    }
    const double* m = d.device;
    // Takes the clip back into the quad's own coordinates, which is right only without rotation or
    // skew; the caller checks that. A negative scale swaps the ends, hence the min and max below:
    // with m[3] = -1 and m[5] = 1280, clip y 100..300 becomes 1180 and 980.
    const double ax = (clip.x0 - m[4]) / m[0], bx = (clip.x1 - m[4]) / m[0];
    const double ay = (clip.y0 - m[5]) / m[3], by = (clip.y1 - m[5]) / m[3];
    engine::Rect& q = d.quad.quad;
    const double x0 = std::max<double>(q.getMinX(), std::min(ax, bx)),
                 x1 = std::min<double>(q.getMaxX(), std::max(ax, bx));
    const double y0 = std::max<double>(q.getMinY(), std::min(ay, by)),
                 y1 = std::min<double>(q.getMaxY(), std::max(ay, by));
    q = engine::Rect(float(x0), float(y0), float(x1 - x0), float(y1 - y0));
}

}  // namespace

VisibleQuads recordVisibleQuads(engine::Image& frame, const engine::Color4B& clear) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    const float height = float(frame.height());
    std::vector<engine::DrawnQuad> all;
    {
        engine::CairoRenderer renderer(frame, 1, 1, height);
        renderer.setRecording(&all);
        renderer.clear(clear);
        scene->visit(renderer, engine::AffineTransform::IDENTITY);
    }
    // Each clipping layout drawn again alone finds its run of quads and its rectangle.
    std::vector<engine::Layout*> layouts;
    clippingLayouts(scene, layouts);
    std::vector<ClipRun> runs;
    // The layouts are drawn into a spare image so that `frame` keeps the picture of the whole
    // scene.
    engine::Image scratch(frame.width(), frame.height());
    for (engine::Layout* layout : layouts) {
        std::vector<engine::DrawnQuad> own;
        engine::CairoRenderer renderer(scratch, 1, 1, height);
        renderer.setRecording(&own);
        // Starting from the parent's world transform puts the layout where it stood in the full
        // frame, so its matrices can match the recorded ones.
        const engine::AffineTransform parent =
            layout->getParent() ? layout->getParent()->getNodeToWorldTransform() : engine::AffineTransform::IDENTITY;
        layout->visit(renderer, parent);
        if (own.empty()) continue;
        const size_t first = findRun(all, own, 0);
        if (first == all.size()) continue;
        const engine::AffineTransform world = layout->getNodeToWorldTransform();
        const engine::Size& size = layout->getContentSize();
        // World y points up and target y down, so b and d are negated and ty is taken from the
        // height: in a frame 1280 high, ty = 80 lands at 1200.
        const double toDevice[6] = {world.a, -world.b, world.c, -world.d, world.tx, height - world.ty};
        runs.push_back(ClipRun{first, own.size(), deviceBox(toDevice, engine::Rect(0, 0, size.width, size.height))});
    }
    VisibleQuads out;
    out.recorded = all.size();
    const Box whole{0, 0, double(frame.width()), double(frame.height())};
    for (size_t i = 0; i < all.size(); ++i) {
        // Nested layouts cover the same quad with several runs, so the clip narrows to what all of
        // them let through.
        Box clip = whole;
        for (const ClipRun& run : runs)
            if (i >= run.first && i < run.first + run.count) clip = clip.meet(run.box);
        const Box drawn = quadBox(all[i]);
        if (clip.empty() || drawn.meet(clip).empty()) continue;
        engine::DrawnQuad d = all[i];
        // A rotated or skewed quad that is partly outside is kept whole, because its visible part
        // need not be a rectangle in its own coordinates.
        const bool axisAligned = d.copied || (d.device[1] == 0 && d.device[2] == 0);
        if (!clip.contains(drawn) && axisAligned) {
            cutTo(d, clip);
            ++out.cut;
        }
        out.quads.push_back(d);
        // Holds a reference for each kept quad, so its texture pointer stays valid even if the
        // node that drew it goes away.
        out.held.emplace_back(const_cast<engine::Texture2D*>(d.quad.texture));
    }
    return out;
}

}  // namespace benchsupport
