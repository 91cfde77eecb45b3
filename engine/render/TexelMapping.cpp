#include "engine/render/TexelMapping.h"

namespace engine {

TexelMatrix nodeToTexel(const TextureQuad& q) {
    const double qw = q.quad.size.width, qh = q.quad.size.height;
    const double sw = q.source.size.width, sh = q.source.size.height;
    // Image coordinates with y up, 0..sw and 0..sh, from node space.
    const double ku = q.flipX ? -sw / qw : sw / qw;
    const double kv = q.flipY ? -sh / qh : sh / qh;
    const double u0 = q.flipX ? sw + sw / qw * q.quad.origin.x : -ku * q.quad.origin.x;
    const double v0 = q.flipY ? sh + sh / qh * q.quad.origin.y : -kv * q.quad.origin.y;
    if (q.rotated) return {0, ku, kv, 0, q.source.origin.x + v0, q.source.origin.y + u0};  // tx = X + v, ty = Y + u
    return {ku, 0, 0, -kv, q.source.origin.x + u0, q.source.origin.y + sh - v0};  // tx = X + u, ty = Y + sh - v
}

}  // namespace engine
