#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/action/FiniteTimeAction.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/WeakRef.h"
#include "engine/node/Node.h"
#include "src/animation/ActionParameter.h"

class AnimationConfigData;

// A node that turns the action items of an animation configuration into engine actions (moves,
// jumps, fades, turns, speech bubbles, sounds, armature animations) for itself to run, and that
// can be paired with a partner controller. The avatar derives from it. Engine thread only.
class ActionController : public engine::Node {
public:
    // Called with each movement event (start, complete, loop complete) of a played animation.
    using MovementCallback = std::function<void(engine::MovementEventType)>;
    // Builds the action of one item; answers a new autoreleased action, or null.
    using Handler = engine::FiniteTimeAction* (ActionController::*)(const ActionParameter&);

    // The most actions one build makes (a main sequence, a partner's items, a composite), and
    // the most that the scripts running on one controller may hold together.
    static constexpr size_t kMaxScriptActions = 10000;

    static ActionController* create();
    bool init() override;

    // One action type of the vocabulary: its name in configurations and the handler building it.
    struct ActionType {
        const char* name;
        Handler handler;
    };
    // The thirty types, in the vocabulary's order; the constructor fills `handlers` from it.
    static const std::vector<ActionType>& actionTypes();
    // Their names, in the same order.
    static const std::vector<std::string>& vocabulary();

    // Does nothing here; the avatar performs the items that `parameter` lists, looked up in
    // `config` (may be null).
    virtual void feedBack(ActionParameter parameter, AnimationConfigData* config);
    // The partner (may be null). Held weakly: it reads null once the partner is released.
    virtual void setDouquObject(ActionController* partner);
    // May be null.
    virtual ActionController* getDouquObject();
    // Does nothing here; the avatar builds and plays the armature animation `name` and reports its
    // movement events to `callback` (may be empty). A controller that cannot play never calls it.
    virtual void playAnimation(std::string name, int durationTo, int loop, MovementCallback callback);

    // The whole main sequence of `ids` (see the handlers): a 0 s delay without a configuration,
    // null for no ids or when no id builds an action. It takes at most kMaxScriptActions
    // actions; the rest of the ids is dropped with one log line.
    engine::FiniteTimeAction* createMainActionSequence(std::vector<int> ids);
    // The number of actions the last build made (composites' members included).
    size_t lastBuildSize() const { return builtCount; }
    // Runs `script`, built with `actions` actions, on this node unless the scripts still running
    // here would then hold more than kMaxScriptActions (one log line when that is reached, and
    // null). Answers the action run.
    engine::Action* runScript(engine::FiniteTimeAction* script, size_t actions);
    // The actions of the scripts started by runScript that are still running (a script counts
    // until the end of the frame that finished it).
    size_t runningScriptActions();
    // The action of `item` by its type; null for a type outside the vocabulary.
    engine::FiniteTimeAction* createActionByParameterData(const ActionParameter& item);

    bool isExistAnimation() const { return animationConfig != nullptr; }
    // May be null; not owned (configurations live in the item skin data manager).
    AnimationConfigData* getAnimationConfigData() const { return animationConfig; }
    // Must outlive every action built from it; may be null.
    void setAnimationConfigData(AnimationConfigData* config) { animationConfig = config; }

    // One handler per type, named as the type, in the vocabulary's order.
    engine::FiniteTimeAction* moveBy(const ActionParameter& item);
    engine::FiniteTimeAction* moveTo(const ActionParameter& item);
    engine::FiniteTimeAction* scaleBy(const ActionParameter& item);
    engine::FiniteTimeAction* scaleTo(const ActionParameter& item);
    engine::FiniteTimeAction* rotateTo(const ActionParameter& item);
    engine::FiniteTimeAction* rotateBy(const ActionParameter& item);
    engine::FiniteTimeAction* jumpTo(const ActionParameter& item);
    engine::FiniteTimeAction* jumpBy(const ActionParameter& item);
    engine::FiniteTimeAction* fadeIn(const ActionParameter& item);
    engine::FiniteTimeAction* fadeOut(const ActionParameter& item);
    engine::FiniteTimeAction* waitTime(const ActionParameter& item);
    engine::FiniteTimeAction* playAnimationCallFuncND(const ActionParameter& item);
    engine::FiniteTimeAction* playAnimationCallFuncDelay(const ActionParameter& item);
    engine::FiniteTimeAction* douquCallFuncND(const ActionParameter& item);
    engine::FiniteTimeAction* moveToTarget(const ActionParameter& item);
    engine::FiniteTimeAction* moveByTarget(const ActionParameter& item);
    engine::FiniteTimeAction* jumpToTarget(const ActionParameter& item);
    engine::FiniteTimeAction* playSoundEffect(const ActionParameter& item);
    engine::FiniteTimeAction* stopSoundEffect(const ActionParameter& item);
    engine::FiniteTimeAction* pauseSoundEffect(const ActionParameter& item);
    engine::FiniteTimeAction* resumeSoundEffect(const ActionParameter& item);
    engine::FiniteTimeAction* stopAllSoundEffect(const ActionParameter& item);
    engine::FiniteTimeAction* pauseAllSoundEffect(const ActionParameter& item);
    engine::FiniteTimeAction* resumeAllSoundEffect(const ActionParameter& item);
    engine::FiniteTimeAction* sequenceAction(const ActionParameter& item);
    engine::FiniteTimeAction* spawnAction(const ActionParameter& item);
    engine::FiniteTimeAction* directToTarget(const ActionParameter& item);
    engine::FiniteTimeAction* directChange(const ActionParameter& item);
    engine::FiniteTimeAction* zOrderPriority(const ActionParameter& item);
    engine::FiniteTimeAction* showSayDlg(const ActionParameter& item);

protected:
    ActionController();
    ~ActionController() override;

    // Not owned; may be null.
    AnimationConfigData* animationConfig = nullptr;
    std::map<std::string, Handler> handlers;
    // The partner, always an ActionController (a weak reference needs a complete type, and this
    // class is not one yet here); read it through getDouquObject().
    engine::WeakRef<engine::Node> douquObject;
    // Seconds left of the wait of the latest "playAnimationCallFuncDelay" action.
    float delayRemaining = 0;

    // The actions of the items of `ids` looked up in `config`, in order, as one build: at most
    // kMaxScriptActions, the rest dropped with a line naming `what` the list is.
    std::vector<engine::FiniteTimeAction*> buildItems(const AnimationConfigData& config, const std::vector<int>& ids,
                                                      const char* what);

private:
    // The items that `item`'s parameters name, one after the other or all at once; null without
    // a configuration or when none builds. Refuses (with a log line) an item that contains itself
    // and nesting or fan-out beyond what a script needs, which would never end or exhaust memory.
    engine::FiniteTimeAction* buildComposite(const ActionParameter& item, bool together);
    // Whether `item` has the `count` parameters its type reads; logs a line when it has not.
    bool hasParameters(const ActionParameter& item, size_t count);
    // The instant that stands for an item that cannot be performed.
    static engine::FiniteTimeAction* doNothing();
    // The partner's position, (0, 0) without a partner.
    engine::Vec2 partnerPosition();

    // Ids of the composite items being built, innermost last.
    std::vector<int> buildingIds;
    // Items built since the outermost build began, and whether it has been cut short.
    size_t builtCount = 0;
    bool buildCut = false;
    // Lists being built (buildItems), which count as one build.
    int listBuilds = 0;
    // Scripts started by runScript, with the actions each was built with.
    struct RunningScript {
        engine::WeakRef<engine::Action> action;
        size_t actions;
    };
    std::vector<RunningScript> runningScripts;
    // Whether the last runScript was refused at the ceiling (its line is said once).
    bool atScriptCeiling = false;
};
