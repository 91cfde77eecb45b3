#pragma once

#include <cstddef>

#include "engine/base/AffineTransform.h"
#include "engine/base/Types.h"
#include "engine/node/DrawnBounds.h"

namespace engine {

class Renderer;

// What a visit can still show, kept beside the renderer so that culling works the same whatever
// draws: the renderer's frame (in the visit's space: design points, y up), narrowed by every
// clipping panel being visited. A node's visit skips a child whose drawn bounds, under the
// child's whole transform, lie wholly outside it. Engine thread (any one thread per visit).
class DrawCulling {
public:
    // On by default. Off, every node is visited as before (tests compare the pictures).
    static void setEnabled(bool enabled);
    static bool isEnabled();
    // Subtrees skipped on this thread so far (tests and benchmarks read the difference).
    static size_t skippedCount();

    // Held by every visit. The first one for a renderer (a frame, a render texture's drawing,
    // a test's picture) makes that renderer's frame what can be seen until it ends; the ones
    // nested in it change nothing.
    class Frame {
    public:
        explicit Frame(Renderer& renderer);
        ~Frame();
        Frame(const Frame&) = delete;
        Frame& operator=(const Frame&) = delete;

    private:
        bool _opened = false;
        const Renderer* _savedRenderer = nullptr;
        DrawnBounds _savedSeen;
    };

    // Narrows what can be seen to a rectangle in node space (`transform`: node to the visit's
    // space) while it lives: the cull beside the renderer's own clip.
    class Clip {
    public:
        Clip(Renderer& renderer, const AffineTransform& transform, const Rect& rect);
        ~Clip();
        Clip(const Clip&) = delete;
        Clip& operator=(const Clip&) = delete;

    private:
        Frame _frame;
        DrawnBounds _savedSeen;
    };

    // Whether a node drawing within `bounds` (its space) under `transform` (its space to the
    // visit's) shows nothing of itself now; counts the skip when it does. Always false while
    // culling is off.
    static bool skips(const DrawnBounds& bounds, const AffineTransform& transform);

    // A renderer's frame in the visit's space; anywhere when it has no usable size or scale.
    static DrawnBounds frameOf(Renderer& renderer);
};

}  // namespace engine
