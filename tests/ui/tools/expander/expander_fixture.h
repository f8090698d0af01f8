#pragma once

// The tool panels' collapsible section shown for real on the offscreen screen: the interface's application object
// for the theme, the store of built-in icons and animations on the test's clock, with the pointer moved as a
// person's is.

#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/base_button.h"
#include "ui/controls/check_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/tools/tool_expander.h"

#include <QApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace tool_expander_test {

using ui::tools::ToolExpander;

class ToolExpanderTest : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        test_support::moveCursorAway();
        host.reset();
        ThemedWidgets::TearDown();
    }

    // A shown section in a host of the tools column's width.
    ToolExpander* makeExpander(bool withSwitch)
    {
        host = std::make_unique<QWidget>();
        host->resize(300, 400);
        auto* const column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        expander = new ToolExpander(withSwitch, host.get());
        expander->setHeaderTitle(QStringLiteral("Playlist"));
        column->addWidget(expander);
        column->addStretch(1);
        host->move(100, 100);
        showTopLevel(host.get());
        settle();
        return expander;
    }

    // A body a tool panel would hand over: a block of a fixed height.
    static QWidget* makeBody(int height = 120)
    {
        auto* const body = new QWidget;
        body->setObjectName(QStringLiteral("body"));
        body->setMinimumHeight(height);
        body->setAutoFillBackground(true);
        QPalette palette = body->palette();
        palette.setColor(QPalette::Window, QColor(0x30, 0x80, 0xc0));
        body->setPalette(palette);
        return body;
    }

    static QWidget* makeHeaderContent()
    {
        auto* const widget = new QWidget;
        widget->setObjectName(QStringLiteral("headerContent"));
        widget->setFixedSize(30, 30);
        widget->setAutoFillBackground(true);
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Window, QColor(0xe0, 0x60, 0x20));
        widget->setPalette(palette);
        return widget;
    }

    // Queued slots run, animations end (also those that the end of a roll starts), and what was deleted later is
    // gone.
    void settle()
    {
        for (int round = 0; round < 2; ++round) {
            QApplication::processEvents();
            QApplication::processEvents();
            stepAt(m_now + 2000);
        }
        QApplication::processEvents();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Queued slots run, the clock still.
    static void turn()
    {
        QApplication::processEvents();
        QApplication::processEvents();
    }

    ui::controls::BaseButton* header() const
    {
        return expander->findChild<ui::controls::BaseButton*>(QStringLiteral("toolExpanderHeader"));
    }
    ui::controls::SvgIconWidget* arrow() const
    {
        return dynamic_cast<ui::controls::SvgIconWidget*>(
            expander->findChild<QWidget*>(QStringLiteral("toolExpanderArrow")));
    }
    ui::controls::CheckBox* contentSwitch() const
    {
        return expander->findChild<ui::controls::CheckBox*>(QStringLiteral("toolExpanderSwitch"));
    }
    ui::controls::PlainText* title() const
    {
        return expander->findChild<ui::controls::PlainText*>(QStringLiteral("toolExpanderTitle"));
    }
    ui::controls::LineEdit* titleEditor() const
    {
        return expander->findChild<ui::controls::LineEdit*>(QStringLiteral("toolExpanderTitleEditor"));
    }
    ui::containers::RollFrame* body() const
    {
        return expander->findChild<ui::containers::RollFrame*>(QStringLiteral("toolExpanderBody"));
    }
    // Which of the title's two faces shows: 0 the label, 1 the editor.
    int titleFace() const
    {
        auto* const stack = expander->findChild<QStackedLayout*>();
        return stack ? stack->currentIndex() : -1;
    }
    // Whether the header's row lays the widget out.
    bool inHeaderRow(QWidget* widget) const
    {
        QLayout* const row = header()->layout();
        return row && row->indexOf(widget) >= 0;
    }

    void clickHeader()
    {
        // Left of the title's end and of any header content.
        test_support::pointerClick(header(), Qt::LeftButton, Qt::NoModifier, QPoint(4, header()->height() / 2));
        turn();
    }

    void clickSwitch()
    {
        test_support::pointerClick(contentSwitch());
        turn();
    }

    std::unique_ptr<QWidget> host;
    ToolExpander* expander = nullptr;
};

} // namespace tool_expander_test
