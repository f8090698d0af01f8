#pragma once

// The tool frames' shared pieces shown for real: the interface's application object for the theme, the store of
// built-in icons and animations on the test's clock; on an X display of the test's own the pointer comes through the
// X server (xdotool). At 72 DPI a design point is a pixel.

#include "tests/support/eventually.h"
#include "tests/ui/themed_widgets.h"
#include "tests/ui/x_keys.h"
#include "ui/containers/drag_and_drop/dragable_favorite_wrapper.h"
#include "ui/tools/widget_factory.h"
#include "ui/tools/widget_id.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

namespace tool_frames_test {

using ui::containers::drag_and_drop::DragableFavoriteWrapper;
using ui::tools::WidgetFactory;
using ui::tools::WidgetId;

inline QString n(int value)
{
    return QString::number(value);
}

// A tool's body: a block of one colour and height, with the tool's number written on it.
class ToolBody : public QWidget
{
public:
    ToolBody(QColor color, int height, QString label) : color(color), label(std::move(label))
    {
        setFixedHeight(height);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), color);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, label);
    }

private:
    QColor const color;
    QString const label;
};

// A tool widget in its favourite frame, as the factory hands the favourites' out: the frame answers with its tool.
class ToolFrame : public DragableFavoriteWrapper
{
public:
    ToolFrame(WidgetId id, QWidget* body) : DragableFavoriteWrapper(body), id(id) {}
    WidgetId widgetId() override { return id; }

private:
    WidgetId const id;
};

// Makers for tools, registered with the factory for the fixture's life: each makes a framed block of its own colour
// and counts what it was asked for.
class ToolMakers
{
public:
    void add(WidgetId id, QColor color, int height = 60)
    {
        registrations.push_back(std::make_unique<WidgetFactory::Registration>(id, [this, id, color, height](auto*) {
            ++asked[id];
            order.push_back(id);
            auto* const frame = new ToolFrame(id, new ToolBody(color, height, QStringLiteral("Tool %1").arg(int(id))));
            made.push_back(frame);
            return frame;
        }));
    }

    std::map<WidgetId, int> asked;
    std::vector<WidgetId> order;
    std::vector<QPointer<ToolFrame>> made;

private:
    std::vector<std::unique_ptr<WidgetFactory::Registration>> registrations;
};

class ToolFramesTest : public test_support::ThemedWidgets
{
protected:
    // Queued slots run, animations end, and what was deleted later is gone.
    void settle()
    {
        for (int round = 0; round < 2; ++round) {
            QApplication::processEvents();
            QApplication::processEvents();
            stepAt(m_now + 2000);
        }
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }

    static QPoint centreOf(QWidget const* widget) { return widget->mapToGlobal(widget->rect().center()); }

    static bool clickAt(QPoint at)
    {
        return test_support::runXdotool({"mousemove", n(at.x() + 1), n(at.y()), "sleep", "0.05", "mousemove", n(at.x()),
                                         n(at.y()), "sleep", "0.05", "click", "1"});
    }

    // Press at `from`, move in small steps past the start distance, rest at `to`, release.
    static bool pointerDrag(QPoint from, QPoint to)
    {
        QStringList arguments{"mousemove", n(from.x()), n(from.y()), "sleep", "0.1", "mousedown", "1"};
        int const steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QPoint const p = from + (to - from) * i / steps;
            arguments << "mousemove" << n(p.x()) << n(p.y()) << "sleep"
                      << "0.04";
        }
        arguments << "mousemove" << n(to.x() + 1) << n(to.y()) << "sleep"
                  << "0.2"
                  << "mousemove" << n(to.x()) << n(to.y()) << "sleep"
                  << "0.05"
                  << "mouseup"
                  << "1";
        return test_support::runXdotoolRunningEvents(arguments);
    }
};

} // namespace tool_frames_test
