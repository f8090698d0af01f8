/*
 * Draws the seek bar over a layer that shows a 6000-second colour source and keeps four pictures
 * for each theme. drawAll builds a new host, slider and presenter per theme, then takes that one
 * slider through its states in order, so each picture carries what the step before left behind.
 * keep grabs the host alone, while keepWithBalloon puts two separate windows on one sheet.
 */
#pragma once

// Pictures of the seek bar in both built-in themes, for a person to look at: empty, part played, with the pointer's
// preview and with the time balloon over it. The 100 % and 200 % sheets are two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/tools/common/tool_widgets_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/common/progress_slider.h"

#include <QPainter>

namespace tool_widgets {

class ProgressSliderPictures : public ToolWidgetsTest
{
protected:
    // The scale text only goes into the picture names and changes nothing that is drawn.
    void drawAll(char const* scale)
    {
        auto const layer = newLayer();
        ASSERT_TRUE(layer);
        showColour(*layer->player(), Seconds(6000));
        for (auto const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            QWidget host;
            paintThemeGround(host);
            host.resize(int(260_dpx), int(30_dpy));
            auto* const slider = new ui::tools::common::ProgressSlider(&host);
            slider->setGeometry(int(10_dpx), (host.height() - slider->sizeHint().height()) / 2,
                                host.width() - int(20_dpx), slider->sizeHint().height());
            // Declared after the host, so it is destroyed before the host deletes the slider it
            // works on.
            ui::tools::common::ProgressSliderPresenter presenter(slider);
            presenter.setLayer(&layers(), layerId(layer));
            // Room above the bar for the balloon.
            host.move(200, 300);
            showTopLevel(&host);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));

            keep(host, QStringLiteral("progress_slider_empty") + suffix);
            slider->setProgress(0.35);
            settle();
            keep(host, QStringLiteral("progress_slider_played") + suffix);
            // Three quarters along lies past the 0.35 played part, so the preview shows beyond it;
            // the balloon reads about 75 minutes of the 100.
            QPoint const pointed(slider->width() * 3 / 4, slider->height() / 2);
            test_support::moveCursorTo(slider, pointed);
            QMouseEvent move(QEvent::MouseMove, pointed, slider->mapToGlobal(pointed), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
            settle();
            keep(host, QStringLiteral("progress_slider_hover") + suffix);
            keepWithBalloon(host, QStringLiteral("progress_slider_balloon") + suffix);
            // Without this the pointer could still rest over the bar when the next theme's empty
            // picture is taken.
            test_support::moveCursorAway();
        }
    }

    static void keep(QWidget& widget, QString const& name)
    {
        test_support::keepPicture(test_support::widgetPicture(widget), name);
    }

    // The host with the balloon window drawn where it stands on the screen.
    static void keepWithBalloon(QWidget& host, QString const& name)
    {
        QWidget* balloon = nullptr;
        // The balloon is known only by being a visible frameless top-level window other than the
        // host; of several, the last one is taken.
        for (QWidget* const window : QApplication::topLevelWidgets())
            if (window != &host && window->isVisible() && (window->windowFlags() & Qt::FramelessWindowHint))
                balloon = window;
        // A failure leaves this helper only, so drawAll goes on with the next theme.
        ASSERT_NE(balloon, nullptr) << name.toStdString();
        QRect const hostRect(host.mapToGlobal(QPoint()), host.size());
        QRect const balloonRect(balloon->mapToGlobal(QPoint()), balloon->size());
        // With a 260 by 30 host at (200, 300) and a 40 by 20 balloon at (350, 270), the union
        // starts at (200, 270) and is 260 by 60; the host is then drawn at (0, 30) and the balloon
        // at (150, 0).
        QRect const both = hostRect.united(balloonRect);
        QImage sheet(both.size() * host.devicePixelRatioF(), QImage::Format_ARGB32);
        // The sheet is sized in device pixels; with the ratio set, the painter works in the same
        // logical units as the rectangles.
        sheet.setDevicePixelRatio(host.devicePixelRatioF());
        sheet.fill(Qt::transparent);
        QPainter painter(&sheet);
        painter.drawPixmap(hostRect.topLeft() - both.topLeft(), host.grab());
        painter.drawPixmap(balloonRect.topLeft() - both.topLeft(), balloon->grab());
        painter.end();
        test_support::keepPicture(sheet, name);
    }
};

} // namespace tool_widgets
