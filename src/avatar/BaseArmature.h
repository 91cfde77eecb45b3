#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/armature/ArmatureAnimation.h"
#include "src/animation/ActionController.h"
#include "src/avatar/EditOverlay.h"

namespace engine {
class Armature;
class Bone;
class DrawNode;
class Event;
class Touch;
}  // namespace engine

// The avatar: a node showing one user's character in that user's dresses, playing armature
// animations and animation scripts (it is an ActionController). It owns at most one engine
// armature, built per animation from the export of its gender, and keeps two tables: the
// dresses chosen (fid -> pid) and the item folders worn (key -> folder). Chosen dresses are
// fetched through the resource records with the avatar as the download host, so an answer
// never reaches a released avatar. Engine thread only.
class BaseArmature : public ActionController {
public:
    // Called with 1 when a chosen dress is ready (before it is put on), 0 when it is not.
    using SkinCallback = std::function<void(int)>;

    // Autoreleased; never null for a gender text ("girl", "boy").
    static BaseArmature* create(const std::string& gender);

    // Performs the items that `parameter` lists, looked up in `config` (may be null), one after
    // the other on this avatar; an empty list runs nothing. While the reaction to the same call
    // (the same item of the same configuration) still runs here, it is not started again (one
    // log line); the scripts running on the avatar are bounded (see runScript).
    void feedBack(ActionParameter parameter, AnimationConfigData* config) override;
    // Builds the armature of `name` for this gender, dresses it and plays its first movement;
    // `durationTo` (blend frames) and `loop` of -1 take the export's own values. `callback`
    // (may be empty) hears every movement event.
    void playAnimation(std::string name, int durationTo, int loop, MovementCallback callback) override;

    using ActionController::init;
    // Installs the touch listener (see onTouchBegan) and sets the gender; true.
    virtual bool init(const std::string& gender);
    // The avatar's own touch listener: claims every touch without swallowing it, so nothing
    // below loses a touch; moved and ended do nothing.
    virtual bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    virtual void onTouchMoved(engine::Touch* touch, engine::Event* event);
    virtual void onTouchEnded(engine::Touch* touch, engine::Event* event);
    // Empty; playAnimation installs the handler that logs and reports.
    virtual void movementCallback(engine::Armature* armature, engine::MovementEventType type,
                                  const std::string& movementID);
    // Loads (through the item skin data manager) and selects a configuration; null when the
    // file cannot be loaded.
    virtual void setCombinationAnimation(const std::string& path);
    // Runs the selected configuration's main sequence `times` times (once for times <= 1), then
    // `callback` (may be empty) once.
    virtual void playCombinationAnimation(int times, std::function<void()> callback);
    // Sets the gender and the default body and underclothes folders of it.
    virtual void setRoleGender(const std::string& gender);
    // All nine fids of skinData to "0".
    virtual void initSkinData();
    // Takes every dress off; the default body and underclothes stay on.
    virtual void undressAllSkin();
    // Replaces the chosen dresses by `map` (fid -> pid) and requests each.
    virtual void setSkindata(std::map<std::string, std::string> map);
    // Re-applies the worn items to the current armature: the dress first, then every other key
    // in text order, so "body" and "underclothes" come last.
    virtual void updateArmatureSkin();
    // Puts the item folder `path` on directly (no download), chosen for `fid`.
    virtual void changeSkinByResPath(const std::string& fid, const std::string& path);
    // Puts the item folder `path` on, worn under its own type name.
    virtual void changeSkinByResPath(const std::string& path);
    // The standby configuration, once.
    virtual void playStandyAnimation();
    // Chooses dress `pid` for `fid` ("0" takes the type off); `callback` may be empty.
    virtual void setRoleSkinByType(const std::string& fid, const std::string& pid, SkinCallback callback);
    // Records `path` as worn under `key` and re-applies; an empty path does nothing.
    virtual void defaultSkinData(const std::string& key, const std::string& path);
    // The answer of a download started by setRoleSkinByType.
    virtual void resPathCallFun(std::string resPath, std::string fid, std::string pid, SkinCallback callback);
    // Replaces the armature by the export of `name` for this gender; 1 built, 0 not.
    virtual int createArmature(const std::string& name);

    // Frame events of the armature: a variant (text from its fifth character on, -1, 0 or 1)
    // re-applies the skins and shows the item armatures of that variant.
    void onFrameEvent(engine::Bone* bone, const std::string& eventText, int originFrame, int currentFrame);

    // The edit overlay (frame and move, scale and rotate handles) of the current armature.
    void initEditEdge();
    void setEnableEditState(bool on);
    bool getEnableEditState() const;

    // Not scheduled; the armature updates itself.
    void update(float dt) override;

    // May be null (before the first animation, or when it could not be built).
    engine::Armature* getArmature() const { return armature; }
    const std::string& getRoleGender() const { return roleGender; }
    const std::map<std::string, std::string>& getSkinData() const { return skinData; }
    const std::map<std::string, std::string>& getSkinPaths() const { return skinPaths; }
    const std::string& getCombinationConfigPath() const { return combinationConfigPath; }
    // May be null before the first armature.
    engine::DrawNode* getEditFrame() const { return editOverlay ? editOverlay->getFrame() : nullptr; }
    // The handle being dragged: 1 move, 0 scale, 2 rotate.
    int getEditOperation() const { return editOverlay ? editOverlay->getOperation() : EditOverlay::Move; }

protected:
    BaseArmature();
    ~BaseArmature() override;

private:
    // Asks the resource records for `pid` with this avatar as host; resPathCallFun answers.
    void requestSkin(const std::string& fid, const std::string& pid, SkinCallback callback);
    // Whether `fid` is clothes or trousers while a dress is chosen: they are neither put on nor
    // taken off then.
    bool hiddenByDress(const std::string& fid);

    std::string combinationConfigPath;
    // A child of this node while set.
    engine::Armature* armature = nullptr;
    std::string roleGender;
    // fid -> pid text, "0" for none.
    std::map<std::string, std::string> skinData;
    // key (fid, "body", "underclothes", or a type name) -> item folder, "0" for nothing.
    std::map<std::string, std::string> skinPaths;
    // Reactions to a partner's calls, by the calling item (configuration, id), while they run.
    std::map<std::pair<const AnimationConfigData*, int>, engine::WeakRef<engine::Action>> reactions;
    // The edit overlay of the current armature; none before the first.
    std::unique_ptr<EditOverlay> editOverlay;
};
