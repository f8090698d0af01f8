#pragma once

// The effects panel as the properties area builds it, alone on a real engine root: the interface's application
// object and settings on the test's own store, an effect stack object in the live scene, picture effects made by the
// test, a dialog host for the panel's questions, and the pointer through the X server. At 72 DPI a design point is
// a pixel.

#include "core/facade/effect_catalog.h"
#include "core/facade/effects.h"
#include "core/facade/objects.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/x_keys.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/widget_splitter.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/main/main_window.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/effects_main_widget.h"
#include "ui/tools/effects/effects_view.h"
#include "ui/tools/effects/selected_effects_view.h"

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace effects_host {

using core::video::effects::EffectHash;
using ui::tools::EffectsMainWidget;

// The host's stored object read on its own, as another object bound to the same store object reads it.
class StoredObject : public ui::common::AppSettingsObject
{
public:
    explicit StoredObject(int id) { load(id); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// Whether a standard dialog shows while the call runs; one that does is answered with its box ticked as asked and
// the button of that text.
inline bool answeredDialog(std::function<void()> const& call, QString const& button, bool tick)
{
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* const widget : QApplication::allWidgets()) {
            auto* const dialog = qobject_cast<ui::dialogs::StandardDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            shown = true;
            if (auto* const box = dialog->findChild<ui::controls::CheckBox*>())
                box->setChecked(tick);
            for (auto* const each : dialog->findChildren<ui::controls::FlatButton*>())
                if (each->text() == button) {
                    emit each->clicked(Qt::NoModifier);
                    break;
                }
        }
    });
    watch.start(20);
    call();
    // A question the call queued would come now.
    QTest::qWait(200);
    return shown;
}

class HostTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        start();
        dialogHost = ui::main::MainWindow::createDialogHost();
        dialogHost->windowWidget()->setGeometry(20, 20, 640, 480);
        dialogHost->show();
    }

    void TearDown() override
    {
        dialogHost.reset();
        stop();
        test_support::moveCursorAway();
    }

    void start()
    {
        startInterface();
        live = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(live, nullptr);
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        settle();
    }

    void stop()
    {
        host.reset();
        settle();
        for (auto const& object : made)
            live->objectList()->deleteObject(object);
        made.clear();
        settle();
        stopInterface();
    }

    // The next run of the program on the same store: the engine root, the interface's settings and the application.
    void restart()
    {
        stop();
        start();
    }

    core::facade::EffectCatalog& catalog() const { return core()->effectCatalog(); }

    // A new picture effect in the catalogue; a second colour in one corner makes every run's picture new.
    EffectHash addPicture(QString const& name, QColor const& colour = Qt::darkCyan)
    {
        QImage image(48, 32, QImage::Format_ARGB32);
        image.fill(colour);
        image.setPixelColor(0, 0, QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
        QString const path = dir.filePath(name + QStringLiteral(".png"));
        if (!image.save(path)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return {};
        }
        QSignalSpy added(&core()->effects(), &core::facade::Effects::effectAdded);
        core()->effects().addEffect(path);
        if (!added.wait(20000)) {
            ADD_FAILURE() << "the catalogue did not add " << path.toStdString();
            return {};
        }
        settle();
        return added.last().at(0).value<EffectHash>();
    }

    // A new effect stack object in the live scene, by its Objects ID.
    int addStackObject()
    {
        core::video::IObjectItem* const item =
            live->createObjectItem(core::video::IObjectItem::Type::EffectStack, true);
        if (!item)
            return 0;
        QSharedPointer<core::video::IObjectItem> const object(item);
        live->objectList()->appendObject(object);
        made << object;
        return core()->objects().lastObject(live->id(), core::facade::SelectedKind::Effects);
    }

    // The panel as the properties area makes it, shown at the place and size given.
    void openHost(int stack, QRect const& geometry = QRect(700, 40, 320, 700))
    {
        host.reset();
        settle();
        host = std::make_unique<EffectsMainWidget>(core(), stack, services());
        host->setGeometry(geometry);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settle(50);
    }

    bool selectedShown() const { return host->selectedEffectsView()->isVisibleTo(host.get()); }
    QList<int> sizes() const { return host->splitter()->sizes(); }
    // "splitter_sizes" as the store holds it now for the shown panel.
    QList<int> storedSizes() const
    {
        StoredObject const stored(host->ID());
        return stored.getValue(QStringLiteral("splitter_sizes")).value<QList<int>>();
    }

    // Drags the handle between the panes by dy pixels through the X server.
    void dragHandle(int dy)
    {
        QWidget* const handle = host->splitter()->handle(1);
        ASSERT_NE(handle, nullptr);
        ASSERT_TRUE(handle->isVisible());
        QPoint const from = handle->mapToGlobal(handle->rect().center());
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(from.x()), QString::number(from.y()), "sleep", "0.1", "mousedown", "1",
             "mousemove", QString::number(from.x()), QString::number(from.y() + dy / 2), "sleep", "0.1", "mousemove",
             QString::number(from.x()), QString::number(from.y() + dy), "sleep", "0.1", "mouseup", "1"}));
        settle(50);
    }

    QTemporaryDir dir;
    core::video::box::IBox* live = nullptr;
    QList<QSharedPointer<core::video::IObjectItem>> made;
    std::unique_ptr<ui::main::MainWindow> dialogHost;
    std::unique_ptr<EffectsMainWidget> host;
};

} // namespace effects_host
