#pragma once

#include "engine/base/Types.h"

namespace engine {
class DrawNode;
class EventListenerTouchOneByOne;
class Node;
class Touch;
}  // namespace engine

// The avatar's edit overlay: a frame of the armature's size (anchor (0.5, 0), at the avatar's
// origin) with three 50 x 50 handles, "centerPoint", "scalePoint" and "rotatePoint", and a touch
// listener that drags them: the centre moves the avatar, the scale handle scales it by the drag
// over the frame's size, the rotate handle turns it by (dx / 360) times the frame's width. Built
// switched off. Engine thread only.
class EditOverlay {
public:
    // The handle being dragged.
    enum Operation { Scale = 0, Move = 1, Rotate = 2 };

    // Builds the frame as a child of `owner` and registers the listener for it.
    EditOverlay(engine::Node* owner, const engine::Size& frameSize);
    // Takes the frame off the owner and unregisters the listener (the owner's own teardown does
    // both when it goes first).
    void remove();

    void setEnabled(bool on);
    bool isEnabled() const;
    // A child of the owner until remove().
    engine::DrawNode* getFrame() const { return frame; }
    int getOperation() const { return operation; }

private:
    bool onTouchBegan(engine::Touch* touch);
    void onTouchMoved(engine::Touch* touch);

    engine::Node* owner;
    engine::DrawNode* frame = nullptr;
    // Registered with the event dispatcher (which retains it) until remove().
    engine::EventListenerTouchOneByOne* listener = nullptr;
    int operation = Move;
};
