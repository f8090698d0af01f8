#pragma once

// The move-effects page and its window over a real engine root: the built-in packs, two packs and a few picture
// effects made by the test (removed again at its end), the panel's manager, and a main window to show the dialog
// in. At 72 DPI a design point is a pixel.

#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "tests/ui/tools/effects/browser_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/move_effects/move_effects_dialog.h"
#include "ui/dialogs/move_effects/presenter.h"
#include "ui/dialogs/move_effects/view.h"
#include "ui/main/main_window.h"
#include "ui/tools/effects/effect_widget.h"

#include <QVariant>

namespace move_effects_test {

using effects_browser::EffectHash;
using ui::dialogs::move_effects::View;
using ui::tools::effects::ItemPtr;
using ui::tools::effects::pack::InfoPtr;

inline constexpr bool source = false;
inline constexpr bool destination = true;

class MoveEffectsTest : public effects_browser::BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        if (HasFatalFailure())
            return;
        autumn = createPack(QStringLiteral("Autumn"));
        winter = createPack(QStringLiteral("Winter"));
        apple = addPicture(QStringLiteral("Apple"), autumn);
        birch = addPicture(QStringLiteral("Birch"), autumn);
        cedar = addPicture(QStringLiteral("Cedar"), winter);
        dune = addPicture(QStringLiteral("Dune"));
        manager = std::make_unique<ui::tools::effects::EffectManager>(facades.get(), 0);
        settle();
    }

    void TearDown() override
    {
        page.reset();
        closeDialogHost();
        BrowserTest::TearDown();
    }

    // The page as its window builds it: every effect as the source, the pack as the destination.
    void openPage(int packId, bool shown = true)
    {
        page.reset();
        page = std::make_unique<View>(manager.get());
        page->setFixedSize(int(632_dpx), int(480_dpy));
        page->selectAllEffectAsSource();
        page->selectDestinationEffectPack(packId);
        if (shown) {
            page->move(100, 50);
            showTopLevel(page.get());
        }
        settle();
    }

    void openDialogHost()
    {
        dialogHost = ui::main::MainWindow::createDialogHost();
        dialogHost->windowWidget()->setGeometry(40, 40, 900, 700);
        dialogHost->show();
        settle();
    }

    void closeDialogHost()
    {
        if (!dialogHost)
            return;
        dialogHost.reset();
        settle();
    }

    ui::dialogs::move_effects::Presenter* presenter() const { return page->presenter(); }

    // A list box's rows by name, in the order it holds them; "*" marks the current one.
    static QStringList rows(ui::controls::ComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i) + (i == box->currentIndex() ? QStringLiteral("*") : QString());
        return texts;
    }

    static int rowNamed(ui::controls::ComboBox* box, QString const& name)
    {
        for (int i = 0; i < box->count(); ++i)
            if (box->itemText(i) == name)
                return i;
        return -1;
    }

    QStringList gridNames(bool column) const
    {
        QStringList names;
        for (ItemPtr const& item : page->grid(column)->items())
            names << item->effectInfo()->name();
        return names;
    }

    // The names of the test's own effects in the grid, in its order.
    QStringList ownNames(bool column) const
    {
        static QStringList const own{QStringLiteral("Apple"), QStringLiteral("Birch"), QStringLiteral("Cedar"),
                                     QStringLiteral("Dune")};
        QStringList names;
        for (QString const& name : gridNames(column))
            if (own.contains(name) || name.startsWith(QStringLiteral("Filler")))
                names << name;
        return names;
    }

    // A click on the effect's tile as the tile reports it.
    void clickTile(EffectHash const& hash, bool column = source)
    {
        ItemPtr const item = itemOf(hash);
        ASSERT_NE(item, nullptr);
        auto* const tile = qobject_cast<ui::tools::effects::EffectWidget*>(page->grid(column)->itemView(item));
        ASSERT_NE(tile, nullptr) << "no tile shows " << item->effectInfo()->name().toStdString();
        emit tile->activated(false);
        settle();
    }

    QString selectedText() const { return page->selectedCountText()->text(); }
    QString moveText() const { return page->moveButton()->text(); }
    bool barShown() const { return page->bottomBar()->isVisibleTo(page.get()); }
    int packOf(EffectHash const& hash) const
    {
        std::optional<core::facade::EffectRecord> const record = catalog().effect(hash);
        return record ? record->packId : -2;
    }

    // A pick in the list box's popup as the box reports it.
    static void choose(ui::controls::ComboBox* box, int row)
    {
        int const previous = box->currentIndex();
        box->setCurrentIndex(row);
        emit box->activated(row, previous);
    }

    int autumn = -1;
    int winter = -1;
    EffectHash apple;
    EffectHash birch;
    EffectHash cedar;
    EffectHash dune;
    std::unique_ptr<View> page;
    std::unique_ptr<ui::main::MainWindow> dialogHost;
};

} // namespace move_effects_test
