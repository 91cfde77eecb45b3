#pragma once

#include <gtest/gtest.h>

#include "engine/app/Director.h"
#include "engine/base/Ref.h"
#include "engine/node/Scene.h"
#include "tests/support/TestSupport.h"

// Runs a fresh scene for the test and checks that every Ref it made is gone afterwards.
class CoreFixture : public testing::Test {
protected:
    void SetUp() override {
        engine::AutoreleasePool::getInstance()->clear();
        _liveAtStart = engine::Ref::liveCount();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        testsupport::stepFrames(1);
    }

    void TearDown() override {
        testsupport::resetEngine();
        EXPECT_EQ(engine::Ref::liveCount(), _liveAtStart) << "objects made by the test are still alive";
    }

    engine::Scene* scene = nullptr;

private:
    long _liveAtStart = 0;
};
