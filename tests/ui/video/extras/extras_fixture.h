#pragma once

// The picture's buttons and painters on a real engine root and a real interface application object (theme, icons,
// settings store in the test's fresh home folder). At 72 DPI a design point is a pixel.

#include "tests/support/eventually.h"
#include "tests/ui/main/layouts/layouts_fixture.h"
#include "tests/ui/menu_entries.h"
#include "ui/controls/tooltip/tooltip.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <functional>

namespace extras_fixture {

// A live-looking picture to paint the posters and the animation on: a gradient with a few shapes.
inline QImage scenePicture(QSize const& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 110, 160));
    gradient.setColorAt(1, QColor(200, 150, 80));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(230, 230, 230));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(size.width() / 6, size.height() / 4, size.width() / 4, size.height() / 2));
    painter.setBrush(QColor(60, 60, 60));
    painter.drawRect(QRect(size.width() * 3 / 5, size.height() / 3, size.width() / 4, size.height() / 3));
    return image;
}

class ExtrasTest : public layouts_fixture::LayoutsTest
{
protected:
    // The themed tool tip's text of a control; empty when it has none.
    static QString tooltipOf(QObject const* control)
    {
        auto const* const tooltip = control ? control->findChild<ui::controls::Tooltip*>() : nullptr;
        return tooltip ? tooltip->tooltip() : QString();
    }

    // Runs `check` inside the pop-up's own loop once it shows, then closes whatever is still open with Escape;
    // `open` opens it and returns when it has closed. False when nothing opened.
    static bool whileOpen(std::function<void(QWidget*)> const& check, std::function<void()> const& open)
    {
        bool ran = false;
        bool opened = false;
        QTimer::singleShot(50, [&] {
            for (int i = 0; i < 250 && !QApplication::activePopupWidget() && !QApplication::activeModalWidget(); ++i)
                QTest::qWait(20);
            QWidget* window = QApplication::activePopupWidget();
            if (!window)
                window = QApplication::activeModalWidget();
            if (window) {
                opened = true;
                QTest::qWaitForWindowExposed(window);
                QTest::qWait(100);
                check(window);
                for (int i = 0; i < 4 && QApplication::activePopupWidget(); ++i)
                    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
            }
            ran = true;
        });
        open();
        for (int i = 0; i < 600 && !ran; ++i)
            QTest::qWait(10);
        return opened;
    }

    // The entries of a menu window, an empty text for a separator.
    static QStringList texts(QWidget const* window) { return test_support::menuTexts(window); }

    static QAction* entry(QWidget const* window, QString const& text) { return test_support::menuEntry(window, text); }

    // The bounding box of the pixels that differ from the reference by more than a small amount.
    static QRect changedArea(QImage const& reference, QImage const& drawn)
    {
        QRect area;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x) {
                QColor const a = reference.pixelColor(x, y);
                QColor const b = drawn.pixelColor(x, y);
                if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 24)
                    area |= QRect(x, y, 1, 1);
            }
        }
        return area;
    }
};

} // namespace extras_fixture
