/*
 * Gives pack list tests a window with a list view in it, infos to fill it with and, on request, a
 * running engine with its catalogue. A test that works on the catalogue calls startEngine() first,
 * since catalog() and createPack() go through root; one that draws rows from makeInfo() can go
 * straight to showList(). The static helpers then find a row's parts by object name, or read the
 * rows back in layout order. TearDown() uses root, host and made to undo what the test left
 * behind.
 */
#pragma once

// The pack list shown for real with the interface's theme and icons, beside a real engine root whose catalogue holds
// the built-in packs and the packs a test makes (removed again at its end). At 72 DPI a design point is a pixel.

#include "core/facade/effect_catalog.h"
#include "libcore/video/effects/explorer.h"
#include "tests/support/pointer.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/legibility.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/base_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/effects/effect_pack_model.h"
#include "ui/tools/effects/new_item_marker.h"
#include "ui/tools/effects/pack_item_widget.h"
#include "ui/tools/effects/pack_list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <functional>
#include <list>
#include <memory>

namespace pack_list_test {

using ui::tools::effects::pack::Info;
using ui::tools::effects::pack::InfoCollector;
using ui::tools::effects::pack::InfoPtr;
using ui::tools::effects::pack::ItemWidget;
using ui::tools::effects::pack::ListView;

class PackListTest : public test_support::ThemedWidgets
{
protected:
    // The window goes before the engine, so no row is left on screen while packs are removed and
    // root is destroyed. The packs have to go while root still lives, because the catalogue is
    // reached through it.
    void TearDown() override
    {
        test_support::moveCursorAway();
        host.reset();
        if (root) {
            for (int const id : made)
                root->facades.effectCatalog().removePack(id);
            // The pin of "All Effects" belongs to no pack in made, so it is reset separately;
            // otherwise the next test could start with it pinned.
            root->facades.effectCatalog().setAllEffectsPinned(false);
            settle();
            root.reset();
        }
        ThemedWidgets::TearDown();
    }

    // The engine root with its catalogue loaded; a test that needs none does without.
    void startEngine()
    {
        // root is set before the checks, so TearDown() still cleans up when one of them fails.
        root = std::make_unique<test_support::FacadedRoot>();
        ASSERT_TRUE(root->facades.effectCatalog().isAvailable());
        ASSERT_TRUE(core::video::effects::Explorer::instance()->waitForJobs(30000));
        settle();
    }

    // Needs startEngine() first: root is null until then.
    core::facade::EffectCatalog& catalog() { return root->facades.effectCatalog(); }

    int createPack(QString const& name)
    {
        int const id = catalog().createPack(name);
        EXPECT_GE(id, 0) << name.toStdString();
        // TearDown() removes the packs listed here; a test that removes one itself takes its id
        // out of made.
        made << id;
        return id;
    }

    static InfoPtr makeInfo(QString const& name, bool removable = true, bool movable = true)
    {
        // The counter lasts for the whole process: the first info gets 1000, the next 1001, so no
        // two made here share an id. Nothing is added to the catalogue.
        static int nextId = 1000;
        auto info = std::make_shared<Info>(nextId++, name);
        info->setRemovable(removable);
        info->setMoveToAvailable(movable);
        return info;
    }

    std::shared_ptr<ui::common::theme::Theme> theme() const { return application->themeManager()->currentTheme(); }

    // Call it before showList(), which reads the background colour once, when it builds the
    // window.
    void loadTheme(ui::common::theme::StandardTheme which)
    {
        application->themeManager()->load(ui::common::theme::standardThemePath(which));
        settle();
    }

    // A top-level window holding a list view of that width, placed where the pointer can reach it.
    ListView* showList(int width = 320)
    {
        // A second call destroys the earlier window together with its list, so pointers to that
        // view or its rows are dead afterwards.
        host = std::make_unique<QWidget>();
        host->setGeometry(200, 150, width, 400);
        QPalette palette = host->palette();
        palette.setColor(QPalette::Window, theme()->backgroundMiddle());
        host->setPalette(palette);
        host->setAutoFillBackground(true);
        auto* const column = new QVBoxLayout(host.get());
        column->setContentsMargins(0, 0, 0, 0);
        auto* const view = new ListView();
        // The layout makes host the view's parent, and host deletes it; callers must not.
        column->addWidget(view);
        showTopLevel(host.get());
        return view;
    }

    // The parts of a row, by the names the row gives them.
    static ui::controls::BaseButton* body(ItemWidget* row)
    {
        // Null when the row has no child of this name and type.
        return row->findChild<ui::controls::BaseButton*>(QStringLiteral("packRowBody"));
    }
    static ui::controls::IconedButton* button(ItemWidget* row, char const* name)
    {
        return row->findChild<ui::controls::IconedButton*>(QLatin1String(name));
    }
    static ui::controls::IconedButton* moveButton(ItemWidget* row) { return button(row, "packMoveButton"); }
    static ui::controls::IconedButton* pinButton(ItemWidget* row) { return button(row, "packPinButton"); }
    static ui::controls::IconedButton* removeButton(ItemWidget* row) { return button(row, "packRemoveButton"); }
    static ui::controls::PlainText* title(ItemWidget* row)
    {
        return row->findChild<ui::controls::PlainText*>(QStringLiteral("packTitle"));
    }
    static QWidget* marker(ItemWidget* row) { return row->findChild<QWidget*>(QStringLiteral("packNewItemMarker")); }
    static ui::controls::LineEdit* editor(ItemWidget* row)
    {
        return row->findChild<ui::controls::LineEdit*>(QStringLiteral("packTitleEditor"));
    }

    // The rows in the order the view lays them out.
    static QList<ItemWidget*> rowsInOrder(ListView* view)
    {
        // Spacers and other widgets in the layout are skipped; a view without a layout gives an
        // empty list.
        QList<ItemWidget*> rows;
        if (QLayout* const layout = view->layout())
            for (int i = 0; i < layout->count(); ++i)
                if (auto* const row = qobject_cast<ItemWidget*>(layout->itemAt(i)->widget()))
                    rows << row;
        return rows;
    }

    static QStringList titles(ListView* view)
    {
        QStringList listed;
        for (ItemWidget* const row : rowsInOrder(view))
            listed << row->title();
        return listed;
    }

    std::unique_ptr<test_support::FacadedRoot> root;
    std::unique_ptr<QWidget> host;
    QList<int> made;
};

} // namespace pack_list_test
