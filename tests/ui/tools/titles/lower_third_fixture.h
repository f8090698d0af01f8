#pragma once

// The titles panel on a real engine root with the interface's application object, settings and shortcut manager:
// the live scene holds one lower third object, named by the Objects facade's ID, and the built-in title packages
// give new titles their look. The panel is shown as the tools column shows it, 300 points wide; the pointer and the
// keys go through the X server.

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/misc/storage_location.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/eventually.h"
#include "tests/support/pointer.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/title_packages.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/x_keys.h"
#include "ui/common/types/dpi.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/settings/settings.h"
#include "ui/tools/titles/empty_element.h"
#include "ui/tools/titles/lower_third_widget.h"
#include "ui/tools/titles/preset_view.h"

#include <QByteArray>
#include <QDataStream>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace lower_third_panel_test {

using core::video::IObjectItem;
using ui::settings::VideoBoxesPresets;
using ui::tools::lower_third::EmptyElement;
using ui::tools::lower_third::LowerThirdWidget;
using ui::tools::lower_third::PresetView;
using Pairs = QVector<QPair<int, bool>>;

class LowerThirdPanelTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        // In place before the engine's title files look for them.
        test_support::installTitlePackages();
        startInterface();
        live = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(live, nullptr);
        presets()->setLowerThirdPresets({});
        object = add(live);
        ASSERT_TRUE(object);
        objectId = objects().lastObject(live->id(), core::facade::SelectedKind::LowerThird);
        ASSERT_GT(objectId, 0);
        settle();
    }

    void TearDown() override
    {
        dropPanel();
        if (collection())
            collection()->objectController()->selectObject(nullptr);
        for (auto const& [box, made] : madeObjects)
            if (made)
                box->objectList()->deleteObject(made);
        madeObjects.clear();
        object.reset();
        settle();
        stopInterface();
    }

    // A new object of the kind (a lower third unless told) at the top of the scene, kept until the test ends.
    QSharedPointer<IObjectItem> add(core::video::box::IBox* box, IObjectItem::Type type = IObjectItem::Type::Title)
    {
        QSharedPointer<IObjectItem> const made(box->createObjectItem(type, true));
        if (made) {
            box->objectList()->appendObject(made);
            madeObjects.append({box, made});
        }
        return made;
    }

    core::facade::Objects& objects() const { return core()->objects(); }
    ui::settings::PropertyWidgetSettings* presets() const { return interfaceSettings()->propertyWidgetSettings(); }

    // A new title of the object through the facade, its report delivered.
    int addTitle()
    {
        int const made = objects().addTitle(objectId);
        EXPECT_GE(made, 0) << "the built-in packages give a new title its look";
        settle();
        return made;
    }

    void showPanel(int height = 600)
    {
        host = std::make_unique<QWidget>();
        int const width = int(300_dpx);
        host->setGeometry(std::min(900, 1270 - width), 20, width, std::min(1000, int(ui::common::types::DPIY(height))));
        auto* const column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        panel = new LowerThirdWidget(core(), objectId, presets(), shortcuts());
        column->addWidget(panel);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        settle(200);
    }

    void dropPanel()
    {
        test_support::moveCursorAway();
        host.reset();
        settle();
    }

    // The IDs of the editors top to bottom.
    QList<int> shownIds() const
    {
        QList<int> ids;
        if (panel)
            for (PresetView* const editor : panel->editors())
                ids << editor->titleId();
        return ids;
    }
    PresetView* editorOf(int titleId) const
    {
        if (panel)
            for (PresetView* const editor : panel->editors())
                if (editor->titleId() == titleId)
                    return editor;
        return nullptr;
    }

    // The widgets of the list's column top to bottom, what stands after the last one (a stretch) left out.
    QList<QWidget*> listColumn() const
    {
        QList<QWidget*> column;
        auto* const content = panel ? panel->findChild<QWidget*>(QStringLiteral("titlesListContent")) : nullptr;
        if (content && content->layout())
            for (int i = 0; i < content->layout()->count(); ++i)
                if (QWidget* const widget = content->layout()->itemAt(i)->widget())
                    column << widget;
        return column;
    }

    // A click through the X server at the centre of the widget, then the queued answers.
    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
        QPoint const global = widget->mapToGlobal(widget->rect().center());
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(
            {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"}));
        settle(150);
    }

    Pairs storedPairs(QString const& key) const { return presets()->lowerThirdPresets().value(key).value<Pairs>(); }
    QString liveKey() const { return QString::number(collection()->liveBoxID()); }

    // What sqlite3 finds under "lower_third_presets" below the interface's settings root, decoded.
    static std::optional<QMap<QString, QVariant>> storedRow()
    {
        QString const hex = test_support::sqliteQuery(
            core::misc::settingsPath(),
            QStringLiteral("SELECT hex(v.data) FROM value v JOIN object p ON v.object_id = p.id JOIN object s ON "
                           "p.parent_id = s.id JOIN object u ON s.parent_id = u.id WHERE v.name = "
                           "'lower_third_presets' AND p.field_name = 'property_widget_settings' AND s.field_name = "
                           "'settings/ui_settings' AND u.field_name = 'ui_root';"));
        if (hex.isEmpty() || hex.contains(QLatin1Char('\n')) || hex.startsWith(QLatin1Char('<')))
            return std::nullopt;
        QByteArray const bytes = QByteArray::fromHex(hex.toLatin1());
        QDataStream stream(bytes);
        stream.setVersion(QDataStream::Qt_5_15);
        QVariant value;
        stream >> value;
        if (stream.status() != QDataStream::Ok || value.userType() != QMetaType::QVariantMap)
            return std::nullopt;
        return value.toMap();
    }

    core::video::box::IBox* live = nullptr;
    QSharedPointer<IObjectItem> object;
    int objectId = 0;
    QList<QPair<core::video::box::IBox*, QSharedPointer<IObjectItem>>> madeObjects;
    std::unique_ptr<QWidget> host;
    QPointer<LowerThirdWidget> panel;
};

} // namespace lower_third_panel_test
