#pragma once

#include "ui/application.h"

#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace test_support {

// A real application object for the theme's colours and a small window for tool tips and balloons to point at,
// placed where there is room for them on every side on the offscreen screen.
template <class Base = ::testing::Test> class AnchoredPopupTest : public Base
{
protected:
    void SetUp() override
    {
        application = std::make_unique<ui::Application>();
        widget = std::make_unique<QWidget>();
        widget->setGeometry(300, 250, 60, 24);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }

    void TearDown() override
    {
        widget.reset();
        application.reset();
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<QWidget> widget;
};

} // namespace test_support
