#pragma once

#include <cmath>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "src/animation/ActionController.h"
#include "src/animation/AnimationConfigData.h"
#include "tests/support/CoreFixture.h"

// One "item" element of a configuration.
inline std::string itemXml(int id, const std::string& type, std::initializer_list<std::string> parameters) {
    std::string xml = "<item id=\"" + std::to_string(id) + "\" type=\"" + type + "\" name=\"\">";
    for (const std::string& p : parameters) xml += "<parameter par=\"" + p + "\"/>";
    return xml + "</item>";
}

// A controller whose animations are played by a stand-in for the armature: the animations it
// knows start on the next frame and complete after their length in seconds (unless looping),
// through the engine's scheduler, so their events come on stepped frames like an armature's.
// An animation it does not know cannot play and sends no event. It records what partners ask
// of it.
class StandInController : public ActionController {
public:
    static StandInController* create() {
        auto* c = new StandInController();
        return engine::created(c, c->init());
    }

    void playAnimation(std::string name, int durationTo, int loop, MovementCallback callback) override {
        played.push_back(name + " " + std::to_string(durationTo) + " " + std::to_string(loop));
        auto found = lengths.find(name);
        if (found == lengths.end()) return;
        scheduleOnce(
            [callback](float) {
                if (callback) callback(engine::START);
            },
            0, "standInStart");
        if (loop == 0) {
            scheduleOnce(
                [callback](float) {
                    if (callback) callback(engine::COMPLETE);
                },
                found->second, "standInComplete");
        }
    }

    void feedBack(ActionParameter parameter, AnimationConfigData* config) override {
        ++*feedBackCount;
        fedItems.push_back(parameter);
        fedConfigs.push_back(config);
    }

    float getDelayRemaining() const { return delayRemaining; }

    std::map<std::string, float> lengths;
    std::vector<std::string> played;
    // Counted outside the node, so a test can read it after the node is gone.
    int* feedBackCount = &ownCount;
    std::vector<ActionParameter> fedItems;
    std::vector<AnimationConfigData*> fedConfigs;

private:
    int ownCount = 0;
};

// A running scene, a configuration and controllers placed on the scene.
class ScriptFixture : public CoreFixture {
protected:
    // Fills the configuration from item elements and a main sequence of ids.
    void load(const std::string& items, std::initializer_list<int> mainIds) {
        std::string xml = "<data><mainSequnce>";
        for (int id : mainIds) xml += "<parameter par=\"" + std::to_string(id) + "\"/>";
        xml += "</mainSequnce><actions>" + items + "</actions></data>";
        ASSERT_TRUE(config.loadConfigText(xml, "test configuration"));
    }

    template <typename T = StandInController>
    T* place(float x, float y) {
        T* controller = T::create();
        controller->setPosition(x, y);
        controller->setAnimationConfigData(&config);
        scene->addChild(controller);
        return controller;
    }

    // Builds the main sequence on `controller` and runs it there; false when nothing was built.
    bool play(ActionController* controller) {
        engine::FiniteTimeAction* sequence = controller->createMainActionSequence(config.getActionIdList());
        if (!sequence) return false;
        controller->runAction(sequence);
        return true;
    }

    static void stepSeconds(double seconds) {
        testsupport::stepFrames(static_cast<int>(std::lround(seconds / testsupport::kFrame)));
    }

    // Frames stepped until `done` holds, or -1 after `limit` frames.
    static int framesUntil(const std::function<bool()>& done, int limit) {
        for (int frames = 1; frames <= limit; ++frames) {
            testsupport::stepFrames(1);
            if (done()) return frames;
        }
        return -1;
    }

    // Lives past every action built from it: the fixture's TearDown stops them first.
    AnimationConfigData config;
};
