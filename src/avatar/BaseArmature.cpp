/*
 * Runs an avatar: builds an armature per animation, dresses it and plays scripts on it. A choice
 * goes into skinData at once, then through requestSkin to the download; the answer reaches
 * resPathCallFun, which enters the folder in skinPaths through defaultSkinData, and
 * updateArmatureSkin puts what that table holds on the armature. Both tables outlive the armature,
 * so a new one can be dressed without new requests. Scripts are built into sequences from a
 * configuration and started with runScript.
 */
#include "src/avatar/BaseArmature.h"

#include <memory>
#include <vector>

#include "engine/action/CallFunc.h"
#include "engine/action/Sequence.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/node/DrawNode.h"
#include "engine/node/SceneHost.h"
#include "src/animation/AnimationConfigData.h"
#include "src/animation/DecimalText.h"
#include "src/avatar/DressType.h"
#include "src/avatar/MKItemDataManager.h"
#include "src/resource/DataBase.h"
#include "src/resource/MKResourceExists.h"

namespace {

const char* const kStandbyConfig = "AnimatonData/animationconfig/standby.xml";
// A pid or a worn folder of "0": nothing chosen, nothing worn.
const char* const kNone = "0";
// The keys of the default body and underclothes in the worn table.
const char* const kBodyKey = "body";
const char* const kUnderclothesKey = "underclothes";

MKItemData::MKItemDataManager* items() { return MKItemData::MKItemDataManager::GetInstance(); }

engine::EventDispatcher* dispatcher() { return engine::sceneHost().getEventDispatcher(); }

}  // namespace

BaseArmature* BaseArmature::create(const std::string& gender) {
    auto* avatar = new BaseArmature();
    return engine::created(avatar, avatar->init(gender));
}

BaseArmature::BaseArmature() {
    skinPaths[kBodyKey] = "AnimatonData/DefaultSkin/default_body_girl";
    skinPaths[kUnderclothesKey] = "AnimatonData/DefaultSkin/default_underclothes_girl";
    initSkinData();
}

// The node's own teardown unregisters both listeners.
BaseArmature::~BaseArmature() = default;

bool BaseArmature::init(const std::string& gender) {
    if (!ActionController::init()) return false;
    // A fade of the avatar fades what is seen: the armature and everything hung on it.
    setCascadeOpacityEnabled(true);
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    setRoleGender(gender);
    return true;
}

bool BaseArmature::onTouchBegan(engine::Touch*, engine::Event*) { return true; }
void BaseArmature::onTouchMoved(engine::Touch*, engine::Event*) {}
void BaseArmature::onTouchEnded(engine::Touch*, engine::Event*) {}
void BaseArmature::movementCallback(engine::Armature*, engine::MovementEventType, const std::string&) {}
void BaseArmature::update(float) {}

// Changes the table and the name prefix only: an armature already shown keeps its skeleton until
// createArmature and its skins until updateArmatureSkin runs again.
void BaseArmature::setRoleGender(const std::string& gender) {
    roleGender = gender;
    skinPaths[kBodyKey] = "AnimatonData/DefaultSkin/default_body_" + gender;
    skinPaths[kUnderclothesKey] = "AnimatonData/DefaultSkin/default_underclothes_" + gender;
}

void BaseArmature::initSkinData() {
    for (int fid = 1; fid <= 9; ++fid) skinData[std::to_string(fid)] = kNone;
}

bool BaseArmature::hiddenByDress(const std::string& fid) {
    // Goes by the chosen table, not the worn one, so hiding starts with the choice of a dress,
    // before its download has answered.
    return (fid == DressType::kClothes || fid == DressType::kTrousers) && skinData[DressType::kDress] != kNone;
}

// ---- the armature -----------------------------------------------------------------------

int BaseArmature::createArmature(const std::string& name) {
    // The old armature goes first, so a failure further down leaves the avatar with none and the
    // member null.
    if (armature) {
        armature->removeFromParent();
        armature = nullptr;
    }
    // Gender "girl" and name "walk" give "AnimatonData/exportjson/girl_walk/girl_walk.ExportJson",
    // with "girl_walk0.png" and "girl_walk0.plist" beside it.
    const std::string fullName = roleGender + "_" + name;
    const std::string basePath = "AnimatonData/exportjson/" + fullName + "/" + fullName;
    const std::string exportPath = basePath + ".ExportJson";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string exportFull = files->fullPathForFilename(exportPath);
    const std::string imageFull = files->fullPathForFilename(basePath + "0" + ".png");
    const std::string listFull = files->fullPathForFilename(basePath + "0" + ".plist");
    if (exportFull.empty()) {
        MKResourceExists::GetInstance()->resourceExists(MKResourceExists::ArmatureOrSprite, exportPath);
        return 0;
    }
    engine::ArmatureDataManager* data = engine::ArmatureDataManager::getInstance();
    if (!imageFull.empty() && !listFull.empty())
        data->addArmatureFileInfo(imageFull, listFull, exportPath);
    else
        data->addArmatureFileInfo("", "", exportPath);
    engine::Armature* built = engine::Armature::create(fullName);
    if (!built) return 0;
    armature = built;
    armature->setCascadeOpacityEnabled(true);
    armature->setPosition(0, 0);
    armature->getAnimation()->setFrameEventCallFunc([this](engine::Bone* bone, const std::string& text, int origin,
                                                           int current) { onFrameEvent(bone, text, origin, current); });
    addChild(armature);
    // Runs after the new armature is set, because the overlay takes its content size. Editing is
    // switched off each time, so it does not carry over to the next animation.
    initEditEdge();
    setEnableEditState(false);
    return 1;
}

void BaseArmature::playAnimation(std::string name, int durationTo, int loop, MovementCallback callback) {
    // With no armature built nothing plays, and the callback is not called.
    if (!createArmature(name)) return;
    updateArmatureSkin();
    armature->getAnimation()->setMovementEventCallFunc(
        [callback](engine::Armature* played, engine::MovementEventType type, const std::string& movementID) {
            if (type == engine::START)
                engine::log("_START Armature %s  Play %s", played->getName().c_str(), movementID.c_str());
            else if (type == engine::COMPLETE)
                engine::log("_COMPLETE Armature %s  Play %s", played->getName().c_str(), movementID.c_str());
            if (callback) callback(type);
        });
    armature->getAnimation()->playWithIndex(0, durationTo, loop);
}

void BaseArmature::onFrameEvent(engine::Bone*, const std::string& eventText, int, int) {
    // The variant is read from the fifth character on; a shorter text names none.
    if (eventText.size() < 5) return;
    // "abcd-1" gives -1. Text with no digits from the fifth character on reads as 0 and so counts
    // as variant 0.
    const int variant = DecimalText::toInt(eventText.substr(4));
    if (variant != 0 && variant != 1 && variant != -1) return;
    updateArmatureSkin();
    for (const auto& [boneName, value] : items()->getInterfaceBoneVariants()) {
        engine::Armature* item = MKItemData::MKItemDataManager::findInterfaceArmature(armature, boneName);
        // An item shows when its bone's value is the negative of the variant: value 1 shows for
        // variant -1, value 0 for variant 0. This follows updateArmatureSkin so that the
        // visibility set here is applied last.
        if (item) item->setVisible(value + variant == 0);
    }
}

// ---- choosing and wearing ----------------------------------------------------------------

void BaseArmature::setRoleSkinByType(const std::string& fid, const std::string& pid, SkinCallback callback) {
    // Recorded before the request, because the answer may come within the call and resPathCallFun
    // drops an answer whose pid is not the chosen one.
    skinData[fid] = pid;
    // With the choice already "0", hiddenByDress no longer holds back clothes and trousers, so
    // their pids, kept in skinData under the dress, are requested again. The callback is passed on
    // only in the last branch; taking a type off does not call it.
    if (fid == DressType::kDress && pid == kNone) {
        defaultSkinData(DressType::kDress, kNone);
        requestSkin(DressType::kClothes, skinData[DressType::kClothes], nullptr);
        requestSkin(DressType::kTrousers, skinData[DressType::kTrousers], nullptr);
    } else if (pid == kNone) {
        defaultSkinData(fid, kNone);
    } else {
        requestSkin(fid, pid, std::move(callback));
    }
}

void BaseArmature::requestSkin(const std::string& fid, const std::string& pid, SkinCallback callback) {
    // An answer within the call is a copy already current; a later one comes from a download,
    // whose files may have replaced what the item skin data manager read before (once for all
    // the avatars that waited for it).
    auto inCall = std::make_shared<bool>(true);
    // The flag is shared by pointer because the lambda can outlive this call. It turns false just
    // after downLoadRes returns, which is how the lambda tells a later answer from an immediate
    // one.
    DataBase::GetInstance()->downLoadRes(
        pid,
        [this, inCall, fid, pid, callback](std::string path) {
            if (!*inCall && !path.empty())
                items()->notePackageFetched(path, DataBase::GetInstance()->selectDateBase("MD5", pid));
            resPathCallFun(path, fid, pid, callback);
        },
        this);
    *inCall = false;
}

void BaseArmature::resPathCallFun(std::string resPath, std::string fid, std::string pid, SkinCallback callback) {
    if (resPath.empty()) {
        if (callback) callback(0);
        return;
    }
    // Called before the checks that follow, so it hears 1 even when the answer is then dropped as
    // outdated or hidden. A new choice made inside it is seen by the check.
    if (callback) callback(1);
    // A later choice for the type wins over a slower download of an earlier one.
    auto chosen = skinData.find(fid);
    if (chosen == skinData.end() || chosen->second != pid) return;
    if (fid == DressType::kDress) {
        // skinPaths drops clothes and trousers, but skinData keeps their pids, from which
        // setRoleSkinByType requests them again when the dress comes off.
        if (pid != kNone) {
            defaultSkinData(DressType::kClothes, kNone);
            defaultSkinData(DressType::kTrousers, kNone);
            defaultSkinData(DressType::kDress, resPath);
        } else {
            defaultSkinData(DressType::kDress, kNone);
        }
        return;
    }
    // The folder is dropped here; taking off the dress requests it again.
    if (hiddenByDress(fid)) return;
    defaultSkinData(fid, resPath);
}

void BaseArmature::defaultSkinData(const std::string& key, const std::string& path) {
    if (path.empty()) return;
    skinPaths[key] = path;
    updateArmatureSkin();
}

void BaseArmature::updateArmatureSkin() {
    // Without an armature only the tables have changed; playAnimation runs this again once it has
    // built one.
    if (!armature) return;
    MKItemData::MKItemDataManager* manager = items();
    const std::string dress = skinPaths[DressType::kDress];
    if (dress == kNone) {
        manager->removeSkinByFid(DressType::kDress, armature);
        manager->removeInterFaceArmatureFid(DressType::kDress, armature);
    } else {
        // The item data is loaded before the display change that draws on it; the loop below keeps
        // the same order.
        manager->addItemSkinDataFromFile(dress);
        manager->changeDisplayFromFile(dress, armature);
    }
    for (const auto& [key, path] : skinPaths) {
        if (key == DressType::kDress || hiddenByDress(key)) continue;
        if (path == kNone) {
            manager->removeSkinByFid(key, armature);
            manager->removeInterFaceArmatureFid(key, armature);
        } else {
            manager->addItemSkinDataFromFile(path);
            manager->changeDisplayFromFile(path, armature);
        }
    }
}

void BaseArmature::setSkindata(std::map<std::string, std::string> map) {
    // The whole map is in place before the first request, so hiddenByDress sees a chosen dress
    // whatever the order of the keys. The loop walks the parameter because setRoleSkinByType
    // writes to skinData.
    skinData = map;
    for (const auto& [fid, pid] : map) setRoleSkinByType(fid, pid, nullptr);
    if (armature) updateArmatureSkin();
}

void BaseArmature::undressAllSkin() {
    // Reset first: taking the dress off requests clothes and trousers from skinData, which must no
    // longer hold the old pids. The keys are copied because setRoleSkinByType writes to skinPaths
    // during the walk.
    initSkinData();
    std::vector<std::string> keys;
    for (const auto& entry : skinPaths) keys.push_back(entry.first);
    // The default body and underclothes are not dresses: they stay on.
    for (const std::string& key : keys)
        if (key != kBodyKey && key != kUnderclothesKey) setRoleSkinByType(key, kNone, nullptr);
}

void BaseArmature::changeSkinByResPath(const std::string& fid, const std::string& path) {
    skinData[fid] = path;
    if (!armature) return;
    items()->addItemSkinDataFromFile(path);
    items()->changeDisplayFromFile(path, armature);
}

void BaseArmature::changeSkinByResPath(const std::string& path) {
    if (!armature) return;
    items()->addItemSkinDataFromFile(path);
    // The type is known only from the loaded item, hence load, look up, then record; a folder that
    // yields no item changes nothing worn. Being in skinPaths, it is put on again by later
    // updates.
    ItemSkinData* item = items()->getItemSkinDataFromFile(path);
    if (!item) return;
    skinPaths[item->type] = path;
    items()->changeDisplayFromFile(path, armature);
}

// ---- scripts ----------------------------------------------------------------------------

void BaseArmature::setCombinationAnimation(const std::string& path) {
    items()->addAnimationConfigFromFile(path);
    setAnimationConfigData(items()->getAnimationConfigDataFromFile(path));
    combinationConfigPath = path;
}

void BaseArmature::playCombinationAnimation(int times, std::function<void()> callback) {
    // When no animation is selected or no sequence comes out, the callback is not called.
    if (!isExistAnimation()) return;
    engine::FiniteTimeAction* sequence = createMainActionSequence(getAnimationConfigData()->getActionIdList());
    if (!sequence) return;
    const size_t built = lastBuildSize();
    engine::CallFunc* then = nullptr;
    // With times = 3 the sequence runs, then the function calls itself with 2 and later with 1,
    // whose end calls the callback. Each round builds from the configuration selected at that
    // moment, so a change made during a round takes effect with the next.
    if (times - 1 < 1) {
        then = engine::CallFunc::create([callback] {
            if (callback) callback();
        });
    } else {
        // The action runs on this avatar, so it ends with it.
        then = engine::CallFunc::create([this, times, callback] { playCombinationAnimation(times - 1, callback); });
    }
    runScript(engine::Sequence::create(sequence, then), built);
}

void BaseArmature::playStandyAnimation() {
    setCombinationAnimation(kStandbyConfig);
    playCombinationAnimation(1, nullptr);
}

void BaseArmature::feedBack(ActionParameter parameter, AnimationConfigData* config) {
    if (!config) return;
    // A reaction still running is not started again: reactions that lead to further reactions
    // would otherwise multiply with every call. It runs until its last action is done (or, when
    // stopped early, until its sequence is released).
    const std::pair<const AnimationConfigData*, int> key(config, parameter.id);
    // The key pairs the configuration's address with the item id, so equal ids in two
    // configurations do not block each other.
    auto running = reactions.find(key);
    if (running != reactions.end()) {
        // A dead reference marks a sequence released before its last action could erase the entry;
        // the entry goes and the reaction starts anew.
        if (running->second.get()) {
            engine::log("reaction %d to the partner is still running on this avatar: not started again", parameter.id);
            return;
        }
        reactions.erase(running);
    }
    std::vector<int> ids;
    for (const std::string& text : parameter.parameters) ids.push_back(DecimalText::toInt(text));
    std::vector<engine::FiniteTimeAction*> actions = buildItems(*config, ids, "partner's call");
    if (actions.empty()) return;
    const size_t built = lastBuildSize();
    engine::WeakRef<engine::Node> self(this);
    // This closing action holds the avatar weakly and erases the entry only if the avatar still
    // exists.
    actions.push_back(engine::CallFunc::create([self, key] {
        if (auto* avatar = static_cast<BaseArmature*>(self.get())) avatar->reactions.erase(key);
    }));
    // Nothing is recorded when runScript starts nothing, so the next call can try the reaction
    // again.
    if (engine::Action* started = runScript(engine::Sequence::createWithVector(actions), built))
        reactions[key] = started;
}

// ---- the edit overlay -------------------------------------------------------------------

void BaseArmature::initEditEdge() {
    // The old overlay is taken down before its replacement is built; without an armature the new
    // one gets a default size.
    if (editOverlay) editOverlay->remove();
    editOverlay = std::make_unique<EditOverlay>(this, armature ? armature->getContentSize() : engine::Size());
}

void BaseArmature::setEnableEditState(bool on) {
    if (editOverlay) editOverlay->setEnabled(on);
}

bool BaseArmature::getEnableEditState() const { return editOverlay && editOverlay->isEnabled(); }
