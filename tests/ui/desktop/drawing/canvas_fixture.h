/*
 * Gives a test a real, exposed Canvas wired to tool settings and a model that the fixture owns.
 * Mouse events go straight to the widget through QApplication::sendEvent and are handled before
 * the call returns, whereas a tool change needs settle() to be delivered. A test therefore picks a
 * tool with useTool(), draws with press(), move(), release() or drag(), and then reads the model
 * or the picture from shown().
 */
#pragma once

// A canvas shown on its own as a top-level window with a model and tool settings of its own, driven by mouse
// events as a user's drags give them.

#include "ui/desktop/drawing/canvas.h"
#include "ui/desktop/drawing/painter.h"
#include "ui/desktop/drawing/text_editor.h"
#include "ui/desktop/drawing/tool_settings.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace drawing_test {

class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        canvas = std::make_unique<ui::desktop::drawing::Canvas>();
        canvas->setToolSettings(&tools);
        canvas->setPainter(&model);
        canvas->resize(200, 150);
        canvas->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
    }

    void TearDown() override { canvas.reset(); }

    // Queued tool changes and editor reports run.
    static void settle()
    {
        // The second pass handles what the first one posted. Deferred deletions are sent by hand
        // because processEvents() does not carry them out.
        QApplication::processEvents();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void useTool(ui::desktop::drawing::Tool tool)
    {
        tools.setTool(tool);
        settle();
    }

    void send(QEvent::Type type, QPoint const& at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget* to = nullptr)
    {
        QWidget* const target = to ? to : canvas.get();
        QMouseEvent event(type, at, target->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(target, &event);
    }

    void press(QPoint const& at, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonPress, at, button, button, modifiers);
    }
    void move(QPoint const& at, Qt::MouseButtons held = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseMove, at, Qt::NoButton, held, modifiers);
    }
    void release(QPoint const& at, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    }
    void drag(QPoint const& from, QPoint const& to, Qt::KeyboardModifiers modifiers = {})
    {
        press(from, Qt::LeftButton, modifiers);
        move((from + to) / 2, Qt::LeftButton, modifiers);
        move(to, Qt::LeftButton, modifiers);
        release(to);
    }

    // Counts by undoing, so the model has nothing left to undo afterwards. The cap ends the loop
    // should hasUndo() stay true.
    int undoSteps()
    {
        int steps = 0;
        while (model.hasUndo() && steps < 10000) {
            model.undo();
            ++steps;
        }
        return steps;
    }

    ui::desktop::drawing::TextEditor* editor() const { return canvas->findChild<ui::desktop::drawing::TextEditor*>(); }

    // What the canvas shows now.
    QImage shown()
    {
        settle();
        return canvas->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    // The canvas is given pointers to both objects, so they are declared before it: members are
    // destroyed in reverse order.
    ui::desktop::drawing::ToolSettings tools;
    ui::desktop::drawing::Painter model;
    std::unique_ptr<ui::desktop::drawing::Canvas> canvas;
};

} // namespace drawing_test
