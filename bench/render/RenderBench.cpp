// Frame drawing cost of the engine's renderer beside plain cairo doing the same drawing:
// a 720x1280 frame of 60 and 300 textured 128-point sprites with arbitrary rotation and
// scale, and of 300 axis-aligned unscaled ones (the renderer's fast path). Prints ms per frame
// and the engine/cairo ratio of each case.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/node/Node.h"
#include "engine/node/Sprite.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

using namespace engine;

namespace {

constexpr int kW = 720, kH = 1280, kSide = 128;

struct Placement {
    float x, y, rotation, scale;
};

// Same placements for both sides: fixed seed.
std::vector<Placement> placements(int count, bool transformed) {
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> px(0, kW), py(0, kH), rot(0, 360), sc(0.5f, 1.5f);
    std::vector<Placement> out;
    for (int i = 0; i < count; ++i) {
        Placement p{px(rng), py(rng), rot(rng), sc(rng)};
        if (!transformed) {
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
            const uint32_t s = uint32_t(255 - d * 2);
            image.data()[y * kSide + x] = 0xff000000u | (s << 16) | (120u << 8) | (255u - s);
        }
    return image;
}

void engineFrame(benchmark::State& state, int count, bool transformed) {
    Texture2D* texture = Texture2D::create(discImage());
    texture->retain();
    Node* root = Node::create();
    root->retain();
    for (const Placement& p : placements(count, transformed)) {
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(p.x, p.y);
        s->setRotation(p.rotation);
        s->setScale(p.scale);
        root->addChild(s);
    }
    AutoreleasePool::getInstance()->clear();
    Image frame(kW, kH);
    RenderStats stats;
    for (auto _ : state) {
        Renderer r(frame, 1, 1, kH);
        r.clear(Color4B(0, 0, 0, 255));
        root->visit(r, AffineTransform::IDENTITY);
        stats = r.stats();
        benchmark::DoNotOptimize(frame.data());
    }
    state.counters["fast"] = double(stats.fastPathQuads);
    state.counters["sampled"] = double(stats.sampledQuads);
    root->release();
    texture->release();
}

void cairoFrame(benchmark::State& state, int count, bool transformed) {
    Image disc = discImage();
    cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(disc.data()),
                                                               CAIRO_FORMAT_ARGB32, kSide, kSide, disc.stride());
    cairo_surface_t* dst = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
    const std::vector<Placement> ps = placements(count, transformed);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(dst);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        for (const Placement& p : ps) {
            if (transformed) {
                cairo_save(cr);
                cairo_translate(cr, p.x, kH - p.y);
                cairo_rotate(cr, p.rotation * M_PI / 180);
                cairo_scale(cr, p.scale, p.scale);
                cairo_translate(cr, -kSide / 2.0, -kSide / 2.0);
                cairo_set_source_surface(cr, src, 0, 0);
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
        cairo_surface_flush(dst);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(dst));
    }
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
}

// Collects real time per benchmark to print the ratios after the normal report.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration) ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-24s %12s %12s %8s\n", "case", "engine ms", "cairo ms", "ratio");
        for (const char* c : {"rotated_scaled_60", "rotated_scaled_300", "axis_aligned_300"}) {
            const double e = ms["engine/" + std::string(c)], k = ms["cairo/" + std::string(c)];
            if (e > 0 && k > 0) std::printf("%-24s %12.3f %12.3f %8.3f\n", c, e, k, e / k);
        }
    }
    std::map<std::string, double> ms;
};

}  // namespace

BENCHMARK_CAPTURE(engineFrame, rotated_scaled_60, 60, true)
    ->Name("engine/rotated_scaled_60")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cairoFrame, rotated_scaled_60, 60, true)
    ->Name("cairo/rotated_scaled_60")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engineFrame, rotated_scaled_300, 300, true)
    ->Name("engine/rotated_scaled_300")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cairoFrame, rotated_scaled_300, 300, true)
    ->Name("cairo/rotated_scaled_300")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engineFrame, axis_aligned_300, 300, false)
    ->Name("engine/axis_aligned_300")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(cairoFrame, axis_aligned_300, 300, false)
    ->Name("cairo/axis_aligned_300")
    ->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
