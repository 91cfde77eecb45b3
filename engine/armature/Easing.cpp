/*
 * Turns the linear progress of a tween into eased progress. easeProgress picks a curve by id and
 * either computes it in place or calls one of the helpers, which keep no state. The curves are
 * written for t from 0 to 1, but back and elastic results can leave that range, so callers must
 * not assume a clamped value. Only the custom Bezier and elastic curves read `params`.
 */
#include "engine/armature/Easing.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBackOvershoot = 1.70158f;

// Four parabolas of equal steepness, each shifted to its own lowest point. The added constants
// make neighbours meet at 1: at t = 2/2.75 the second gives 0.25 + 0.75.
float bounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// A missing, zero or negative period becomes 0.3, which also keeps the divisions by it valid.
float elasticPeriod(const std::vector<float>& params) { return (!params.empty() && params[0] > 0) ? params[0] : 0.3f; }

float elasticIn(float t, float period) {
    // The ends are returned exactly; with period 0.3 the formula would give about -0.0005 at t =
    // 0.
    if (t <= 0 || t >= 1) return t;
    // The quarter-period shift puts the sine at -1 when t reaches 1, so the result lands on 1.
    const float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}

float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    const float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}

float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t;
    const float s = period / 4;
    // Maps t to -1..1. Both halves give 0.5 at the middle, so there is no jump.
    t = t * 2 - 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

float powerIn(float t, int n) { return std::pow(t, static_cast<float>(n)); }
float powerOut(float t, int n) { return 1 - std::pow(1 - t, static_cast<float>(n)); }
// The second half mirrors the first: for n = 2, t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
float powerInOut(float t, int n) {
    if (t < 0.5f) return std::pow(2 * t, static_cast<float>(n)) / 2;
    return 1 - std::pow(2 * (1 - t), static_cast<float>(n)) / 2;
}

float cubicBezierY(float t, const std::vector<float>& p) {
    // Needs four points of two floats, else progress stays linear. Only the odd entries are read,
    // and t is used directly as the curve parameter. Values 0, 0, 1, 1 there give 0.15625 at t =
    // 0.25.
    if (p.size() < 8) return t;
    const float u = 1 - t;
    return u * u * u * p[1] + 3 * u * u * t * p[3] + 3 * u * t * t * p[5] + t * t * t * p[7];
}

float sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1); }

}  // namespace

float easeProgress(int id, float t, const std::vector<float>& params) {
    switch (id) {
        case EASING_LINEAR:
        case EASING_NO_TWEEN: return t;
        case EASING_CUSTOM_BEZIER: return cubicBezierY(t, params);
        case EASING_SINE_IN: return 1 - std::cos(t * kPi / 2);
        case EASING_SINE_OUT: return std::sin(t * kPi / 2);
        case EASING_SINE_IN_OUT: return sineInOut(t);
        case EASING_QUAD_IN: return powerIn(t, 2);
        case EASING_QUAD_OUT: return powerOut(t, 2);
        case EASING_QUAD_IN_OUT: return powerInOut(t, 2);
        case EASING_CUBIC_IN: return powerIn(t, 3);
        case EASING_CUBIC_OUT: return powerOut(t, 3);
        case EASING_CUBIC_IN_OUT: return powerInOut(t, 3);
        case EASING_QUART_IN: return powerIn(t, 4);
        case EASING_QUART_OUT: return powerOut(t, 4);
        case EASING_QUART_IN_OUT: return powerInOut(t, 4);
        case EASING_QUINT_IN: return powerIn(t, 5);
        case EASING_QUINT_OUT: return powerOut(t, 5);
        case EASING_QUINT_IN_OUT: return powerInOut(t, 5);
        case EASING_EXPO_IN: return t <= 0 ? 0 : std::pow(2.0f, 10 * (t - 1)) - 0.001f;
        // The test makes the end exact, since the formula stops at about 0.999.
        case EASING_EXPO_OUT: return t >= 1 ? 1 : 1 - std::pow(2.0f, -10 * t);
        case EASING_EXPO_IN_OUT:
            if (t <= 0 || t >= 1) return t;
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 10 * (2 * t - 1));
            return 0.5f * (2 - std::pow(2.0f, -10 * (2 * t - 1)));
        // The circular curves need t within 0..1; beyond 1 this root would be of a negative number
        // and give NaN.
        case EASING_CIRC_IN: return 1 - std::sqrt(1 - t * t);
        case EASING_CIRC_OUT: return std::sqrt(1 - (t - 1) * (t - 1));
        case EASING_CIRC_IN_OUT:
            if (t < 0.5f) return 0.5f * (1 - std::sqrt(1 - 4 * t * t));
            return 0.5f * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
        case EASING_ELASTIC_IN: return elasticIn(t, elasticPeriod(params));
        case EASING_ELASTIC_OUT: return elasticOut(t, elasticPeriod(params));
        case EASING_ELASTIC_IN_OUT: return elasticInOut(t, elasticPeriod(params));
        case EASING_BACK_IN: return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
        case EASING_BACK_OUT: {
            const float u = t - 1;
            return u * u * ((kBackOvershoot + 1) * u + kBackOvershoot) + 1;
        }
        case EASING_BACK_IN_OUT: {
            // Each half covers half the time and height, so the overshoot is enlarged to about
            // 2.59. Both halves meet at 0.5.
            const float s = kBackOvershoot * 1.525f;
            float u = t * 2;
            if (u < 1) return 0.5f * (u * u * ((s + 1) * u - s));
            u -= 2;
            return 0.5f * (u * u * ((s + 1) * u + s) + 2);
        }
        // Bounce-in is bounce-out reversed in time and height, so the small bounces come first.
        case EASING_BOUNCE_IN: return 1 - bounceOut(1 - t);
        case EASING_BOUNCE_OUT: return bounceOut(t);
        case EASING_BOUNCE_IN_OUT:
            if (t < 0.5f) return (1 - bounceOut(1 - 2 * t)) * 0.5f;
            return bounceOut(2 * t - 1) * 0.5f + 0.5f;
        // An id with no case still gets a smooth curve from 0 to 1.
        default: return sineInOut(t);
    }
}

}  // namespace engine
