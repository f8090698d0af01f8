/*
 * Fills the tools and the drawing through the facade, opens the panel, then walks both themes and
 * saves a picture of the panel and of five menus in each. The pens, the stamp and the recent
 * drawing are added before the panel opens and serve both rounds. Menu pictures are taken inside
 * the menu's own loop, since inMenu closes the menu before it returns. The scale argument only
 * goes into the picture names; nothing here sets the scale itself.
 */
#pragma once

// Pictures of the drawing panel in both themes at the entry's scale (QT_FONT_DPI): the panel with a step to undo,
// and each of its menus open: pen styles, stamps, shapes, recent drawings and the colour chooser.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/draw/draw_widget_fixture.h"

#include <QFile>

namespace draw_widget_fixture {

class DrawPictures : public DrawWidgetTest
{
protected:
    void keep(QString const& name)
    {
        // Parks the pointer two pixels inside the bottom right corner, so that it does not rest on
        // the button clicked last.
        test_support::moveCursorTo(panel.get(), QPoint(panel->width() - 2, panel->height() - 2));
        settle(300);
        test_support::keepWidgetPicture(*panel, name);
    }

    // The menu the click opens, as it shows.
    void keepMenu(char const* opener, QString const& name)
    {
        // A menu that fails to open or to close ends this call here, with the opener's name in the
        // message.
        ASSERT_TRUE(inMenu(part<QWidget>(opener), [&](QMenu* menu) {
            QTest::qWait(300);
            test_support::keepWidgetPicture(*menu, name);
        })) << opener;
        settle(100);
    }

    void keepAll(QString const& scale)
    {
        objects().addPenStyle(QColor(240, 60, 60), 6.);
        objects().addPenStyle(QColor(40, 200, 90), 12.);
        objects().addPenStyle(QColor(250, 220, 40), 20.);
        QString const stamp = files.filePath(QStringLiteral("star.svg"));
        QFile file(stamp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                   "<polygon points='10,1 12.5,7.5 19,7.5 14,12 16,19 10,15 4,19 6,12 1,7.5 7.5,7.5' fill='#f0a020'/>"
                   "</svg>");
        file.close();
        ASSERT_TRUE(objects().addStampFile(stamp));
        QImage picture(320, 180, QImage::Format_ARGB32);
        picture.fill(QColor(30, 90, 200));
        QString const recent = files.filePath(QStringLiteral("recent.png"));
        ASSERT_TRUE(picture.save(recent, "PNG"));
        objects().addRecentDrawing(recent);
        // A load starts the history anew, so the clear after opening is the one step to undo that
        // the panel shows.
        ASSERT_TRUE(objects().loadDrawing(id, recent));
        objects().setPaintWeight(8.f);
        QColor colour(40, 120, 240);
        colour.setAlphaF(0.8);
        objects().setPaintColor(colour);
        settle();
        open();
        ASSERT_TRUE(objects().clearDrawing(id));
        settle();
        for (QString const& theme : {test_support::nightTheme(), test_support::dayTheme()}) {
            SCOPED_TRACE(theme.toStdString());
            test_support::useTheme(*application, theme);
            settle(100);
            QString const tag = theme + QLatin1Char('_') + scale;
            keep(QStringLiteral("draw_panel_") + tag);
            keepMenu("drawPenArrow", QStringLiteral("draw_pens_") + tag);
            keepMenu("drawStampArrow", QStringLiteral("draw_stamps_") + tag);
            keepMenu("drawShapeArrow", QStringLiteral("draw_shapes_") + tag);
            keepMenu("drawMore", QStringLiteral("draw_overlays_") + tag);
            keepMenu("drawColor", QStringLiteral("draw_colour_") + tag);
        }
    }
};

} // namespace draw_widget_fixture
