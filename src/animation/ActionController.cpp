#include "src/animation/ActionController.h"

#include "engine/action/DelayTime.h"
#include "src/animation/AnimationConfigData.h"

ActionController* ActionController::create() {
    auto* c = new ActionController();
    return engine::created(c, c->init());
}
bool ActionController::init() { return engine::Node::init(); }
ActionController::ActionController() {}
ActionController::~ActionController() = default;
const std::vector<std::string>& ActionController::vocabulary() {
    static const std::vector<std::string> names{"moveBy",
                                                "moveTo",
                                                "scaleBy",
                                                "scaleTo",
                                                "rotateTo",
                                                "rotateBy",
                                                "jumpTo",
                                                "jumpBy",
                                                "fadeIn",
                                                "fadeOut",
                                                "waitTime",
                                                "playAnimationCallFuncND",
                                                "playAnimationCallFuncDelay",
                                                "douquCallFuncND",
                                                "moveToTarget",
                                                "moveByTarget",
                                                "jumpToTarget",
                                                "playSoundEffect",
                                                "stopSoundEffect",
                                                "pauseSoundEffect",
                                                "resumeSoundEffect",
                                                "stopAllSoundEffect",
                                                "pauseAllSoundEffect",
                                                "resumeAllSoundEffect",
                                                "sequenceAction",
                                                "spawnAction",
                                                "directToTarget",
                                                "directChange",
                                                "zOrderPriority",
                                                "showSayDlg"};
    return names;
}
void ActionController::feedBack(ActionParameter, AnimationConfigData*) {}
void ActionController::setDouquObject(ActionController* partner) { douquObject = partner; }
ActionController* ActionController::getDouquObject() { return static_cast<ActionController*>(douquObject.get()); }
void ActionController::playAnimation(std::string, int, int, MovementCallback) {}
engine::FiniteTimeAction* ActionController::createMainActionSequence(std::vector<int>) {
    return engine::DelayTime::create(0);
}
engine::FiniteTimeAction* ActionController::createActionByParameterData(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::buildComposite(const ActionParameter&, bool) { return nullptr; }
engine::FiniteTimeAction* ActionController::tooFewParameters(const ActionParameter&, size_t) { return nullptr; }
engine::Vec2 ActionController::partnerPosition() { return engine::Vec2(); }
engine::FiniteTimeAction* ActionController::moveBy(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::moveTo(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::scaleBy(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::scaleTo(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::rotateTo(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::rotateBy(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::jumpTo(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::jumpBy(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::fadeIn(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::fadeOut(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::waitTime(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::playAnimationCallFuncND(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::playAnimationCallFuncDelay(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::douquCallFuncND(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::moveToTarget(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::moveByTarget(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::jumpToTarget(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::playSoundEffect(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::stopSoundEffect(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::pauseSoundEffect(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::resumeSoundEffect(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::stopAllSoundEffect(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::pauseAllSoundEffect(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::resumeAllSoundEffect(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::sequenceAction(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::spawnAction(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::directToTarget(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::directChange(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::zOrderPriority(const ActionParameter&) { return nullptr; }
engine::FiniteTimeAction* ActionController::showSayDlg(const ActionParameter&) { return nullptr; }
