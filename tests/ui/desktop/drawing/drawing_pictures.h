/*
 * Plays strokes, clicks and typed text into the real drawing widgets and keeps what they paint as
 * picture files. keepAll loads each standard theme in turn and hands keepDesktop and
 * keepWhiteboard a suffix of theme and scale, so that one picture does not overwrite another. Each
 * of the two builds fresh settings and a fresh painter, sets a tool, calls settle() so that the
 * canvas has taken the change, and then sends mouse events at places computed from design points.
 * The order matters: a stroke sent before settle() could still meet the tool chosen before.
 */
#pragma once

// Pictures of the drawing for a person to look at, in both built-in themes: strokes of every tool over a patterned
// desktop, the text editor's stages, the cursors and the whiteboard. The program's entries run at 100 % and 200 %
// by their QT_FONT_DPI; lengths here are design points, scaled by the screen's DPI.

#include "tests/support/pictures.h"
#include "tests/ui/desktop/drawing/drawing_fixture.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/desktop/drawing/canvas.h"
#include "ui/desktop/drawing/text_editor.h"
#include "ui/desktop/drawing/tool_settings.h"
#include "ui/desktop/drawing/whiteboard.h"
#include "ui/desktop/drawing/whiteboard_settings.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>

namespace drawing_test {

using ui::desktop::drawing::Tool;

// Stands for the desktop under the see-through drawing: stripes, so that tints and erased places show.
class StripedDesktop : public QWidget
{
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Each stripe is 12 pixels wide and repeats every 24: blue from 0, 24, 48 and grey from
        // 12, 36, 60. These are plain pixels, so the stripes do not grow with the DPI.
        for (int x = 0; x < width(); x += 24)
            painter.fillRect(QRect(x, 0, 12, height()), QColor(70, 110, 160));
        for (int x = 12; x < width(); x += 24)
            painter.fillRect(QRect(x, 0, 12, height()), QColor(200, 205, 210));
    }
};

class DrawingPictures : public test_support::ThemedWidgets
{
protected:
    // Pixels per design point: 72 DPI gives 1.0 and 144 DPI gives 2.0.
    double ratio() const { return QGuiApplication::primaryScreen()->logicalDotsPerInchY() / 72.0; }
    QPoint at(int x, int y) const { return QPoint(int(x * ratio()), int(y * ratio())); }

    static void send(QWidget* to, QEvent::Type type, QPoint const& point, Qt::MouseButtons held,
                     Qt::KeyboardModifiers modifiers = {})
    {
        // A move is caused by no button, as Qt reports it; the button still down during a drag
        // travels in the held set instead.
        Qt::MouseButton const button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, to->mapToGlobal(point), button, held, modifiers);
        // Delivered before sendEvent returns, so the event may live on the stack.
        QApplication::sendEvent(to, &event);
    }

    // Needs at least one point. The release comes at the last point with no button held, since
    // Qt's set of held buttons leaves out the one just released.
    void stroke(ui::desktop::drawing::Canvas* canvas, QVector<QPoint> const& points,
                Qt::KeyboardModifiers modifiers = {})
    {
        send(canvas, QEvent::MouseButtonPress, points.first(), Qt::LeftButton, modifiers);
        for (QPoint const& point : points.mid(1))
            send(canvas, QEvent::MouseMove, point, Qt::LeftButton, modifiers);
        send(canvas, QEvent::MouseButtonRelease, points.last(), Qt::NoButton, modifiers);
    }

    void click(ui::desktop::drawing::Canvas* canvas, QPoint const& point)
    {
        send(canvas, QEvent::MouseButtonPress, point, Qt::LeftButton);
        send(canvas, QEvent::MouseButtonRelease, point, Qt::NoButton);
    }

    // A sine wave 12 points high either side of y, sampled every 4 points; wave(40, 20, 380) gives
    // 91 points with y between 28 and 52.
    QVector<QPoint> wave(int y, int from, int to) const
    {
        QVector<QPoint> points;
        for (int x = from; x <= to; x += 4)
            points.append(at(x, y + int(12 * std::sin(x / 15.0))));
        return points;
    }

    void keepCursor(QWidget& widget, QString const& name)
    {
        QPixmap const pixmap = widget.cursor().pixmap();
        // A cursor of a standard shape has no pixmap, so there is nothing to keep for it.
        if (!pixmap.isNull())
            test_support::keepPicture(pixmap.toImage().convertToFormat(QImage::Format_ARGB32), name);
    }

    void keepAll(QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            QString const suffix = QStringLiteral("%1_%2").arg(QLatin1String(theme.name), scale);
            keepDesktop(suffix);
            keepWhiteboard(suffix);
        }
    }

    void keepDesktop(QString const& suffix)
    {
        // The canvas is given pointers to the settings and the model. Both are declared before the
        // desktop that owns the canvas, so they are destroyed after it.
        ui::desktop::drawing::ToolSettings tools;
        ui::desktop::drawing::Painter model;
        StripedDesktop desktop;
        auto* const canvas = new ui::desktop::drawing::Canvas();
        canvas->setToolSettings(&tools);
        canvas->setPainter(&model);
        // Alpha 1 of 255 leaves the stripes practically unchanged; keep() swaps this colour out
        // while it paints the canvas alone.
        canvas->setBackgroundColor(QColor(128, 128, 128, 1));
        auto* const layout = new QVBoxLayout(&desktop);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(canvas);
        desktop.resize(at(400, 260).x(), at(400, 260).y());
        showTopLevel(&desktop);

        // The see-through window as a compositor shows it over the desktop: what the canvas paints, with its own
        // alpha, over the stripes.
        auto keep = [&](char const* what) {
            settle();
            QImage picture(desktop.size(), QImage::Format_ARGB32_Premultiplied);
            // Without the DrawChildren flag the canvas is left out, so the picture starts with the
            // stripes alone.
            desktop.render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            {
                QPainter painter(&picture);
                // Just the strokes and the editor are to lie over the stripes, so the background
                // goes for this one painting and comes back right after it.
                canvas->setBackgroundColor(Qt::transparent);
                painter.drawImage(0, 0, test_support::paintedAlone(*canvas));
                canvas->setBackgroundColor(QColor(128, 128, 128, 1));
            }
            test_support::keepPicture(picture.convertToFormat(QImage::Format_ARGB32),
                                      QStringLiteral("drawing_%1_%2").arg(QLatin1String(what), suffix));
        };
        tools.setColor(QColor(230, 30, 60));
        tools.setWeight(ratio() * 6);
        tools.setTool(Tool::Pen);
        settle();
        keepCursor(*canvas, QStringLiteral("drawing_cursor_brush_%1").arg(suffix));
        stroke(canvas, wave(40, 20, 380));
        click(canvas, at(30, 90));
        tools.setWeight(ratio() * 14);
        settle();
        keepCursor(*canvas, QStringLiteral("drawing_cursor_ring_%1").arg(suffix));
        stroke(canvas, {at(60, 90), at(200, 120), at(300, 60)}, Qt::ShiftModifier);
        tools.setTool(Tool::Marker);
        settle();
        keepCursor(*canvas, QStringLiteral("drawing_cursor_marker_%1").arg(suffix));
        stroke(canvas, wave(60, 40, 360));
        click(canvas, at(380, 100));
        tools.setTool(Tool::Eraser);
        settle();
        // Runs down x = 200 across the pen and marker strokes. The stamps come later and lie
        // around y = 150, so they stay whole.
        stroke(canvas, {at(200, 10), at(200, 130)});
        core::video::paint::StampSettings stamp;
        stamp.addIcon(QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'><path "
                                 "d='M10 1l2.6 6.3 6.8.5-5.2 4.4 1.6 6.6L10 15.3 4.2 18.8l1.6-6.6L.6 7.8l6.8-.5z' "
                                 "fill='#ffb400' stroke='#7a4a00'/></svg>"));
        stamp.setSizeRange(2.0);
        stamp.setScatterRange(0.02);
        tools.setStamp(stamp);
        tools.setTool(Tool::Stamp);
        tools.setWeight(ratio() * 12);
        settle();
        stroke(canvas, wave(150, 30, 370));
        keep("strokes");

        tools.setTool(Tool::Text);
        tools.setColor(QColor(20, 20, 20));
        settle();
        keepCursor(*canvas, QStringLiteral("drawing_cursor_text_%1").arg(suffix));
        click(canvas, at(60, 190));
        auto* const editor = canvas->findChild<ui::desktop::drawing::TextEditor*>();
        // A failure here ends keepDesktop alone; keepAll goes on with the whiteboard.
        ASSERT_NE(editor, nullptr);
        keep("editor_empty");
        QTest::keyClicks(editor->textField(), QStringLiteral("Look here"));
        QTest::keyClick(editor->textField(), Qt::Key_Return);
        QTest::keyClicks(editor->textField(), QStringLiteral("and here"));
        keep("editor_typing");
        // The same place is clicked twice, with a picture after each click to show the two steps
        // apart.
        click(canvas, at(300, 220));
        keep("editor_placing");
        click(canvas, at(300, 220));
        keep("editor_committed");
    }

    void keepWhiteboard(QString const& suffix)
    {
        ui::desktop::drawing::whiteboard::Settings settings;
        ui::desktop::drawing::ToolSettings tools;
        ui::desktop::drawing::Painter model;
        // Destroyed before the settings and the painter it was given, which are declared above it.
        ui::desktop::drawing::Whiteboard board(&settings);
        board.setToolSettings(&tools);
        board.setPainter(&model);
        board.show(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board.window()));
        auto* const canvas = board.window()->findChild<ui::desktop::drawing::Canvas*>();
        tools.setColor(QColor(30, 90, 220));
        tools.setWeight(ratio() * 8);
        tools.setTool(Tool::Pen);
        settle();
        stroke(canvas, wave(200, 100, 700));
        tools.setTool(Tool::Marker);
        settle();
        stroke(canvas, {at(120, 300), at(680, 300)});
        settle();
        test_support::keepWidgetPicture(*board.window(), QStringLiteral("drawing_whiteboard_%1").arg(suffix));
        board.hide();
    }
};

} // namespace drawing_test
