/*
 * Builds effect, store and download items and, for each test, a dispenser that reads from the
 * test's own picture files. A test makes its items with makeEffects, calls makeScrolledGrid, hands
 * them to the grid with setItems and then calls repaint, after which liveTiles gives the tiles on
 * hand. The delegate links the two halves: it holds a bare pointer to the dispenser and is shared
 * with the view, so TearDown takes things down from the view towards the files.
 */
#pragma once

// The effect grid with the interface's theme and a real thumbnail dispenser over picture files of the test's own:
// items made by the test, the grid alone or in a scroll area as the browser holds it.

#include "tests/ui/tools/effects/marks_fixture.h"
#include "tests/ui/tools/effects/thumbnail_files.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_widget.h"
#include "ui/tools/effects/item_list_delegate.h"
#include "ui/tools/effects/item_list_view.h"
#include "ui/tools/effects/thumbnail_dispenser.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>

#include <memory>
#include <vector>

namespace effect_grid {

using core::video::effects::EffectHash;
using ui::tools::effects::DownloadInfo;
using ui::tools::effects::EffectInfo;
using ui::tools::effects::EffectWidget;
using ui::tools::effects::Item;
using ui::tools::effects::ItemListDelegate;
using ui::tools::effects::ItemListView;
using ui::tools::effects::ItemPtr;
using ui::tools::effects::ItemType;

inline ItemPtr effectItem(QString const& name, int packID = 0, EffectHash const& hash = EffectHash())
{
    return std::make_shared<Item>(std::make_shared<EffectInfo>(hash, name, packID));
}

inline ItemPtr storeItem()
{
    return std::make_shared<Item>(ItemType::AssetStore);
}

inline ItemPtr downloadItem(QString const& name)
{
    auto info = std::make_shared<DownloadInfo>();
    info->setName(name);
    return std::make_shared<Item>(info);
}

inline QStringList namesOf(std::vector<ItemPtr> const& items)
{
    // Store and download entries get angle brackets, so a download named "neon" reads "<download
    // neon>" and cannot pass for an effect of that name.
    QStringList names;
    for (ItemPtr const& item : items) {
        switch (item->type()) {
        case ItemType::Effect:
            names << item->effectInfo()->name();
            break;
        case ItemType::AssetStore:
            names << QStringLiteral("<store>");
            break;
        case ItemType::Download:
            names << QStringLiteral("<download %1>").arg(item->downloadInfo()->name());
            break;
        }
    }
    return names;
}

class EffectGridTest : public effect_marks::EffectMarksTest
{
protected:
    void SetUp() override
    {
        EffectMarksTest::SetUp();
        dispenser = std::make_unique<ui::tools::effects::ThumbnailDispenser>(files.reader());
    }

    void TearDown() override
    {
        // The scroll area owns the grid and deletes it here, so the bare pointer is cleared next.
        // The dispenser goes only after the delegate that points to it and the turn in which
        // released tiles are deleted.
        scroll.reset();
        grid = nullptr;
        delegate.reset();
        settle();
        dispenser.reset();
        // Reads may still wait at the gate: holding ends first, then the permits let the waiting
        // ones through, and the pool gets up to 20 seconds to finish while the files still exist.
        files.log->holding = false;
        files.log->gate.release(1000);
        QThreadPool::globalInstance()->waitForDone(20000);
        EffectMarksTest::TearDown();
    }

    // `count` effects named "Effect 00000" on, each with a hash of its own; the first `withPictures` have a PNG.
    std::vector<ItemPtr> makeEffects(int count, int withPictures = 0)
    {
        std::vector<ItemPtr> items;
        items.reserve(std::size_t(count));
        for (int i = 0; i < count; ++i) {
            EffectHash const hash = effect_thumbnails::hashOf(i);
            if (i < withPictures)
                files.addPicture(
                    hash, QStringLiteral("%1.png").arg(i),
                    effect_thumbnails::drawnPicture(QSize(160, 100), QColor::fromHsv((i * 37) % 360, 160, 200)));
            // Zero padding makes order by name equal order by index: 7 gives "Effect 00007",
            // before "Effect 00010".
            items.push_back(effectItem(QStringLiteral("Effect %1").arg(i, 5, 10, QLatin1Char('0')), 0, hash));
        }
        return items;
    }

    // The grid in a scroll area of the browser's width, shown.
    void makeScrolledGrid(QSize viewport = QSize(300, 600))
    {
        makeDelegate();
        grid = new ItemListView(delegate);
        grid->setContentsMargins(16, 0, 16, 16);
        scroll = std::make_unique<QScrollArea>();
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll->setWidget(grid);
        // The bar is always on and takes its width from the viewport, so it is added here: 300
        // stays 300, room for two 130 pixel tiles, the 8 between them and both 16 pixel margins.
        scroll->resize(viewport + QSize(scroll->verticalScrollBar()->sizeHint().width(), 0));
        scroll->move(50, 50);
        paintThemeGround(*scroll->viewport());
        showTopLevel(scroll.get());
    }

    void makeDelegate()
    {
        // A delegate that a test made and set up beforehand is kept by makeScrolledGrid.
        if (!delegate)
            delegate = std::make_shared<ItemListDelegate>(dispenser.get());
    }

    // Lets the grid see where it is shown, as a paint does.
    void repaint()
    {
        scroll->viewport()->repaint();
        QApplication::processEvents();
    }

    std::vector<EffectWidget*> liveTiles() const
    {
        std::vector<EffectWidget*> tiles;
        // Tiles handed back stay children, hidden, until they are deleted on a later turn; the
        // visibility check leaves them out.
        for (EffectWidget* const tile : grid->findChildren<EffectWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (tile->isVisibleTo(grid))
                tiles.push_back(tile);
        return tiles;
    }

    effect_thumbnails::ThumbnailFiles files;
    std::unique_ptr<ui::tools::effects::ThumbnailDispenser> dispenser;
    std::shared_ptr<ItemListDelegate> delegate;
    std::unique_ptr<QScrollArea> scroll;
    // Owned by the scroll area; null until makeScrolledGrid.
    ItemListView* grid = nullptr;
};

} // namespace effect_grid
