/*
 * Gives each test its own engine root and facades, helpers that fill the catalogue and the live
 * box, and helpers that read back what the open browser shows. openBrowser() has to come before
 * anything that goes through view or manager, such as presenter(), packNamed() or
 * shownItemNames(). What the helpers create is noted in addedEffects, madePacks and made, and
 * TearDown works from these; a test that creates something by another route has to add it there
 * itself.
 */
#pragma once

// The effects browser over a real engine root: the built-in packs, effects and packs made by the test (removed
// again at its end), an effect stack object in the live scene, the panel's manager bound to it and the browser pane
// shown with the interface's theme. At 72 DPI a design point is a pixel.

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
#include "ui/controls/flat_button.h"
#include "ui/tools/effects/effect_instance_model.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/effect_pack_model.h"
#include "ui/tools/effects/effects_presenter.h"
#include "ui/tools/effects/effects_top_bar.h"
#include "ui/tools/effects/effects_view.h"
#include "ui/tools/effects/item_list_delegate.h"
#include "ui/tools/effects/item_list_view.h"
#include "ui/tools/effects/pack_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace effects_browser {

using core::video::IObjectItem;
using core::video::effects::EffectHash;
using ui::tools::effects::EffectManager;
using ui::tools::effects::EffectsPresenter;
using ui::tools::effects::EffectsView;
using ui::tools::effects::ItemPtr;
using ui::tools::effects::ItemType;
using ui::tools::effects::pack::InfoPtr;

class BrowserTest : public test_support::ThemedWidgets
{
protected:
    // A failed ASSERT leaves SetUp at once and the test body is then skipped, so tests use root,
    // facades and box without checking them for null.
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
        // Work still running in the explorer could add effects during the test, and addPicture
        // takes whichever effectAdded signal came last for its own.
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        settle();
    }

    void TearDown() override
    {
        // The view and the manager are built on the facades, so they go before anything they show
        // is removed and before the facades themselves.
        closeBrowser();
        for (EffectHash const& hash : addedEffects)
            catalog().deleteEffect(hash);
        for (int const id : madePacks)
            catalog().removePack(id);
        catalog().setAllEffectsPinned(false);
        settle();
        // Drops the fixture's share of the stack objects while the facades and the engine still
        // exist; the settle() on either side lets pending events run first and the consequences
        // afterwards.
        made.clear();
        settle();
        // The facades were built on *root->root, so they have to be gone before the root is.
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

    // A picture effect of that name, imported into the pack (or none), once the catalogue has it.
    EffectHash addPicture(QString const& name, int packId = -1, QColor const& colour = Qt::darkCyan)
    {
        QImage image(48, 32, QImage::Format_ARGB32);
        image.fill(colour);
        // One corner pixel of random colour keeps two pictures of the same colour from being the
        // same image.
        image.setPixelColor(0, 0, QColor::fromRgb(QRandomGenerator::global()->generate() | 0xff000000u));
        QString const path = dir.filePath(name + QStringLiteral(".png"));
        if (!image.save(path)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return {};
        }
        // Connected before the import starts. The wait() below counts only signals that arrive
        // while it runs, so the import has to report back through the event loop.
        QSignalSpy added(&facades->effects(), &core::facade::Effects::effectAdded);
        // 0 is a valid pack id; only a negative one means no pack.
        if (packId >= 0)
            catalog().addEffectToPack(path, packId);
        else
            facades->effects().addEffect(path);
        if (!added.wait(20000)) {
            // ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded, the test goes on with an empty hash, and nothing is noted for removal.
            ADD_FAILURE() << "the catalogue did not add " << path.toStdString();
            return {};
        }
        EffectHash const hash = added.last().at(0).value<EffectHash>();
        addedEffects << hash;
        settle();
        return hash;
    }

    int createPack(QString const& name)
    {
        int const id = catalog().createPack(name);
        EXPECT_GE(id, 0) << name.toStdString();
        madePacks << id;
        settle();
        return id;
    }

    // A new effect stack object in the live scene, by its Objects ID.
    int addStackObject()
    {
        IObjectItem* const item = box->createObjectItem(IObjectItem::Type::EffectStack, true);
        if (!item)
            return 0;
        // Takes ownership of the raw pointer. The object list and made share this one; a second
        // QSharedPointer made from item would delete the object twice.
        QSharedPointer<IObjectItem> const object(item);
        box->objectList()->appendObject(object);
        // Asks for the last Effects object in the box, so nothing else of that kind may be
        // appended between the line above and this one.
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
            // An effect the catalogue no longer knows still takes its place as "?", so positions
            // in the list match those in the stack.
            names << (record ? record->name : QStringLiteral("?"));
        }
        return names;
    }

    // The manager of the stack and the browser over it, as the effects panel makes them, shown at the given size.
    void openBrowser(int objectId, QSize size = QSize(320, 480))
    {
        // An earlier view must be gone before manager is assigned below, since that assignment
        // destroys the manager the old view was built on.
        closeBrowser();
        manager = std::make_unique<EffectManager>(facades.get(), objectId);
        view = std::make_unique<EffectsView>(manager.get());
        view->setGeometry(QRect(QPoint(200, 100), size));
        showTopLevel(view.get());
        settle();
    }

    void closeBrowser()
    {
        // View before manager, as the view holds the manager's raw pointer. With nothing open both
        // resets do nothing, so TearDown may call this after a test has closed the browser itself.
        view.reset();
        manager.reset();
        settle();
    }

    // Needs an open browser; the pointer is of no use after closeBrowser().
    EffectsPresenter* presenter() const { return view->presenter(); }

    InfoPtr packNamed(QString const& name) const
    {
        InfoPtr const all =
            manager->packInfoCollector()->embeddedPackInfo(core::facade::EmbeddedEffectPack::AllEffects);
        // The embedded pack is looked up on its own and comes first, so it wins over another pack
        // of the same name. Among the ordered packs the first match counts, and an unknown name
        // gives null.
        if (all && all->name() == name)
            return all;
        for (InfoPtr const& info : manager->packInfoCollector()->orderedInfoList())
            if (info->name() == name)
                return info;
        return nullptr;
    }

    QStringList shownPackNames() const
    {
        QStringList names;
        for (InfoPtr const& info : presenter()->shownPacks())
            names << info->name();
        return names;
    }

    // The grid's entries: effects by name, the store entry as "<store>", the download entry as "<download>".
    QStringList shownItemNames() const
    {
        QStringList names;
        for (ItemPtr const& item : view->grid()->items()) {
            // An item of any other type would add no name. A pack with one effect and a download
            // entry reads as "Winter seed", "<download>".
            switch (item->type()) {
            case ItemType::Effect:
                names << item->effectInfo()->name();
                break;
            case ItemType::AssetStore:
                names << QStringLiteral("<store>");
                break;
            case ItemType::Download:
                names << QStringLiteral("<download>");
                break;
            }
        }
        return names;
    }

    ItemPtr itemOf(EffectHash const& hash) const { return manager->effectItemCollector()->itemFromEffectHash(hash); }

    // Looks for the collector's own item for the hash, so it holds only when the delegate's
    // selection contains that same ItemPtr.
    bool isMarked(EffectHash const& hash) const { return view->delegate()->selectedEffects().count(itemOf(hash)) > 0; }

    // isVisibleTo() asks whether the list would show if the view did, so the answer does not
    // depend on the window itself being on screen.
    bool packListShown() const { return view->packList()->isVisibleTo(view.get()); }
    bool gridShown() const { return view->grid()->isVisibleTo(view.get()); }

    // Members are destroyed in reverse order, so view goes before manager, and manager before
    // facades and root, even if some are still set.
    QTemporaryDir dir;
    std::unique_ptr<test_support::Root> root;
    std::unique_ptr<core::facade::Facades> facades;
    // Not owned: it comes from the root's box collection and is not to be used once root is reset.
    core::video::box::IBox* box = nullptr;
    std::map<int, QSharedPointer<IObjectItem>> made;
    QList<EffectHash> addedEffects;
    QList<int> madePacks;
    std::unique_ptr<EffectManager> manager;
    std::unique_ptr<EffectsView> view;
};

} // namespace effects_browser
