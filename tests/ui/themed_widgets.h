#pragma once

#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

namespace test_support {

// The first descendant of that class. Several of the controls' classes declare no meta-object of their own, so
// findChild() would take any widget of their base for them.
template <class T> T* descendantOfType(QObject const* parent)
{
    for (QObject* const child : parent->findChildren<QObject*>())
        if (T* const found = dynamic_cast<T*>(child))
            return found;
    return nullptr;
}

// Widgets as the program shows them: a real application object for the theme, the store of built-in icons, and
// animations on the test's clock. A fixture that keeps widgets of its own deletes them before calling TearDown.
class ThemedWidgets : public SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
    }

    void TearDown() override
    {
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        SteppedAnimations::TearDown();
    }

    static void showTopLevel(QWidget* widget)
    {
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
        QApplication::processEvents();
    }

    // Queued slots run, animations finish, and what was deleted later is gone, as after a turn of the event loop.
    void settle()
    {
        QApplication::processEvents();
        QApplication::processEvents();
        m_now += 2000;
        stepAt(m_now);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Events handled (and what was deleted later gone) until the condition holds, at most the time given.
    static bool waitFor(std::function<bool()> const& condition, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!condition()) {
            if (clock.elapsed() > ms)
                return false;
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return true;
    }

    std::unique_ptr<ui::Application> application;
};

} // namespace test_support
