#pragma once

// Pictures of the background lists for a person to look at, in both built-in themes: the backgrounds (the two
// fixed entries, images, a favourite, a video, a name too long for its thumbnail) with one selected and one under
// the mouse, and the downloads (idle, one under the mouse, two with their progress). The 100 % and 200 % sheets are
// two entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/tools/virtual_background/thumbnails_fixture.h"
#include "ui/tools/virtual_background/backgrounds/list_item_view.h"
#include "ui/tools/virtual_background/backgrounds/list_view.h"

#include <QVBoxLayout>

namespace vb_thumbnails {

using ui::tools::virtual_background::backgrounds::ListView;

class ThumbnailsPictures : public ThumbnailsTest
{
protected:
    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), QLatin1String(scale));
            drawBackgrounds(suffix);
            drawDownloads(suffix);
        }
    }

    // The list on the panel's ground, with the panel's margins, the entry under the mouse given by its index.
    void drawList(ListItems const& items, int hovered, QString const& name)
    {
        QWidget host;
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, theme()->backgroundMiddle());
        host.setPalette(palette);
        host.setAutoFillBackground(true);
        auto* const column = new QVBoxLayout(&host);
        column->setContentsMargins(12_dpx, 12_dpy, 12_dpx, 12_dpy);
        auto* const list = new ListView(controller, &host);
        column->addWidget(list);
        column->addStretch(1);
        list->setItems(items);
        host.setFixedWidth(int(130_dpx) * 2 + int(8_dpx) + int(24_dpx));
        showTopLevel(&host);
        settle();
        test_support::moveCursorTo(list->itemView(hovered)->thumbnail());
        settle();
        test_support::keepWidgetPicture(host, name);
        test_support::moveCursorAway();
        settle();
    }

    void drawBackgrounds(QString const& suffix)
    {
        auto const none = fixedEntry(BackgroundKind::NoBackground);
        none->selected = true;
        ListItems const items = {
            none,
            fixedEntry(BackgroundKind::Transparent),
            background({QStringLiteral("Beach")}, picture(QColor(40, 120, 200), QColor(240, 210, 140))),
            background({QStringLiteral("Mountains"), MediaType::Image, false, true, true},
                       picture(QColor(60, 80, 120), QColor(200, 220, 240))),
            background({QStringLiteral("Waves"), MediaType::Video, true},
                       picture(QColor(10, 60, 110), QColor(60, 180, 200))),
            background({QStringLiteral("City lights at night over the river"), MediaType::Image, true},
                       picture(QColor(30, 20, 60), QColor(230, 150, 60))),
        };
        drawList(items, 4, QStringLiteral("thumbnails_backgrounds") + suffix);
    }

    void drawDownloads(QString const& suffix)
    {
        ListItems const items = {
            download(QStringLiteral("Forest")),
            download(QStringLiteral("Library"), MediaType::Image, false, 0.0,
                     picture(QColor(120, 70, 40), QColor(220, 190, 150))),
            download(QStringLiteral("Desert"), MediaType::Image, true, 0.35,
                     picture(QColor(200, 120, 50), QColor(250, 220, 160))),
            download(QStringLiteral("Rain on the window"), MediaType::Video, true, 0.8,
                     picture(QColor(50, 70, 90), QColor(140, 170, 200))),
        };
        drawList(items, 1, QStringLiteral("thumbnails_downloads") + suffix);
    }
};

} // namespace vb_thumbnails
