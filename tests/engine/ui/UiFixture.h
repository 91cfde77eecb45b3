#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/node/Scene.h"
#include "engine/render/Image.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Widget.h"
#include "tests/support/TestSupport.h"

// A running scene to put widgets in, touches injected in design points, and a check that every
// object made during the test is gone at its end.
class UiFixture : public ::testing::Test {
protected:
    using Code = engine::EventTouch::EventCode;

    void SetUp() override {
        _live = engine::Ref::liveCount();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        testsupport::stepFrames(1);
    }

    void TearDown() override {
        engine::Director::getInstance()->end();
        engine::TextureCache::destroyInstance();
        engine::LayoutLoader::destroyInstance();
        EXPECT_EQ(engine::Ref::liveCount(), _live) << "objects leaked by the test";
    }

    static void touch(Code phase, engine::Vec2 point) {
        engine::Director::getInstance()->getEventDispatcher()->injectTouch(phase, point);
    }
    static void tap(engine::Vec2 point) {
        touch(Code::BEGAN, point);
        touch(Code::ENDED, point);
    }
    // Press, move in `steps` even steps (one frame each), release at `to`.
    static void drag(engine::Vec2 from, engine::Vec2 to, int steps = 5) {
        touch(Code::BEGAN, from);
        for (int i = 1; i <= steps; ++i) {
            touch(Code::MOVED, from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            testsupport::stepFrames(1);
        }
        touch(Code::ENDED, to);
    }

    // A w x h PNG of one colour, written under the test's temporary folder; answers its path.
    std::string writePicture(const std::string& name, int w, int h, uint32_t argb = 0xff3366ccu) {
        engine::Image image(w, h);
        image.clear(argb);
        const std::string path = dir.path() + name;
        EXPECT_TRUE(image.savePNG(path)) << path;
        return path;
    }

    // Records what a widget reports, in order ("BEGAN", "MOVED", "ENDED", "CANCELED", "click").
    struct Recorder {
        std::vector<std::string> events;
        void attach(engine::Widget* widget) {
            widget->addTouchEventListener([this](engine::Ref*, engine::Widget::TouchEventType type) {
                static const char* names[] = {"BEGAN", "MOVED", "ENDED", "CANCELED"};
                events.push_back(names[static_cast<int>(type)]);
            });
            widget->addClickEventListener([this](engine::Ref*) { events.push_back("click"); });
        }
        size_t count(const std::string& name) const {
            size_t n = 0;
            for (const auto& e : events) n += e == name;
            return n;
        }
    };

    engine::Scene* scene = nullptr;
    testsupport::TempDir dir;

private:
    long _live = 0;
};
