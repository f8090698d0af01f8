#pragma once

// The capture-area selection on an X server whose 1280 x 1024 root is two displays side by side, the primary on the
// right, so that the desktop's origin is not the primary's corner; the program's start sets them before Qt
// connects. The dialog is driven by xdotool, through the X server, as a hand drives it.

#include "ui/desktop/custom_area_selection.h"

#include "tests/ui/x_keys.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace area_selection_test {

inline QRect const kLeftDisplay(0, 0, 640, 1024);
inline QRect const kPrimary(640, 0, 640, 1024);
// A window of one colour on the primary, inside the selection it starts with.
inline QRect const kRedWindow(900, 420, 100, 100);

using test_support::runXdotool;

// The middle 40 % of the primary each way: 256 of 640 and 409 of 1024, the margins halved.
inline QRect const kStart(QPoint(640 + 192, 307), QPoint(1279 - 192, 1023 - 307));

inline QStringList moveTo(QPoint const& p)
{
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

// A drag as a hand makes it: down at the start, through a few points on the way, up at the end.
inline QStringList drag(QPoint const& from, QPoint const& to)
{
    QStringList arguments = moveTo(from);
    arguments << QStringLiteral("mousedown") << QStringLiteral("1");
    for (int step = 1; step <= 5; ++step)
        arguments << moveTo(from + (to - from) * step / 5) << QStringLiteral("sleep") << QStringLiteral("0.02");
    arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    return arguments;
}

class CustomAreaSelectionTest : public ::testing::Test
{
protected:
    void TearDown() override { runXdotool(moveTo(QPoint(5, 5))); }

    // Builds the dialog, runs the step inside its modal loop once it is on the screen, and returns what exec()
    // gave. A dialog the step left open is rejected, so that no test can hang.
    int run(std::function<void(CustomAreaSelection&)> const& step)
    {
        dialog = std::make_unique<CustomAreaSelection>(0);
        QPointer<CustomAreaSelection> const shown(dialog.get());
        bool stepped = false;
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(shown.data()));
            QTest::qWait(100);
            step(*shown);
            stepped = true;
            for (int i = 0; i < 20 && shown && shown->isVisible(); ++i)
                QTest::qWait(20);
            if (shown && shown->isVisible()) {
                left = true;
                shown->reject();
            }
        });
        int const result = dialog->exec();
        EXPECT_TRUE(stepped);
        return result;
    }

    static QPoint boxCorner(CustomAreaSelection& shown)
    {
        return shown.findChild<QWidget*>(QStringLiteral("buttonBox"))->pos();
    }

    // Where the box lies for a selection, in the dialog's coordinates.
    static QPoint expectedBoxCorner(QRect const& selection)
    {
        return QPoint(selection.left() + (selection.width() - 93) / 2, selection.bottom() - 65) - kPrimary.topLeft();
    }

    std::unique_ptr<CustomAreaSelection> dialog;
    bool left = false;
};

} // namespace area_selection_test
