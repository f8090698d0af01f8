#pragma once

// The streaming destination rows on a real application object for the theme and a real engine root, whose facades
// the rows are handed; shown as windows of their own, hovered and clicked as a person does.

#include "core/core/core.h"
#include "core/facade/outputs.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/frame.h"
#include "ui/controls/iconed_button.h"
#include "ui/dialogs/rtmp_connect/custom_server_item.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace rtmp_rows_test {

using ui::dialogs::rtmp_connect::CustomServerItem;
using ui::dialogs::rtmp_connect::ServerItemBase;

class RowsFixture : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        root = std::make_unique<test_support::FacadedRoot>();
        // The settings store lives as long as the program: each test starts from no servers.
        rtmp().unlock();
        rtmp().setServers({});
    }

    void TearDown() override
    {
        rows.clear();
        if (root)
            root->facades.outputs().stopAllBroadcasts();
        waitFor([&] { return !rtmp().isLock(); }, 20000);
        root.reset();
        ThemedWidgets::TearDown();
    }

    core::facade::Outputs& outputs() const { return root->facades.outputs(); }
    core::facade::RtmpServers& servers() const { return root->facades.settings().rtmpServers(); }
    core::settings::Rtmp& rtmp() const { return *root->root->settings()->rtmp(); }

    static core::facade::RtmpServer server(QString const& uid, QString const& name, std::string const& url,
                                           QString const& key = QStringLiteral("key"))
    {
        core::facade::RtmpServer entry;
        entry.uid = uid;
        entry.name = name;
        entry.url = QString::fromStdString(url);
        entry.streamKey = key;
        return entry;
    }

    // Keeps the row for the test's life and shows it as a window of its own, away from the pointer.
    template <class Row> Row* shown(std::unique_ptr<Row> row, QSize size = QSize(460, 48))
    {
        Row* const raw = row.get();
        raw->resize(size * (QWidget().logicalDpiY() / 72.0));
        rows.emplace_back(std::move(row));
        QCursor::setPos(QPoint(5000, 5000));
        showTopLevel(raw);
        return raw;
    }

    CustomServerItem* customRow(core::facade::RtmpServer const& entry)
    {
        return shown(std::make_unique<CustomServerItem>(entry, &outputs(), &servers()));
    }

    // The pointer enters or leaves the row, and the frame that fills it, which follows the pointer by itself.
    static void hover(QWidget* row, bool over)
    {
        QWidget* const frame = test_support::descendantOfType<ui::controls::Frame>(row);
        for (QWidget* const widget : {row, frame}) {
            if (!widget)
                continue;
            widget->setAttribute(Qt::WA_UnderMouse, over);
            QEvent event(over ? QEvent::Enter : QEvent::Leave);
            QApplication::sendEvent(widget, &event);
        }
        QApplication::processEvents();
    }

    static ui::controls::FlatButton* streamButton(QWidget* row)
    {
        return row->findChild<ui::controls::FlatButton*>(QStringLiteral("streamButton"));
    }

    template <class T> static T* part(QWidget* row, char const* name)
    {
        return row->findChild<T*>(QString::fromLatin1(name));
    }

    static void click(QWidget* widget)
    {
        QPoint const centre = widget->rect().center();
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
    }

    std::unique_ptr<test_support::FacadedRoot> root;
    std::vector<std::unique_ptr<QWidget>> rows;
};

} // namespace rtmp_rows_test
