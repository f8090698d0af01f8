#pragma once

// Dialogs shown for real: the interface's application object with its theme manager, a main window on the
// offscreen screen, and the animations on a clock the test moves. A modal wait runs a nested event loop, so what
// the user would do while a dialog waits is queued before the dialog is shown and runs inside that loop.

#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/application.h"
#include "ui/common/dialog_widget.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace dialog_test {

inline QImage picture(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Runs the step inside the next modal wait (or whatever event loop runs next).
inline void whileWaiting(std::function<void()> step)
{
    QTimer::singleShot(0, qApp, std::move(step));
}

// Processes events until the condition holds or ten seconds pass. Inside a step of whileWaiting (itself a posted
// event) the glib dispatcher leaves events posted before the step until something wakes it, so they are sent here
// as a running loop would send them between a user's actions.
inline bool waitFor(std::function<bool()> const& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000)
            return false;
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A dialog of a fixed size hint and a colour of its own, so that its picture can be told from another's.
class SwatchDialog : public ui::common::DialogWidget
{
public:
    explicit SwatchDialog(QColor const& color, QSize const& hint = QSize(200, 100),
                          ui::common::DialogWidgetIndents const& indents = ui::common::DialogWidgetIndents())
        : DialogWidget(nullptr, false, indents), color(color), hint(hint)
    {}

    QSize sizeHint() const override { return hint; }

    int closes = 0;
    QColor color;
    QSize hint;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), color);
    }
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        DialogWidget::closeEvent(event);
    }
};

class DialogTest : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        // The dialogs' buttons draw the program's own icons, as in the program.
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        mainWindowHost = ui::main::MainWindow::createDialogHost();
        window = mainWindowHost->windowWidget();
        window->resize(640, 480);
        mainWindowHost->show();
    }

    void TearDown() override
    {
        window = nullptr;
        mainWindowHost.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        SteppedAnimations::TearDown();
    }

    // Moves the clock on by the milliseconds and steps the running animations.
    void advance(qint64 ms) { stepAt(m_now + ms); }

    std::unique_ptr<ui::Application> application;
    // The main window as far as dialogs need it, and its widget.
    std::unique_ptr<ui::main::MainWindow> mainWindowHost;
    QWidget* window = nullptr;
};

} // namespace dialog_test
