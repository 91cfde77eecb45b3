// Frame drawing cost of the engine's renderer beside plain cairo doing the same drawing, in
// the same rounds: a 720x1280 frame of 60 and 300 textured 128-point sprites with arbitrary
// rotation and scale (the sampled path), and of 60 and 300 axis-aligned unscaled ones (the
// renderer's fast path). Goals: the fast path at or under cairo, the sampled path within 1.1x.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/support/RatioBench.h"
#include "engine/base/Ref.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"
#include "engine/render/CairoRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

// Builds each scene twice from one list of placements, once as a sprite tree for the engine and
// once as direct cairo calls, and draws both into 720x1280 pixel buffers of their own. For each
// case, main constructs the two scenes, draws each once, counts the pixels that differ, and only
// then hands both draw calls to the timing comparison. That first draw has to come before the
// note, because it fills the pixels and the renderer statistics the note reports.
constexpr int kW = 720, kH = 1280, kSide = 128;

struct Placement {
    float x, y, rotation, scale;
};

// Same placements for both sides: fixed seed.
std::vector<Placement> placements(int count, bool transformed) {
    // The generator restarts from the same seed on each call, so both scenes get identical lists,
    // and the 60 sprites of a small case are the first 60 of the 300.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> px(0, kW), py(0, kH), rot(0, 360), sc(0.5f, 1.5f);
    std::vector<Placement> out;
    for (int i = 0; i < count; ++i) {
        Placement p{px(rng), py(rng), rot(rng), sc(rng)};
        if (!transformed) {
            // Puts the sprite's corner on a whole pixel: x = 100.7 becomes a centre of 164, whose
            // left edge is 164 - 64 = 100.
            p.x = std::floor(p.x) + kSide / 2.0f;
            p.y = std::floor(p.y) + kSide / 2.0f;
            p.rotation = 0;
            p.scale = 1;
        }
        out.push_back(p);
    }
    return out;
}

// A 128x128 shaded disc with transparent corners (premultiplied).
Image discImage() {
    Image image(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = x - 63.5f, dy = y - 63.5f, d = std::sqrt(dx * dx + dy * dy);
            if (d > 62) continue;
            // With d at most 62, s stays between 131 and 253, so s and 255 - s both fit their byte
            // and no channel spills into its neighbour.
            const uint32_t s = uint32_t(255 - d * 2);
            image.data()[y * kSide + x] = 0xff000000u | (s << 16) | (120u << 8) | (255u - s);
        }
    return image;
}

// The engine side: a node tree of sprites drawn by the renderer.
struct EngineScene {
    Texture2D* texture = nullptr;
    Node* root = nullptr;
    Image frame{kW, kH};
    RenderStats stats;

    EngineScene(int count, bool transformed) {
        texture = Texture2D::create(discImage());
        texture->retain();
        root = Node::create();
        root->retain();
        for (const Placement& p : placements(count, transformed)) {
            Sprite* s = Sprite::createWithTexture(texture);
            s->setPosition(p.x, p.y);
            s->setRotation(p.rotation);
            s->setScale(p.scale);
            root->addChild(s);
        }
        // Comes last because the texture and root must be retained, and the sprites attached to
        // root, before the pool lets go of them. The destructor gives back those two retains.
        AutoreleasePool::getInstance()->clear();
    }
    ~EngineScene() {
        root->release();
        texture->release();
    }
    void draw() {
        CairoRenderer r(frame, 1, 1, kH);
        r.clear(Color4B(0, 0, 0, 255));
        root->visit(r, AffineTransform::IDENTITY);
        stats = r.stats();
        benchsupport::keep(frame.data());
    }
};

// The reference: plain cairo calls for the same pictures at the same places.
struct CairoScene {
    Image disc = discImage();
    cairo_surface_t* src;
    cairo_surface_t* dst;
    std::vector<Placement> ps;
    bool transformed;

    CairoScene(int count, bool transformed_) : ps(placements(count, transformed_)), transformed(transformed_) {
        // Cairo wraps the disc's pixels without copying them, so disc must outlive src; the
        // destructor destroys the surface before the members go.
        src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(disc.data()), CAIRO_FORMAT_ARGB32,
                                                  kSide, kSide, disc.stride());
        dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    }
    ~CairoScene() {
        cairo_surface_destroy(dst);
        cairo_surface_destroy(src);
    }
    void draw() {
        cairo_t* cr = cairo_create(dst);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const Placement& p : ps) {
            if (transformed) {
                cairo_save(cr);
                // Placements measure y upwards while cairo measures it downwards, hence kH - p.y.
                // Points pass through these calls last to first: the sprite's middle (64, 64)
                // moves to the origin, is scaled and rotated there, and lands on (p.x, kH - p.y).
                cairo_translate(cr, p.x, kH - p.y);
                cairo_rotate(cr, p.rotation * M_PI / 180);
                cairo_scale(cr, p.scale, p.scale);
                cairo_translate(cr, -kSide / 2.0, -kSide / 2.0);
                cairo_set_source_surface(cr, src, 0, 0);
                // Filter and extend belong to the pattern that cairo_set_source_surface has just
                // created, so they are set again for each sprite. PAD repeats the border pixels
                // where sampling reaches past the edge.
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
                cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
                cairo_rectangle(cr, 0, 0, kSide, kSide);
                cairo_fill(cr);
                cairo_restore(cr);
            } else {
                const double x = p.x - kSide / 2.0, y = kH - p.y - kSide / 2.0;
                cairo_set_source_surface(cr, src, x, y);
                cairo_rectangle(cr, x, y, kSide, kSide);
                cairo_fill(cr);
            }
        }
        cairo_destroy(cr);
        // Cairo requires a flush before a surface's memory is read directly, as pixels() does.
        cairo_surface_flush(dst);
        benchsupport::keep(cairo_image_surface_get_data(dst));
    }
    // A flat index works because an ARGB32 row of 720 pixels takes exactly 2880 bytes, with no
    // padding.
    const uint32_t* pixels() const { return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(dst)); }
};

}  // namespace

int main() {
    struct Case {
        const char* name;
        int count;
        bool transformed;
        double goal;
    };
    const Case cases[] = {{"sprites_rotated_scaled_60", 60, true, 1.1},
                          {"sprites_rotated_scaled_300", 300, true, 1.1},
                          {"sprites_axis_aligned_60", 60, false, 1.0},
                          {"sprites_axis_aligned_300", 300, false, 1.0}};
    for (const Case& c : cases) {
        EngineScene engineScene(c.count, c.transformed);
        CairoScene cairoScene(c.count, c.transformed);
        engineScene.draw();
        cairoScene.draw();
        // Both sides must draw the same picture for the ratio to mean anything.
        size_t differing = 0;
        for (size_t i = 0; i < size_t(kW) * kH; ++i) differing += engineScene.frame.data()[i] != cairoScene.pixels()[i];
        benchsupport::note(c.name, std::to_string(engineScene.stats.fastPathQuads) + " fast, " +
                                       std::to_string(engineScene.stats.sampledQuads) + " sampled quads; " +
                                       std::to_string(differing) + " pixels differ from cairo's");
        benchsupport::compare(
            c.name, c.goal, [&] { engineScene.draw(); }, [&] { cairoScene.draw(); });
    }
    return 0;
}
