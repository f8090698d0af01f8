// The RTMP view in a window of its own on the test's X display, edited as a person edits it through the X server,
// for a test that ends this process with SIGKILL in the middle of the edit. It types a new video bit rate into the
// encoder block (stored per keystroke), then opens the first stored server's form and types into its fields (stored
// only on Save), telling its parent each step on standard output: "bitrate <stored>", then "editing <name field>".
// After that it waits to be killed.

#include "core/facade/settings.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/x_keys.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/rtmp/rtmp_bottom_panel.h"
#include "ui/settings/view/rtmp/rtmp_list_page.h"
#include "ui/settings/view/rtmp_view.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace {

bool clickAt(QWidget* widget, QPoint local)
{
    QPoint const at = widget->mapToGlobal(local);
    return test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())}) &&
           test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")});
}

bool retypeThroughX(ui::controls::LineEdit* field, QString const& text)
{
    return clickAt(field, field->rect().center()) && QTest::qWaitFor([field] { return field->hasFocus(); }, 5000) &&
           test_support::pressKeys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")}) &&
           test_support::runXdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

void tell(QString const& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

int run()
{
    ui::common::initSvgIconRendererChacher();
    ui::Application application;
    test_support::FacadedRoot root;
    ui::settings::tab_bar::View frame(false);
    auto* const panel = new ui::settings::view::rtmp::BottomPanel;
    auto* const view = new ui::settings::view::Rtmp(frame.header(), panel, &root.facades.settings());
    frame.setWidget(view);
    frame.setBottomWidget(panel);
    frame.setGeometry(40, 40, 460, 720);
    frame.show();
    if (!QTest::qWaitForWindowExposed(&frame))
        return 2;
    frame.activateWindow();

    auto* const bitrate = frame.findChild<ui::controls::LineEdit*>(QStringLiteral("videoBitrate"));
    if (!retypeThroughX(bitrate, QStringLiteral("4321")))
        return 3;
    QTest::qWait(100);
    tell(QStringLiteral("bitrate %1").arg(root.root->settings()->rtmp()->getEncoderSettings()->videoBitrate()));

    auto* const list = frame.findChild<ui::settings::view::rtmp::SettingsPage*>();
    QWidget* const row = list->row(0);
    if (!row || !clickAt(row, row->rect().center()))
        return 4;
    QWidget* const edit = row->findChild<QWidget*>(QStringLiteral("serverRowEdit"));
    if (!QTest::qWaitFor([edit] { return edit->isVisible(); }, 5000) || !clickAt(edit, edit->rect().center()))
        return 5;
    if (!QTest::qWaitFor([view] { return view->currentPage() == ui::settings::view::Rtmp::FormPage; }, 5000))
        return 6;
    QTest::qWait(400);
    auto* const name = view->findChild<ui::controls::LineEdit*>(QStringLiteral("serverName"));
    auto* const url = view->findChild<ui::controls::LineEdit*>(QStringLiteral("serverUrl"));
    auto* const key = view->findChild<ui::controls::LineEdit*>(QStringLiteral("streamKey"));
    if (!retypeThroughX(name, QStringLiteral("Half typed")) || !retypeThroughX(url, QStringLiteral("rtmp://other")) ||
        !retypeThroughX(key, QStringLiteral("new-key")))
        return 7;
    QTest::qWait(100);
    tell(QStringLiteral("editing %1").arg(name->text()));
    for (;;)
        QTest::qWait(1000);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return run();
}
