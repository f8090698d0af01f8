#pragma once

// The Recordings and Snapshots tabs as the settings page hosts them (each in a page frame with its header), on a
// real engine root whose settings store lies in the test's own home; folders are the test's own.

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/settings.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/pointer.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_files.h"
#include "tests/ui/interface_engine.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/settings/tab_bar/tab_bar_view.h"
#include "ui/settings/view/common/choose_path_button.h"
#include "ui/settings/view/common/output_files_section.h"
#include "ui/settings/view/common/path.h"
#include "ui/settings/view/recordings_view.h"
#include "ui/settings/view/snapshots_view.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace files_views_test {

using Files = core::facade::Settings::OutputFiles;
using ui::settings::view::common::OutputFilesSection;
using ui::settings::view::common::Path;

class FilesViews : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface();
        home = QDir::homePath();
    }

    void TearDown() override
    {
        frame.reset();
        stopInterface();
    }

    core::facade::Settings& settings() const { return core()->settings(); }

    // A folder of the test's home, made now; its native absolute path.
    QString folder(QString const& name) const
    {
        QString const path = QDir(home).filePath(name);
        EXPECT_TRUE(QDir().mkpath(path)) << path.toStdString();
        return QDir::toNativeSeparators(QDir(path).absolutePath());
    }

    OutputFilesSection* openFiles(Files files)
    {
        frame = std::make_unique<ui::settings::tab_bar::View>(true);
        frame->resize(460, 720);
        OutputFilesSection* section = nullptr;
        if (files == Files::Recordings) {
            auto* const view = new ui::settings::view::Recordings(frame->header(), &settings());
            recordings = view;
            section = view->filesSection();
            frame->setWidget(view);
        } else {
            auto* const view = new ui::settings::view::Snapshots(frame->header(), &settings());
            snapshots = view;
            section = view->filesSection();
            frame->setWidget(view);
        }
        frame->move(200, 40);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        settle();
        return section;
    }

    // The rows' paths, top to bottom, as shown.
    static QStringList rowPaths(OutputFilesSection* section)
    {
        QStringList paths;
        for (Path* const row : section->copyRows())
            paths << row->path();
        return paths;
    }

    // Empties the field as a user does (all selected, then Backspace) and types the text; a text beyond printable
    // ASCII (control codes, other scripts), which the test's keys cannot give, is pasted.
    static void retype(ui::controls::LineEdit* field, QString const& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        bool const typable =
            std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() > 0x7e; });
        if (typable) {
            QTest::keyClicks(field, text);
        } else {
            QApplication::clipboard()->setText(text);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        settle();
    }

    // The bytes the settings store holds for the group's value, in hex, as sqlite3 reads them from the file.
    static QString storedHex(QString const& group, QString const& name)
    {
        return test_support::sqliteQuery(
            core::misc::settingsPath(),
            QStringLiteral("SELECT hex(v.data) FROM value v JOIN object o ON v.object_id = o.id WHERE o.field_name = "
                           "'%1' AND v.name = '%2';")
                .arg(group, name));
    }

    // Whether the stored value holds the text, as a QString is streamed: UTF-16, big-endian.
    static bool storedHolds(QString const& group, QString const& name, QString const& text)
    {
        QByteArray units;
        for (QChar const c : text) {
            units.append(char(c.unicode() >> 8));
            units.append(char(c.unicode() & 0xff));
        }
        return storedHex(group, name).contains(QString::fromLatin1(units.toHex().toUpper()));
    }

    QString home;
    std::unique_ptr<ui::settings::tab_bar::View> frame;
    ui::settings::view::Recordings* recordings = nullptr;
    ui::settings::view::Snapshots* snapshots = nullptr;
};

} // namespace files_views_test
