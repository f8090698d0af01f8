#pragma once

// The selected effects over a real engine root: effects made by the test (small pictures, each of its own colour),
// an effect stack object in the live scene, the panel's manager bound to it and the pane shown with the interface's
// theme. At 72 DPI a design point is a pixel.

#include "core/facade/effect_catalog.h"
#include "core/facade/effects.h"
#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/effects/explorer.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/engine_root.h"
#include "tests/support/pointer.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/settings/effects_settings.h"
#include "ui/tools/effects/effect_instance_model.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/selected_effects_list_view.h"
#include "ui/tools/effects/selected_effects_presenter.h"
#include "ui/tools/effects/selected_effects_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <ostream>

// Lists of names read as such in failures.
inline void PrintTo(QStringList const& names, std::ostream* out)
{
    *out << '[' << names.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace selected_effects {

using core::video::IObjectItem;
using core::video::effects::EffectHash;
using ui::tools::effects::EffectManager;
using ui::tools::effects::InstanceItem;
using ui::tools::effects::InstanceItemPtr;
using ui::tools::effects::SelectedEffectsPresenter;
using ui::tools::effects::SelectedEffectsView;

class SelectedEffectsTest : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        ASSERT_TRUE(dir.isValid());
        root = std::make_unique<test_support::Root>();
        facades = std::make_unique<core::facade::Facades>(*root->root);
        ASSERT_TRUE(catalog().isAvailable());
        core::video::box::ICollection* const boxes = root->video()->boxCollection();
        ASSERT_NE(boxes, nullptr);
        box = boxes->boxByID(boxes->liveBoxID());
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        settle();
    }

    void TearDown() override
    {
        closePanel();
        settings.reset();
        made.clear();
        settle();
        facades.reset();
        root.reset();
        test_support::moveCursorAway();
        ThemedWidgets::TearDown();
    }

    core::facade::EffectCatalog& catalog() const { return facades->effectCatalog(); }

    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }

    void loadTheme(ui::common::theme::StandardTheme which)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(which));
        settle();
    }

    // A new picture effect of that name and colour in the catalogue; the zero hash (and a failure) when it did not
    // arrive. A second colour in one corner makes every run's picture, and so its effect, new.
    EffectHash addPicture(QString const& name, QColor const& colour)
    {
        QImage image(48, 32, QImage::Format_ARGB32);
        image.fill(colour);
        image.setPixelColor(0, 0, QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
        QString const path = dir.filePath(name + QStringLiteral(".png"));
        if (!image.save(path)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return {};
        }
        QSignalSpy added(&facades->effects(), &core::facade::Effects::effectAdded);
        facades->effects().addEffect(path);
        if (!added.wait(20000)) {
            ADD_FAILURE() << "the catalogue did not add " << path.toStdString();
            return {};
        }
        return added.last().at(0).value<EffectHash>();
    }

    // A new effect stack object in the live scene, by its Objects ID.
    int addStackObject()
    {
        IObjectItem* const item = box->createObjectItem(IObjectItem::Type::EffectStack, true);
        if (!item)
            return 0;
        QSharedPointer<IObjectItem> const object(item);
        box->objectList()->appendObject(object);
        int const id = facades->objects().lastObject(box->id(), core::facade::SelectedKind::Effects);
        made[id] = object;
        return id;
    }

    // The stack's effects as the catalogue names them, in the stack's order.
    QStringList stackNames(int objectId) const
    {
        QStringList names;
        for (core::facade::EffectInstance const& instance : catalog().instances(objectId)) {
            std::optional<core::facade::EffectRecord> const record = catalog().effect(instance.hash);
            names << (record ? record->name : QStringLiteral("?"));
        }
        return names;
    }

    // The manager of the stack and the pane over it, as the effects panel makes them.
    void openPanel(int objectId)
    {
        closePanel();
        manager = std::make_unique<EffectManager>(facades.get(), objectId);
        if (!settings)
            restartSettings();
        manager->setEffectsSettings(settings);
        view = std::make_unique<SelectedEffectsView>(manager.get());
        view->resize(320, 260);
        settle();
    }

    // The effects panel's stored state as the next run reads it: a new object on the same store object.
    void restartSettings()
    {
        settings = std::make_shared<ui::settings::effects::Settings>();
        settings->initFromRoot(QStringLiteral("selected_effects_test"));
    }

    void closePanel()
    {
        view.reset();
        manager.reset();
        settle();
    }

    SelectedEffectsPresenter* presenter() const { return view->presenter(); }

    std::vector<InstanceItemPtr> rows() const { return view->list()->shownItems(); }

    // The top-level rows by name, a group's as "[name]".
    static QStringList namesOf(std::vector<InstanceItemPtr> const& items)
    {
        QStringList names;
        for (InstanceItemPtr const& item : items) {
            if (item->type() == InstanceItem::Group)
                names << QStringLiteral("[%1]").arg(item->name());
            else
                names << item->name();
        }
        return names;
    }

    QStringList rowNames() const { return namesOf(rows()); }

    // The top-level row whose name is given; null for none.
    InstanceItemPtr row(QString const& name) const
    {
        for (InstanceItemPtr const& item : rows())
            if (item->name() == name)
                return item;
        return nullptr;
    }

    QTemporaryDir dir;
    std::unique_ptr<test_support::Root> root;
    std::unique_ptr<core::facade::Facades> facades;
    core::video::box::IBox* box = nullptr;
    std::map<int, QSharedPointer<IObjectItem>> made;
    std::shared_ptr<ui::settings::effects::Settings> settings;
    std::unique_ptr<EffectManager> manager;
    std::unique_ptr<SelectedEffectsView> view;
};

} // namespace selected_effects
