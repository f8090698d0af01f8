#pragma once

// Pictures of the Overlay Mode strip for a person to look at, in both built-in themes: collapsed at the left edge,
// revealed, and with each of its three lists open in the balloon beside it. The strip and the balloon are drawn with
// their own alpha over a grey ground, each where it sits on the screen.

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/video_overlay/strip_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/balloon.h"
#include "ui/dialogs/video_overlay/buttons/audio_button.h"
#include "ui/dialogs/video_overlay/buttons/stream_button.h"
#include "ui/dialogs/video_overlay/buttons/tool_button.h"

#include <QPainter>

namespace strip_test {

class StripPictures : public StripWidgets
{
protected:
    // The windows over a grey ground, each at its place on the screen.
    static QImage sheetOf(QList<QWidget*> const& windows)
    {
        QRect area;
        for (QWidget* const window : windows)
            area |= window->geometry();
        area = area.adjusted(0, -8, 16, 8);
        QImage sheet(area.size(), QImage::Format_ARGB32);
        sheet.fill(QColor(128, 128, 128));
        QPainter painter(&sheet);
        for (QWidget* const window : windows)
            painter.drawImage(window->geometry().topLeft() - area.topLeft(),
                              window->grab().toImage().convertToFormat(QImage::Format_ARGB32));
        return sheet;
    }

    void keepAll(QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            ui::app()->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            auto keep = [&](QList<QWidget*> const& windows, char const* what) {
                QTest::qWait(100);
                test_support::keepPicture(
                    sheetOf(windows),
                    QStringLiteral("strip_%1_%2_%3").arg(QLatin1String(what), QLatin1String(theme.name), scale));
            };
            show();
            QWidget* const strip = overlay->stripWindow();
            // Out, then in again by itself: nothing is under the pointer here.
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return strip->width() >= stripSize().width(); }));
            QTest::qWait(300);
            keep({strip}, "revealed");
            ASSERT_TRUE(
                test_support::eventuallyRunningEvents([&] { return strip->width() < stripSize().width(); }, 5000));
            keep({strip}, "collapsed");

            // Each list opens the strip's one balloon, which keeps the strip out.
            overlay->showTools();
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return strip->width() >= stripSize().width(); }));
            struct List
            {
                char const* name;
                std::function<void()> open;
            };
            List const lists[] = {
                {"presets", [&] { emit tabs().presetsButton()->clicked(Qt::NoModifier); }},
                {"microphones", [&] { emit tabs().audioButton()->clicked(); }},
                {"streaming", [&] { emit tabs().streamButton()->clicked(Qt::NoModifier); }},
            };
            for (List const& list : lists) {
                list.open();
                ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return tabs().hasActiveTab(); }));
                QTest::qWait(400);
                keep({strip, tabs().balloon()->window()}, list.name);
                tabs().balloon()->hide();
                QApplication::processEvents();
            }
            application->setVideoOverlay(nullptr);
            overlay.reset();
        }
    }
};

} // namespace strip_test
