#pragma once

// Animations on a clock the test moves, stepped by the test rather than by the 20 ms timer: the event loop never
// runs in these tests, so the timer never fires.

#include "ui/helpers/animation/animation_manager.h"

#include <gtest/gtest.h>

namespace test_support {

class SteppedAnimations : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::helpers::animation::initializeAnimationManager();
        ui::helpers::animation::AnimationManager::instance()->setClock([this] { return m_now; });
    }
    void TearDown() override { ui::helpers::animation::deinitializeAnimationManager(); }

    void stepAt(qint64 now)
    {
        m_now = now;
        ui::helpers::animation::AnimationManager::instance()->step();
    }

    qint64 m_now = 1000;
};

} // namespace test_support
