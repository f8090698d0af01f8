#pragma once

// The source menu on a real engine root and a real interface application object, on an X display of its own: the
// root's box collection, object controller and explorers, the settings store in the test's fresh home folder,
// synthetic cameras, RandR monitors and windows of the test's own. The menu is read row by row as a person reads it
// and chosen from inside its own loop, by the entry's activation or by real keys.

#include "core/facade/layers.h"
#include "libcore/settings/desktop.h"
#include "libcore/settings/ip_camera.h"
#include "libcore/settings/settings.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/info.h"
#include "platform/capture/synthetic_camera.h"
#include "tests/support/pointer.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/main/main_menu/menu_fixture.h"
#include "ui/common/source_menu/source_menu.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace source_menu_test {

using core::facade::SourceChoice;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ui::common::SourceMenu;

// Every signal of one menu, in the order they came.
struct Heard
{
    explicit Heard(SourceMenu& menu)
    {
        QObject::connect(&menu, &SourceMenu::itemTriggeredCreateSources,
                         [this](QVariant const& content, QList<SourceChoice> const& items) {
                             contents << content;
                             names << QStringLiteral("sources");
                             sources.emplace_back(items.begin(), items.end());
                         });
        auto note = [this](char const* name) {
            return [this, name](QVariant const& content) {
                contents << content;
                names << QString::fromLatin1(name);
            };
        };
        QObject::connect(&menu, &SourceMenu::itemTriggeredCreatePlaylist, note("createPlaylist"));
        QObject::connect(&menu, &SourceMenu::itemTriggeredOpenPlaylist, note("openPlaylist"));
        QObject::connect(&menu, &SourceMenu::itemTriggeredSavePlaylist, note("savePlaylist"));
        QObject::connect(&menu, &SourceMenu::itemTriggeredPlaylistProperties, note("playlistProperties"));
        QObject::connect(&menu, &SourceMenu::itemTriggeredProperties, note("properties"));
        QObject::connect(&menu, &SourceMenu::itemTriggeredClear, note("clear"));
    }

    QStringList names;
    QList<QVariant> contents;
    std::vector<std::vector<SourceChoice>> sources;
};

class SourceMenuTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<QAction*>();
        platform::capture::synthetic::setEnabled(true);
        platform::capture::synthetic::reset();
        startInterface();
        for (int const id : collection()->allBoxIDs()) {
            if (id >= 0 && id != collection()->liveBoxID())
                collection()->removeBoxByID(id);
        }
        QGuiApplication::clipboard()->clear();
        core::settings::globalSettings()->ipcamera()->setCameras({});
        test_support::moveCursorAway();
        settle();
    }

    void TearDown() override
    {
        // A test that failed inside an open menu leaves it open: close it so that nothing waits for it.
        for (int i = 0; i < 4; ++i) {
            if (QMenu* const open = main_menu_fixture::openMenuWindow())
                open->close();
        }
        QGuiApplication::clipboard()->clear();
        platform::capture::synthetic::reset();
        stopInterface();
    }

    // The IDs the openers hand the menu for the scene and its layer: the collection's scene ID, and the layers'
    // facade's ID at the layer's place in the scene's order (the facade lists a scene's layers in the scene's own
    // order); -1 and 0 for what is null or no layer of that scene.
    SourceMenu::LayerMenuInfo ids(core::video::box::IBox* box, LayerPtr const& layer) const
    {
        SourceMenu::LayerMenuInfo info;
        if (!box)
            return info;
        info.sceneId = box->id();
        int const at = layer ? box->layers().indexOf(layer) : -1;
        info.layerId = at >= 0 ? core()->layers().order(box->id()).value(at, 0) : 0;
        return info;
    }

    core::video::box::IBox* liveBox() const { return collection()->boxByID(collection()->liveBoxID()); }

    // The live scene with exactly n layers, in its free layout.
    QList<LayerPtr> layersOf(core::video::box::IBox* box, int n)
    {
        box->setPipMode(core::video::pip::FreePip);
        while (box->layerCount() < n)
            box->createLayer();
        while (box->layerCount() > n)
            box->removeLayer(box->layers().last());
        settle();
        return box->layers();
    }

    // The rows as a person sees them (the rows of main_menu_fixture::describe): a menu shows no separator at
    // either end and none next to another.
    static void visibleRows(QMenu* menu, QString const& indent, QStringList& rows)
    {
        QStringList own;
        for (QAction* const action : menu->actions()) {
            if (!action->isVisible())
                continue;
            if (action->isSeparator()) {
                if (!own.isEmpty() && own.last() != indent + QStringLiteral("---"))
                    own << indent + QStringLiteral("---");
                continue;
            }
            QString row = indent + action->text();
            if (action->menu())
                row += QStringLiteral(" >");
            QString const hint = main_menu_fixture::rightTextOf(action);
            if (!hint.isEmpty())
                row += QStringLiteral(" | ") + hint;
            if (action->isCheckable())
                row += action->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]");
            if (!action->isEnabled())
                row += QStringLiteral(" (disabled)");
            own << row;
            if (action->menu())
                visibleRows(action->menu(), indent + QStringLiteral("  "), own);
        }
        if (!own.isEmpty() && own.last() == indent + QStringLiteral("---"))
            own.removeLast();
        rows << own;
    }

    // The rows of a menu built as an opener builds it.
    static QStringList rows(SourceMenu& menu)
    {
        QStringList found;
        visibleRows(static_cast<QMenu*>(menu.qMenu()), QString(), found);
        return found;
    }

    // The rows of one sub-menu, without its indentation, or of the menu itself for an empty path.
    static QStringList rowsOf(SourceMenu& menu, QStringList const& path)
    {
        QMenu* target = static_cast<QMenu*>(menu.qMenu());
        if (!path.isEmpty()) {
            QAction* const entry = main_menu_fixture::entryAt(menu, path);
            target = entry ? entry->menu() : nullptr;
        }
        if (!target)
            return {QStringLiteral("<no %1>").arg(path.join('/'))};
        QStringList found;
        visibleRows(target, QString(), found);
        return found;
    }

    // Opens the menu, chooses the entry at the path from inside its loop as the menu's own activation does, and
    // lets what the entry started run.
    static void choose(SourceMenu& menu, QStringList const& path)
    {
        main_menu_fixture::whileOpen(
            [&](QMenu*) {
                QAction* const entry = main_menu_fixture::entryAt(menu, path);
                ASSERT_NE(entry, nullptr) << path.join('/').toStdString();
                ASSERT_TRUE(entry->isEnabled()) << path.join('/').toStdString();
                entry->trigger();
            },
            [&] { menu.exec(QPoint(200, 100)); });
        settle();
    }

    static std::string text(QStringList const& rows) { return rows.join(QLatin1Char('\n')).toStdString(); }

    static void putOnClipboard(QByteArray const& bytes)
    {
        auto* const data = new QMimeData;
        data->setData(QStringLiteral("application/video-layer-settings-data"), bytes);
        QGuiApplication::clipboard()->setMimeData(data);
        settle();
    }
};

} // namespace source_menu_test
