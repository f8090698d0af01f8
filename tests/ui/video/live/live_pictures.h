#pragma once

// Pictures of both previews as the screen shows them, on the theme's dark ground as the content widgets set it, in
// both themes at the entry's scale (QT_FONT_DPI).

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/live/live_fixture.h"
#include "tests/ui/video/live/live_screen.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/dpi.h"
#include "ui/video/live_gl_renderer.h"
#include "ui/video/live_renderer.h"
#include "tests/support/ui_services.h"

#include <functional>

namespace live_pictures {

class LivePictures : public live_fixture::LivePreviewTest
{
protected:
    void keepAll(QString const& scale)
    {
        // The first start's scene: one empty layer, with the live controls' add-source mark over it.
        keepBoth(QStringLiteral("empty_"), scale, [](QImage const& shot, QColor const& ground) {
            return shot.pixelColor(shot.width() / 4, shot.height() / 2) != ground;
        });
        QColor const colour(200, 60, 30);
        showColourLive(colour);
        keepBoth(QStringLiteral("playing_"), scale, [colour](QImage const& shot, QColor const&) {
            return live_fixture::channelDistance(shot.pixelColor(shot.width() / 2, shot.height() / 2), colour) <= 4;
        });
    }

    void keepBoth(QString const& state, QString const& scale,
                  std::function<bool(QImage const&, QColor const&)> const& shown)
    {
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            QColor const ground = application->themeManager()->currentTheme()->backgroundDark();
            QString const tag = theme + QLatin1Char('_') + scale;
            std::unique_ptr<ui::video::ILiveRenderer> const previews[] = {
                std::make_unique<ui::video::LiveGLRenderer>(core(), test_support::uiServices()), std::make_unique<ui::video::LiveRenderer>(core(), test_support::uiServices())};
            char const* const names[] = {"gl_preview_", "painter_preview_"};
            for (int i = 0; i < 2; ++i) {
                QWidget* const widget = previews[i]->widget();
                previews[i]->setBackgroundColor(ground);
                widget->setWindowFlag(Qt::FramelessWindowHint);
                widget->setGeometry(QRect(QPoint(0, 0), ui::helpers::considerDpi(QSize(640, 480))));
                widget->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
                QImage shot;
                ASSERT_TRUE(test_support::eventuallyRunningEvents([&] {
                    shot = live_screen::screenPicture(*widget);
                    return !shot.isNull() && shown(shot, ground);
                }));
                // The engine's picture of an empty layer moves; a moment more lets the mark be drawn over it.
                QTest::qWait(100);
                shot = live_screen::screenPicture(*widget);
                test_support::keepPicture(shot, QLatin1String(names[i]) + state + tag);
                widget->hide();
            }
        }
    }
};

} // namespace live_pictures
