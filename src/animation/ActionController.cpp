/*
 * Builds engine actions from the items of an animation script, where an item is a type name with
 * parameters as text. createActionByParameterData() finds the handler for the type; a sequence or
 * spawn item names other items by id, and buildComposite() comes back through the same function
 * for them. Building starts nothing: runScript() puts a finished script on the node and counts
 * what still runs. Counters shared during a build bound its size and depth. Handlers read their
 * parameters while building, and callbacks that touch a controller later hold it by weak
 * reference.
 */
#include "src/animation/ActionController.h"

#include <algorithm>
#include <cmath>

#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/FadeIn.h"
#include "engine/action/FadeOut.h"
#include "engine/action/JumpBy.h"
#include "engine/action/JumpTo.h"
#include "engine/action/MoveBy.h"
#include "engine/action/MoveTo.h"
#include "engine/action/RotateBy.h"
#include "engine/action/RotateTo.h"
#include "engine/action/ScaleBy.h"
#include "engine/action/ScaleTo.h"
#include "engine/action/Sequence.h"
#include "engine/action/SignalWait.h"
#include "engine/action/Spawn.h"
#include "engine/base/Log.h"
#include "src/animation/AnimationConfigData.h"
#include "src/animation/DecimalText.h"
#include "src/animation/SoundEffectManager.h"
#include "src/animation/SpeechBubble.h"

using DecimalText::toFloat;
using DecimalText::toInt;
using engine::FiniteTimeAction;
using engine::Vec2;

namespace {

// The longest a "playAnimationCallFuncDelay" waits for its animation to complete.
constexpr float kAnimationWaitCap = 10.0f;
// Schedule key of the countdown of that wait.
const char* const kTimeOutKey = "_timeOutCallBack";
// Composite items inside composite items: real scripts nest a few levels. Deeper nesting (or a
// fan-out that multiplies into more actions than any script plays) comes from a broken or hostile
// download and would exhaust the stack or the memory.
constexpr size_t kMaxNesting = 32;
constexpr size_t kMaxBuiltItems = ActionController::kMaxScriptActions;

ActionController* controllerOf(const engine::WeakRef<engine::Node>& ref) {
    return static_cast<ActionController*>(ref.get());
}

}  // namespace

ActionController* ActionController::create() {
    auto* controller = new ActionController();
    return engine::created(controller, controller->init());
}

bool ActionController::init() { return engine::Node::init(); }

ActionController::ActionController() {
    for (const ActionType& type : actionTypes()) handlers[type.name] = type.handler;
}

ActionController::~ActionController() = default;

// The one list of type names. The constructor fills the handler map from it and vocabulary() lists
// its names in the same order, so a new action needs its handler and a row here.
const std::vector<ActionController::ActionType>& ActionController::actionTypes() {
    static const std::vector<ActionType> types{
        {"moveBy", &ActionController::moveBy},
        {"moveTo", &ActionController::moveTo},
        {"scaleBy", &ActionController::scaleBy},
        {"scaleTo", &ActionController::scaleTo},
        {"rotateTo", &ActionController::rotateTo},
        {"rotateBy", &ActionController::rotateBy},
        {"jumpTo", &ActionController::jumpTo},
        {"jumpBy", &ActionController::jumpBy},
        {"fadeIn", &ActionController::fadeIn},
        {"fadeOut", &ActionController::fadeOut},
        {"waitTime", &ActionController::waitTime},
        {"playAnimationCallFuncND", &ActionController::playAnimationCallFuncND},
        {"playAnimationCallFuncDelay", &ActionController::playAnimationCallFuncDelay},
        {"douquCallFuncND", &ActionController::douquCallFuncND},
        {"moveToTarget", &ActionController::moveToTarget},
        {"moveByTarget", &ActionController::moveByTarget},
        {"jumpToTarget", &ActionController::jumpToTarget},
        {"playSoundEffect", &ActionController::playSoundEffect},
        {"stopSoundEffect", &ActionController::stopSoundEffect},
        {"pauseSoundEffect", &ActionController::pauseSoundEffect},
        {"resumeSoundEffect", &ActionController::resumeSoundEffect},
        {"stopAllSoundEffect", &ActionController::stopAllSoundEffect},
        {"pauseAllSoundEffect", &ActionController::pauseAllSoundEffect},
        {"resumeAllSoundEffect", &ActionController::resumeAllSoundEffect},
        {"sequenceAction", &ActionController::sequenceAction},
        {"spawnAction", &ActionController::spawnAction},
        {"directToTarget", &ActionController::directToTarget},
        {"directChange", &ActionController::directChange},
        {"zOrderPriority", &ActionController::zOrderPriority},
        {"showSayDlg", &ActionController::showSayDlg},
    };
    return types;
}

const std::vector<std::string>& ActionController::vocabulary() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const ActionType& type : actionTypes()) out.emplace_back(type.name);
        return out;
    }();
    return names;
}

void ActionController::feedBack(ActionParameter, AnimationConfigData*) {}

// The partner is held weakly, so two controllers that name each other do not keep each other
// alive. The partner is not told: a pair has to be set from both sides.
void ActionController::setDouquObject(ActionController* partner) { douquObject = partner; }

ActionController* ActionController::getDouquObject() { return controllerOf(douquObject); }

// In this class nothing plays and the callback is not called. A playAnimationCallFuncDelay that
// does not loop then waits its full 10 s.
void ActionController::playAnimation(std::string, int, int, MovementCallback) {}

// Without a config the result is an empty delay that the caller can run. With one, it is null when
// there is nothing to play, and a single action comes back as it is, without a sequence around it.
FiniteTimeAction* ActionController::createMainActionSequence(std::vector<int> ids) {
    if (!animationConfig) return engine::DelayTime::create(0);
    if (ids.empty()) return nullptr;
    std::vector<FiniteTimeAction*> actions = buildItems(*animationConfig, ids, "main sequence");
    if (actions.empty()) return nullptr;
    if (actions.size() == 1) return actions.front();
    return engine::Sequence::createWithVector(actions);
}

std::vector<FiniteTimeAction*> ActionController::buildItems(const AnimationConfigData& config,
                                                            const std::vector<int>& ids, const char* what) {
    // One build: the ceiling counts every action of the list, composites' members included.
    builtCount = 0;
    buildCut = false;
    // Tells createActionByParameterData() that a list is being built. Without it the count would
    // start at 0 again for each item, and the ceiling would hold per item instead of for the list.
    ++listBuilds;
    std::vector<FiniteTimeAction*> actions;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (builtCount >= kMaxBuiltItems) {
            engine::log("a %s of %zu items builds more than %zu actions: the rest is dropped", what, ids.size(),
                        kMaxBuiltItems);
            break;
        }
        if (FiniteTimeAction* action = createActionByParameterData(config.itemOf(ids[i]))) actions.push_back(action);
    }
    --listBuilds;
    return actions;
}

FiniteTimeAction* ActionController::createActionByParameterData(const ActionParameter& item) {
    auto found = handlers.find(item.type);
    if (found == handlers.end()) return nullptr;
    // Resets just for a call from outside: neither inside a composite, whose id is then in
    // buildingIds, nor inside a list.
    if (buildingIds.empty() && listBuilds == 0) {
        builtCount = 0;
        buildCut = false;
    }
    // Counted before the handler runs, so a composite counts itself as well as its members: a
    // sequence of three moves adds 4.
    ++builtCount;
    return (this->*found->second)(item);
}

// Counts and tidies in one pass: entries still alive are copied forward over the dead ones, and
// the tail is cut off. With the entries A, dead, C the list becomes A, C.
size_t ActionController::runningScriptActions() {
    size_t total = 0;
    auto alive = runningScripts.begin();
    for (auto& script : runningScripts) {
        // Alive while it runs, and until the frame that finished it ends.
        if (!script.action.get()) continue;
        total += script.actions;
        *alive++ = script;
    }
    runningScripts.erase(alive, runningScripts.end());
    return total;
}

// `actions` is the caller's count for the script and is what the ceiling is checked against. A
// refused script is not run and the result is null, which the caller has to expect.
engine::Action* ActionController::runScript(FiniteTimeAction* script, size_t actions) {
    if (!script) return nullptr;
    if (runningScriptActions() + actions > kMaxScriptActions) {
        // The message is written once per row of refusals; a script that starts clears the flag,
        // and the next refusal is logged again.
        if (!atScriptCeiling) {
            engine::log("%s runs %zu script actions, at most %zu: no further script is started until some end",
                        getName().empty() ? "a controller" : getName().c_str(), runningScriptActions(),
                        kMaxScriptActions);
        }
        atScriptCeiling = true;
        return nullptr;
    }
    atScriptCeiling = false;
    runAction(script);
    // The list does not keep the action alive, which is how a finished script drops out of the
    // count.
    runningScripts.push_back({engine::WeakRef<engine::Action>(script), actions});
    return script;
}

// Extra parameters are accepted. The check runs while the script is built, so the message comes
// then and not when the item's turn comes.
bool ActionController::hasParameters(const ActionParameter& item, size_t count) {
    if (item.parameters.size() >= count) return true;
    engine::log("action item %d \"%s\" has %zu parameters, needs %zu: it does nothing", item.id, item.type.c_str(),
                item.parameters.size(), count);
    return false;
}

// An empty callback and not null: the item keeps its place in the script, and a composite made of
// such items is still built.
FiniteTimeAction* ActionController::doNothing() { return engine::CallFunc::create(nullptr); }

Vec2 ActionController::partnerPosition() {
    ActionController* partner = getDouquObject();
    return partner ? partner->getPosition() : Vec2(0, 0);
}

// The parameters are texts in a fixed order, duration first: "0.5", "10", "-20" moves by (10, -20)
// in half a second. moveTo reads the same three, with the point as the goal.
FiniteTimeAction* ActionController::moveBy(const ActionParameter& item) {
    if (!hasParameters(item, 3)) return doNothing();
    const auto& p = item.parameters;
    return engine::MoveBy::create(toFloat(p[0]), Vec2(toFloat(p[1]), toFloat(p[2])));
}

FiniteTimeAction* ActionController::moveTo(const ActionParameter& item) {
    if (!hasParameters(item, 3)) return doNothing();
    const auto& p = item.parameters;
    return engine::MoveTo::create(toFloat(p[0]), Vec2(toFloat(p[1]), toFloat(p[2])));
}

FiniteTimeAction* ActionController::scaleBy(const ActionParameter& item) {
    if (!hasParameters(item, 3)) return doNothing();
    const auto& p = item.parameters;
    return engine::ScaleBy::create(toFloat(p[0]), toFloat(p[1]), toFloat(p[2]));
}

FiniteTimeAction* ActionController::scaleTo(const ActionParameter& item) {
    if (!hasParameters(item, 3)) return doNothing();
    const auto& p = item.parameters;
    return engine::ScaleTo::create(toFloat(p[0]), toFloat(p[1]), toFloat(p[2]));
}

FiniteTimeAction* ActionController::rotateTo(const ActionParameter& item) {
    if (!hasParameters(item, 2)) return doNothing();
    return engine::RotateTo::create(toFloat(item.parameters[0]), toFloat(item.parameters[1]));
}

FiniteTimeAction* ActionController::rotateBy(const ActionParameter& item) {
    if (!hasParameters(item, 2)) return doNothing();
    return engine::RotateBy::create(toFloat(item.parameters[0]), toFloat(item.parameters[1]));
}

// The order is duration, x, y, height and number of jumps. jumpBy reads the same order, with x and
// y as the distance from the start.
FiniteTimeAction* ActionController::jumpTo(const ActionParameter& item) {
    if (!hasParameters(item, 5)) return doNothing();
    const auto& p = item.parameters;
    return engine::JumpTo::create(toFloat(p[0]), Vec2(toFloat(p[1]), toFloat(p[2])), toFloat(p[3]), toInt(p[4]));
}

FiniteTimeAction* ActionController::jumpBy(const ActionParameter& item) {
    if (!hasParameters(item, 5)) return doNothing();
    const auto& p = item.parameters;
    return engine::JumpBy::create(toFloat(p[0]), Vec2(toFloat(p[1]), toFloat(p[2])), toFloat(p[3]), toInt(p[4]));
}

FiniteTimeAction* ActionController::fadeIn(const ActionParameter& item) {
    if (!hasParameters(item, 1)) return doNothing();
    return engine::FadeIn::create(toFloat(item.parameters[0]));
}

FiniteTimeAction* ActionController::fadeOut(const ActionParameter& item) {
    if (!hasParameters(item, 1)) return doNothing();
    return engine::FadeOut::create(toFloat(item.parameters[0]));
}

FiniteTimeAction* ActionController::waitTime(const ActionParameter& item) {
    if (!hasParameters(item, 1)) return doNothing();
    // Whole seconds: the fraction of "1.5" is dropped.
    return engine::DelayTime::create(static_cast<float>(toInt(item.parameters[0])));
}

// The callback starts the animation and ends at once, so the next item of a sequence does not wait
// for the animation. playAnimationCallFuncDelay is the one that waits.
FiniteTimeAction* ActionController::playAnimationCallFuncND(const ActionParameter& item) {
    if (!hasParameters(item, 2)) return doNothing();
    engine::WeakRef<engine::Node> self(this);
    const std::string name = item.parameters[0];
    const int loop = toInt(item.parameters[1]);
    return engine::CallFunc::create([self, name, loop] {
        if (ActionController* controller = controllerOf(self)) controller->playAnimation(name, 0, loop, nullptr);
    });
}

// Builds two parts in order: a callback that starts the animation, and a wait. The animation's
// COMPLETE event ends the wait early; without that event it lasts at most 10 s.
FiniteTimeAction* ActionController::playAnimationCallFuncDelay(const ActionParameter& item) {
    if (!hasParameters(item, 2)) return doNothing();
    const std::string name = item.parameters[0];
    const float loop = toFloat(item.parameters[1]);
    delayRemaining = kAnimationWaitCap;
    // A looping animation never completes: the script does not wait for it.
    engine::SignalWait* wait = engine::SignalWait::create(loop != 0 ? 0 : kAnimationWaitCap);
    // The animation may keep the callback after the script was stopped, so the callback must not
    // assume that the wait or the controller still exists.
    engine::WeakRef<engine::SignalWait> weakWait(wait);
    engine::WeakRef<engine::Node> self(this);
    MovementCallback onMovement = [self, weakWait](engine::MovementEventType type) {
        ActionController* controller = controllerOf(self);
        if (!controller) return;
        if (type == engine::START) {
            controller->schedule(
                [self](float dt) {
                    if (ActionController* c = controllerOf(self)) c->delayRemaining -= dt;
                },
                0.1f, kTimeOutKey);
        } else if (type == engine::COMPLETE) {
            controller->unschedule(kTimeOutKey);
            // Ends this wait only; every other action goes on at the pace of the frames.
            if (engine::SignalWait* w = weakWait.get()) w->signal();
        }
    };
    engine::CallFunc* start = engine::CallFunc::create([self, name, loop, onMovement] {
        if (ActionController* controller = controllerOf(self)) {
            controller->playAnimation(name, 0, DecimalText::truncateToInt(loop), onMovement);
        }
    });
    return engine::Sequence::create(start, wait);
}

FiniteTimeAction* ActionController::douquCallFuncND(const ActionParameter& item) {
    // Captured now, like the item: the partner performs what this script meant when it was built,
    // and a partner released in the meantime reads null.
    engine::WeakRef<engine::Node> partner(getDouquObject());
    // The config is a plain pointer and is not kept alive by the action; it must exist until the
    // callback has run.
    AnimationConfigData* config = animationConfig;
    const ActionParameter copy = item;
    return engine::CallFunc::create([partner, config, copy] {
        if (ActionController* target = controllerOf(partner)) target->feedBack(copy, config);
    });
}

FiniteTimeAction* ActionController::moveToTarget(const ActionParameter& item) {
    if (!hasParameters(item, 3)) return doNothing();
    const auto& p = item.parameters;
    // Read now, while building: a partner that moves before the action starts is not followed.
    // With the partner at (300, 100), the offsets "-80" and "0" lead to (220, 100).
    const Vec2 target = partnerPosition();
    return engine::MoveTo::create(toFloat(p[0]), Vec2(target.x + toFloat(p[1]), target.y + toFloat(p[2])));
}

FiniteTimeAction* ActionController::moveByTarget(const ActionParameter& item) {
    if (!hasParameters(item, 3)) return doNothing();
    const auto& p = item.parameters;
    const Vec2 target = partnerPosition();
    const Vec2 here = getPosition();
    // The signs point from this controller to the partner, so a positive offset ends beyond the
    // partner and a negative one short of it. From x 100 with the partner at 300, "50" gives 350;
    // from x 500 it gives 250. Equal positions count as positive.
    const float sx = target.x - here.x < 0 ? -1.0f : 1.0f;
    const float sy = target.y - here.y < 0 ? -1.0f : 1.0f;
    return engine::MoveTo::create(toFloat(p[0]), Vec2(target.x + sx * toFloat(p[1]), target.y + sy * toFloat(p[2])));
}

// The offsets are added as in moveToTarget, whichever side the partner is on. The number of jumps
// goes through a float and is cut: "2.9" gives 2.
FiniteTimeAction* ActionController::jumpToTarget(const ActionParameter& item) {
    if (!hasParameters(item, 5)) return doNothing();
    const auto& p = item.parameters;
    const Vec2 target = partnerPosition();
    return engine::JumpTo::create(toFloat(p[0]), Vec2(target.x + toFloat(p[1]), target.y + toFloat(p[2])),
                                  toFloat(p[3]), DecimalText::truncateToInt(toFloat(p[4])));
}

// The parameters are file, loop flag and id. They are copied into the callback, which needs no
// controller, so the sound items hold no weak reference.
FiniteTimeAction* ActionController::playSoundEffect(const ActionParameter& item) {
    if (!hasParameters(item, 3)) return doNothing();
    const std::string file = item.parameters[0];
    const bool loop = toInt(item.parameters[1]) != 0;
    const int id = toInt(item.parameters[2]);
    return engine::CallFunc::create(
        [file, loop, id] { IDSSingleton<SoundEffectManager>::GetInstance()->playSoundEffect(file, loop, id); });
}

FiniteTimeAction* ActionController::stopSoundEffect(const ActionParameter& item) {
    if (!hasParameters(item, 1)) return doNothing();
    const int id = toInt(item.parameters[0]);
    return engine::CallFunc::create([id] { IDSSingleton<SoundEffectManager>::GetInstance()->stopSoundEffect(id); });
}

FiniteTimeAction* ActionController::pauseSoundEffect(const ActionParameter& item) {
    if (!hasParameters(item, 1)) return doNothing();
    const int id = toInt(item.parameters[0]);
    return engine::CallFunc::create([id] { IDSSingleton<SoundEffectManager>::GetInstance()->pauseSoundEffect(id); });
}

FiniteTimeAction* ActionController::resumeSoundEffect(const ActionParameter& item) {
    if (!hasParameters(item, 1)) return doNothing();
    const int id = toInt(item.parameters[0]);
    return engine::CallFunc::create([id] { IDSSingleton<SoundEffectManager>::GetInstance()->resumeSoundEffect(id); });
}

FiniteTimeAction* ActionController::stopAllSoundEffect(const ActionParameter&) {
    return engine::CallFunc::create([] { IDSSingleton<SoundEffectManager>::GetInstance()->stopAllSoundEffect(); });
}

FiniteTimeAction* ActionController::pauseAllSoundEffect(const ActionParameter&) {
    return engine::CallFunc::create([] { IDSSingleton<SoundEffectManager>::GetInstance()->pauseAllSoundEffect(); });
}

FiniteTimeAction* ActionController::resumeAllSoundEffect(const ActionParameter&) {
    return engine::CallFunc::create([] { IDSSingleton<SoundEffectManager>::GetInstance()->resumeAllSoundEffect(); });
}

FiniteTimeAction* ActionController::sequenceAction(const ActionParameter& item) { return buildComposite(item, false); }

FiniteTimeAction* ActionController::spawnAction(const ActionParameter& item) { return buildComposite(item, true); }

// The parameters are ids of other items. buildingIds holds the chain of composites being built,
// from the outermost to this one. Null means that nothing could be built, and the callers here
// leave such an item out.
FiniteTimeAction* ActionController::buildComposite(const ActionParameter& item, bool together) {
    if (!animationConfig || item.parameters.empty()) return nullptr;
    // With 32 composites already open the next one inside is refused, so the recursion depth stays
    // bounded even without a cycle.
    if (buildingIds.size() >= kMaxNesting) {
        engine::log("action item %d \"%s\" nests deeper than %zu items: refused", item.id, item.type.c_str(),
                    kMaxNesting);
        return nullptr;
    }
    buildingIds.push_back(item.id);
    std::vector<FiniteTimeAction*> members;
    for (const std::string& text : item.parameters) {
        const int id = toInt(text);
        // The search covers the open chain alone, so the same item may appear twice side by side.
        // If 5 contains 7 and 7 contains 5, the chain is 5, 7 when 5 turns up again; that member
        // is skipped and the others of 7 are still built.
        if (std::find(buildingIds.begin(), buildingIds.end(), id) != buildingIds.end()) {
            engine::log("action item %d \"%s\" contains item %d, which contains it: cycle refused", item.id,
                        item.type.c_str(), id);
            continue;
        }
        if (builtCount >= kMaxBuiltItems) {
            // At the ceiling the enclosing composites stop too, one after the other; the flag
            // keeps this to one message per build.
            if (!buildCut) {
                engine::log("action item %d \"%s\" builds more than %zu actions: the rest is refused", item.id,
                            item.type.c_str(), kMaxBuiltItems);
            }
            buildCut = true;
            break;
        }
        if (FiniteTimeAction* action = createActionByParameterData(animationConfig->itemOf(id))) {
            members.push_back(action);
        }
    }
    // Has to match the push above, so that the chain is right again for the next sibling; the loop
    // is left by its end or a break, not by a return.
    buildingIds.pop_back();
    if (members.empty()) return nullptr;
    if (together) return engine::Spawn::createWithVector(members);
    return engine::Sequence::createWithVector(members);
}

FiniteTimeAction* ActionController::directToTarget(const ActionParameter& item) {
    if (!hasParameters(item, 1)) return doNothing();
    const float a = toFloat(item.parameters[0]);
    engine::WeakRef<engine::Node> self(this);
    return engine::CallFunc::create([self, a] {
        ActionController* controller = controllerOf(self);
        if (!controller) return;
        // Unlike the target moves, this reads the partner's position when the callback runs, so
        // the controller faces where the partner is then.
        const Vec2 target = controller->partnerPosition();
        const float dx = controller->getPositionX() - target.x;
        const float dy = controller->getPositionY() - target.y;
        // Distances are compared in whole units. If the vertical one is larger, the facing stays;
        // at 10.7 across and 10.2 up both count as 10 and the turn goes on.
        if (std::trunc(std::fabs(dx)) < std::trunc(std::fabs(dy))) return;
        float ry = controller->getRotation3DY();
        // A dx below 0 means that this controller is left of its partner: 1 turns it to 180 and -1
        // to 0. On the right it is the reverse; the same x, or another parameter value, keeps the
        // angle.
        if (dx < 0) {
            if (a == 1) ry = 180;
            if (a == -1) ry = 0;
        } else if (dx > 0) {
            if (a == 1) ry = 0;
            if (a == -1) ry = 180;
        }
        controller->setRotation3D(controller->getRotation3DX(), ry, controller->getRotation());
    });
}

FiniteTimeAction* ActionController::directChange(const ActionParameter& item) {
    if (!hasParameters(item, 1)) return doNothing();
    const float code = toFloat(item.parameters[0]);
    engine::WeakRef<engine::Node> self(this);
    return engine::CallFunc::create([self, code] {
        ActionController* controller = controllerOf(self);
        if (!controller) return;
        float rx = controller->getRotation3DX(), ry = controller->getRotation3DY();
        // A code acts from one exact angle and leaves others alone: code 2 turns 0 to 180 but does
        // nothing at 90. Codes 1 and 2 change the y angle, 3 to 5 the x angle.
        if (code == 1 && ry == 180) {
            ry = 0;
        } else if (code == 2 && ry == 0) {
            ry = 180;
        } else if ((code == 3 || code == 4) && rx == 180) {
            rx = 0;
        } else if (code == 5 && rx == 0) {
            rx = 180;
        }
        controller->setRotation3D(rx, ry, controller->getRotation());
    });
}

FiniteTimeAction* ActionController::zOrderPriority(const ActionParameter& item) {
    if (!hasParameters(item, 1)) return doNothing();
    const bool inFront = toInt(item.parameters[0]) == 1;
    engine::WeakRef<engine::Node> self(this);
    return engine::CallFunc::create([self, inFront] {
        ActionController* controller = controllerOf(self);
        if (!controller) return;
        controller->setLocalZOrder(inFront ? 1 : 0);
        // The partner gets the opposite order, so one of the two is in front whichever value the
        // item has. It is looked up when the callback runs; without a partner just the own order
        // changes.
        if (ActionController* partner = controller->getDouquObject()) partner->setLocalZOrder(inFront ? 0 : 1);
    });
}

FiniteTimeAction* ActionController::showSayDlg(const ActionParameter& item) {
    if (!hasParameters(item, 8)) return doNothing();
    // The look is read once while building and copied into the callback, so showing it needs
    // neither the item nor another parse. An item that gives no look becomes an empty action.
    std::optional<SpeechBubble::Look> look = SpeechBubble::read(item);
    if (!look) return doNothing();
    engine::WeakRef<engine::Node> self(this);
    return engine::CallFunc::create([self, look = *look] {
        if (ActionController* controller = controllerOf(self)) SpeechBubble::show(controller, look);
    });
}
