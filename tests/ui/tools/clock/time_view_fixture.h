/*
 * Puts the time panel on screen for a test and drives it from outside. showPanel builds a host
 * widget with a new TimeView in its layout, the lookups find controls below a page by object name,
 * and the click and typing helpers send xdotool input, then settle so that a test can read the
 * engine's state next. The host owns the view, so showPanel has to run before anything that reads
 * the view.
 */
#pragma once

// The time panel's view shown as the tools column shows it, 300 points wide, on a real engine root; the pointer and
// the keys go through the X server.

#include "tests/support/pointer.h"
#include "tests/ui/tools/clock/time_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/combo_box/combo_box_view.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/tools/clock/time_style.h"
#include "ui/tools/clock/time_view.h"
#include "ui/tools/clock/time_widgets.h"
#include "ui/tools/tool_expander.h"

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace time_panel_test {

using ui::tools::clock::ClockWidget;
using ui::tools::clock::TimerWidget;
using ui::tools::clock::TimeView;
using ui::tools::clock::TimeWidget;

class TimeViewTest : public TimePanelTest
{
protected:
    // Resetting the host deletes the view as its child, which also nulls the view pointer.
    void dropPanel() override
    {
        test_support::moveCursorAway();
        host.reset();
        settle();
    }

    // Null facades stand for the fixture's own core; the height is in points and is scaled below.
    void showPanel(core::facade::Facades* facades = nullptr, int height = 760)
    {
        host = std::make_unique<QWidget>();
        int const width = int(300_dpx);
        // Keeps the right edge within x 1270: a width of 300 gives min(900, 970) = 900, a width of
        // 600 gives 670.
        host->setGeometry(std::min(900, 1270 - width), 20, width, std::min(1000, int(ui::common::types::DPIY(height))));
        auto* const column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        view = new TimeView(facades ? facades : core(), timeId, interfaceSettings()->propertyWidgetSettings());
        column->addWidget(view);
        host->show();
        // A failed assertion returns from this helper only, so the calling test still runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settle(400);
    }

    // A click through the X server at a point of the widget (its centre when none), then the queued answers.
    static void click(QWidget* widget, QPoint at = QPoint())
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        // QPoint(0, 0) counts as null, so asking for the top left corner clicks the centre
        // instead.
        QPoint const global = widget->mapToGlobal(at.isNull() ? widget->rect().center() : at);
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"}));
        settle(150);
    }

    // The keys go to whatever holds the keyboard focus, so click the field first.
    static void type(QString const& text)
    {
        ASSERT_TRUE(test_support::runXdotoolRunningEvents({"type", "--delay", "40", text}));
        settle(100);
    }

    // Null for a null page as for a name not found, which click then reports as a failure.
    template <typename Widget> static Widget* part(QWidget* page, char const* name)
    {
        return page ? page->findChild<Widget*>(QLatin1String(name)) : nullptr;
    }

    static QWidget* header(QWidget* page)
    {
        auto* const expander = page ? page->findChild<ui::tools::ToolExpander*>() : nullptr;
        return expander ? expander->findChild<QWidget*>(QStringLiteral("toolExpanderHeader")) : nullptr;
    }
    // False also when the page or its body is not found, not only when it is rolled in.
    static bool isOpen(QWidget* page)
    {
        auto* const body =
            page ? page->findChild<ui::containers::RollFrame*>(QStringLiteral("toolExpanderBody")) : nullptr;
        return body && !body->isRolledIn();
    }
    // The header's left end, the title, clear of the switch at its right end.
    void clickHeader(QWidget* page)
    {
        click(header(page), QPoint(int(40_dpx), header(page)->height() / 2));
        settle(400);
    }
    void clickSwitch(QWidget* page) { click(part<ui::controls::CheckBox>(page, "timePageSwitch")); }

    // A scene without an entry gives an empty list, the same as one whose pages are all closed.
    QStringList storedPages(QString const& key) const
    {
        return interfaceSettings()->propertyWidgetSettings()->timePanelPresets().value(key).toStringList();
    }
    QString liveKey() const { return QString::number(collection()->liveBoxID()); }

    std::unique_ptr<QWidget> host;
    QPointer<TimeView> view;
};

} // namespace time_panel_test
