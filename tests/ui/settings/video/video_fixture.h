#pragma once

// The Video view as the settings page hosts it (in a page frame with its header), on a real engine root, clicked
// as a user clicks; what it stored is read back with the sqlite3 program.

#include "core/facade/settings.h"
#include "libcore/misc/storage_location.h"
#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "tests/support/eventually.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/helpers/animation/stepped_animations.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/video_view.h"

#include <QApplication>
#include <QCursor>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace video_view_test {

namespace resolution = core::video::resolution;
using SourceKind = core::video::source::info::Type;
using ui::controls::CheckBox;
using ui::controls::ComboBox;
using ui::controls::FlatButton;
using ui::settings::view::Video;

class VideoView : public test_support::SteppedAnimations
{
protected:
    void SetUp() override
    {
        SteppedAnimations::SetUp();
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        root = std::make_unique<test_support::FacadedRoot>();
        // The store outlives each test: the options the page shows back to their first-start values.
        core::settings::Video& video = group();
        for (resolution::Type const type : resolution::types())
            if (!resolution::isAlwaysEnabled(type))
                video.setResolutionEnabled(type, resolution::isDefault(type));
        video.setFps(30);
        video.enableNativeSizeWarning(true);
        video.enableLivePreviewAntialiasing(true);
        video.setLiveRendererMode(core::video::LiveRendererMode::Automatic);
        video.enableAutoPlayVideoFileWhenSwitchOn(false);
        video.enableAutoPlayVideoFileFromBegin(false);
        video.enableAutoPauseVideoFileWhenSwitchOff(false);
        video.setAutoTurnOnTitle(false);
        video.setRotateVerticalVideoWhenDriverIsHorizontal(true);
    }

    void TearDown() override
    {
        frame.reset();
        root.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        SteppedAnimations::TearDown();
    }

    Video& view()
    {
        if (!frame) {
            frame = std::make_unique<ui::settings::tab_bar::View>(true);
            frame->resize(420, 700);
            page = new Video(frame->header(), &root->facades.settings());
            frame->setWidget(page);
            frame->show();
            QApplication::processEvents();
        }
        return *page;
    }

    core::settings::Video& group() { return *root->root->settings()->video(); }

    template <typename T> T* part(QString const& name) { return view().findChild<T*>(name); }
    CheckBox* box(char const* name) { return part<CheckBox>(QString::fromLatin1(name)); }
    CheckBox* sizeBox(resolution::Type type)
    {
        return part<CheckBox>(QStringLiteral("resolution_%1").arg(resolution::typeToInt(type)));
    }
    CheckBox* kindBox(SourceKind kind) { return part<CheckBox>(QStringLiteral("sizeWarning_%1").arg(int(kind))); }
    FlatButton* button(char const* name) { return part<FlatButton>(QString::fromLatin1(name)); }
    ComboBox* combo(char const* name) { return part<ComboBox>(QString::fromLatin1(name)); }

    // A click where a user clicks: the middle of the widget, scrolled into sight first.
    void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        // The frame scrolls to it on the animation clock, which the test moves on.
        page->showWidgetToUser(widget);
        QApplication::processEvents();
        stepAt(m_now + 1000);
        QApplication::processEvents();
        QPoint const centre = widget->rect().center();
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
    }

    // Opens the list with the space bar and clicks the row with that data in its popup, as a user chooses; false
    // when the popup did not open or the choice did not take.
    bool choose(ComboBox* list, int data)
    {
        page->showWidgetToUser(list);
        QApplication::processEvents();
        stepAt(m_now + 1000);
        QApplication::processEvents();
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Space);
        if (!test_support::eventuallyRunningEvents([&] { return list->isPopupVisible(); }, 5000)) {
            ADD_FAILURE() << "the list did not open";
            return false;
        }
        // The popup fades in on the animation clock.
        stepAt(m_now + 1000);
        QApplication::processEvents();
        QListView* view = nullptr;
        for (QWidget* const window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (QListView* const found : window->findChildren<QListView*>())
                    if (found->model() && found->model()->rowCount() == list->count() && found->isVisible())
                        view = found;
        int const wanted = list->findData(data);
        if (!view || wanted < 0) {
            ADD_FAILURE() << "no popup rows or no such item";
            return false;
        }
        QRect const row = view->visualRect(view->model()->index(wanted, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
        bool const chosen = test_support::eventuallyRunningEvents(
            [&] { return !list->isPopupVisible() && list->currentIndex() == wanted; }, 5000);
        if (!chosen)
            ADD_FAILURE() << "popup visible " << list->isPopupVisible() << ", index " << list->currentIndex()
                          << ", row " << row.x() << "," << row.y() << " " << row.width() << "x" << row.height();
        return chosen;
    }

    static QVariant currentData(ComboBox* list) { return list->itemData(list->currentIndex()); }

    // The sizes the page shows ticked, in the rows' order.
    QVector<resolution::Type> tickedSizes()
    {
        QVector<resolution::Type> ticked;
        for (Video::Resolution* const row : view().resolutions())
            if (sizeBox(row->type())->isChecked())
                ticked.append(row->type());
        return ticked;
    }

    // The "video" object's values as the sqlite3 program reads them: each name with its value's last byte (a
    // flag's 00 or 01, a number's low byte), "name=XX" joined by spaces in name order.
    static QString storedVideoValues(QString const& like)
    {
        QString const file = core::misc::settingsPath();
        QString const rows = test_support::sqliteQuery(
            file, QStringLiteral("SELECT v.name || '=' || hex(substr(v.data, -1)) FROM value v JOIN object o ON "
                                 "v.object_id = o.id JOIN object p ON o.parent_id = p.id WHERE o.field_name = "
                                 "'video' AND p.parent_id = 0 AND v.name LIKE '%1' ORDER BY v.name;")
                      .arg(like));
        return rows.split(QLatin1Char('\n')).join(QLatin1Char(' '));
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<ui::settings::tab_bar::View> frame;
    Video* page = nullptr;
};

} // namespace video_view_test
