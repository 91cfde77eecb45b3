#pragma once

#include <vector>

namespace engine {

// Easing ids of armature key frames.
enum EasingId {
    EASING_CUSTOM_BEZIER = -1,
    EASING_LINEAR = 0,
    EASING_SINE_IN = 1,
    EASING_SINE_OUT,
    EASING_SINE_IN_OUT,
    EASING_QUAD_IN,
    EASING_QUAD_OUT,
    EASING_QUAD_IN_OUT,
    EASING_CUBIC_IN,
    EASING_CUBIC_OUT,
    EASING_CUBIC_IN_OUT,
    EASING_QUART_IN,
    EASING_QUART_OUT,
    EASING_QUART_IN_OUT,
    EASING_QUINT_IN,
    EASING_QUINT_OUT,
    EASING_QUINT_IN_OUT,
    EASING_EXPO_IN,
    EASING_EXPO_OUT,
    EASING_EXPO_IN_OUT,
    EASING_CIRC_IN,
    EASING_CIRC_OUT,
    EASING_CIRC_IN_OUT,
    EASING_ELASTIC_IN,
    EASING_ELASTIC_OUT,
    EASING_ELASTIC_IN_OUT,
    EASING_BACK_IN,
    EASING_BACK_OUT,
    EASING_BACK_IN_OUT,
    EASING_BOUNCE_IN,
    EASING_BOUNCE_OUT,
    EASING_BOUNCE_IN_OUT,
    EASING_NO_TWEEN = 10000,
};

// Shapes progress t (0…1) with the curve of `id`. `params` are the key's easing parameters:
// the custom Bézier reads the y values params[1], [3], [5], [7] (linear when fewer are given),
// elastic curves take their period from params[0] (0.3 when absent or not positive).
// Ids 0 and 10000 answer t unchanged; an unknown id uses sine in-out.
float easeProgress(int id, float t, const std::vector<float>& params);

}  // namespace engine
