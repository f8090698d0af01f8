#pragma once

// Pictures of the effect tile in each of its states (plain, under the pointer, selected, a favourite, new, being
// renamed, checked and removable under the pointer) and of a page of the grid in its scroll area with the store and
// a download tile, in both built-in themes, for a person to look at. The 100 % and 200 % sheets are two entries of
// the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/tools/effects/grid_fixture.h"
#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace effect_grid {

class EffectGridPictures : public EffectGridTest
{
protected:
    void drawAll(char const* scale)
    {
        for (auto const& which : test_support::standardThemes()) {
            loadTheme(which.theme);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(which.name), QLatin1String(scale));
            drawTileStates(suffix);
            drawGridPage(suffix);
        }
    }

    static QPixmap picture(int index, QSize size)
    {
        QPixmap pixmap = QPixmap::fromImage(
            effect_thumbnails::drawnPicture(size * 2, QColor::fromHsv((index * 47) % 360, 170, 210)));
        pixmap.setDevicePixelRatio(2);
        return pixmap;
    }

    // The states one to a cell, with the state's name above, four to a row.
    void drawTileStates(QString const& suffix)
    {
        QWidget host;
        paintThemeGround(host);
        auto* const grid = new QGridLayout(&host);
        grid->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        grid->setHorizontalSpacing(8_dpx);
        grid->setVerticalSpacing(4_dpy);
        QStringList const states{
            QStringLiteral("plain"),     QStringLiteral("hover"),       QStringLiteral("selected"),
            QStringLiteral("favourite"), QStringLiteral("new"),         QStringLiteral("renaming"),
            QStringLiteral("checked"),   QStringLiteral("letterboxed"), QStringLiteral("no picture")};
        std::vector<EffectWidget*> tiles;
        for (int i = 0; i < states.size(); ++i) {
            auto* const label = new ui::controls::PlainText(states[i], &host);
            label->setFont(theme()->textFont());
            label->setTextColor(theme()->text().normal(0));
            grid->addWidget(label, (i / 4) * 2, i % 4);
            auto* const tile = new EffectWidget();
            tile->setFixedSize(130_dpx, 100_dpy);
            tile->setName(i == 0 ? QStringLiteral("A long name of an effect that is cut") : QStringLiteral("Sunset"));
            tile->setPixmap(picture(i, ui::tools::effects::effectThumbnailSize()));
            tile->setRemovable(true);
            grid->addWidget(tile, (i / 4) * 2 + 1, i % 4);
            tiles.push_back(tile);
        }
        tiles[2]->setSelected(true);
        tiles[3]->setFavourite(true);
        tiles[4]->setNotify(true);
        tiles[6]->setSelected(true);
        tiles[6]->setChecked(true);
        QPixmap wide = QPixmap::fromImage(effect_thumbnails::drawnPicture(QSize(200, 50), QColor(60, 140, 220)));
        tiles[7]->setPixmap(wide);
        tiles[8]->setPixmap(QPixmap());
        showTopLevel(&host);
        tiles[5]->beginEditing();
        settle();
        test_support::moveCursorTo(tiles[1]->thumbnailWidget());
        settle();
        keep(host, QStringLiteral("effect_tile_states") + suffix);
        test_support::moveCursorAway();
        settle();
    }

    // A page of the grid as the browser shows it: effects, then the store and a download under way.
    void drawGridPage(QString const& suffix)
    {
        std::vector<ItemPtr> items = makeEffects(12, 12);
        items[1]->effectInfo()->setFavourite(true);
        items.push_back(storeItem());
        ItemPtr const download = downloadItem(QStringLiteral("Winter Pack"));
        download->downloadInfo()->setProgress(40, 100);
        download->downloadInfo()->setDownloading(true);
        items.push_back(download);
        items.push_back(downloadItem(QStringLiteral("Neon Pack")));
        makeDelegate();
        delegate->setEffectsRemovable(true);
        delegate->setNotifyMarkerEnabled(true);
        items[2]->effectInfo()->setNotify(true);
        delegate->setSelectedEffects({items[0]});
        makeScrolledGrid(QSize(310_dpx, 560_dpy));
        grid->setContentsMargins(16_dpx, 0, 16_dpx, 16_dpy);
        grid->setItems(items);
        repaint();
        ASSERT_TRUE(waitFor([&] {
            for (EffectWidget* const tile : liveTiles())
                if (tile->pixmap().isNull())
                    return false;
            return true;
        }));
        settle();
        keep(*scroll, QStringLiteral("effect_grid_page") + suffix);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        repaint();
        settle();
        keep(*scroll, QStringLiteral("effect_grid_page_end") + suffix);
        scroll.reset();
        grid = nullptr;
        delegate.reset();
        settle();
    }

    static void keep(QWidget& widget, QString const& name)
    {
        test_support::keepPicture(test_support::widgetPicture(widget), name);
    }
};

} // namespace effect_grid
