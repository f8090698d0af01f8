#pragma once

// Pictures of the store tile, the download tile idle and at several stages of a download, and the new-item dot
// beside a pack's name, in both built-in themes, for a person to look at. The 100 % and 200 % sheets are two
// entries of the folder's program.

#include "tests/support/pictures.h"
#include "tests/ui/tools/effects/marks_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/effects/asset_store_thumbnail.h"
#include "ui/tools/effects/download_item_view.h"
#include "ui/tools/effects/new_item_marker.h"
#include "ui/tools/effects/new_items_notification.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace effect_marks {

class EffectMarksPictures : public EffectMarksTest
{
protected:
    void drawAll(char const* scale)
    {
        for (auto const& which : test_support::standardThemes()) {
            loadTheme(which.theme);
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(which.name), QLatin1String(scale));
            drawTiles(suffix);
            drawMarker(suffix);
        }
    }

    // The store tile and the download tile idle, then downloading at 0, a third, three quarters and done, as the
    // grid shows them two to a row.
    void drawTiles(QString const& suffix)
    {
        QWidget host;
        paintThemeGround(host);
        auto* const grid = new QGridLayout(&host);
        grid->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        grid->setHorizontalSpacing(8_dpx);
        grid->setVerticalSpacing(16_dpy);
        grid->addWidget(new ui::tools::effects::AssetStoreThumbnail(), 0, 0);
        auto* const idle = new ui::tools::effects::DownloadItemView();
        idle->setName(QStringLiteral("Neon Pack"));
        grid->addWidget(idle, 0, 1);
        double const progresses[] = {0.0, 1.0 / 3, 0.75, 1.0};
        int cell = 2;
        for (double const progress : progresses) {
            auto* const view = new ui::tools::effects::DownloadItemView();
            view->setName(QStringLiteral("Neon Pack"));
            view->setDownloading(true);
            view->setProgress(progress);
            grid->addWidget(view, cell / 2, cell % 2);
            ++cell;
        }
        showTopLevel(&host);
        settle();
        keep(host, QStringLiteral("store_and_download_tiles") + suffix);
    }

    // The dot as the pack list shows it, after a pack's name, and the badge after a line; the sheet again enlarged.
    void drawMarker(QString const& suffix)
    {
        QWidget host;
        paintThemeGround(host);
        auto* const column = new QVBoxLayout(&host);
        column->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        auto* const row = new QHBoxLayout();
        row->setSpacing(6_dpx);
        auto* const name = new ui::controls::PlainText(QStringLiteral("Winter Pack"), &host);
        name->setFont(theme()->textFont());
        name->setTextColor(theme()->text().normal(0));
        row->addWidget(name);
        row->addWidget(new ui::tools::effects::NewItemMarker(), 0, Qt::AlignVCenter);
        row->addStretch();
        column->addLayout(row);
        // The badge with a count, as a widget of its own.
        auto* const badgeRow = new QHBoxLayout();
        auto* const label = new ui::controls::PlainText(QStringLiteral("New effects"), &host);
        label->setFont(theme()->textFont());
        label->setTextColor(theme()->text().normal(0));
        badgeRow->addWidget(label);
        auto* const badge = new ui::tools::effects::NewItemsNotification();
        badge->setFont(theme()->textFont());
        badge->setNotificationText(QStringLiteral("12"));
        badgeRow->addWidget(badge, 0, Qt::AlignVCenter);
        badgeRow->addStretch();
        column->addLayout(badgeRow);
        host.resize(160_dpx, host.sizeHint().height());
        showTopLevel(&host);
        settle();
        QImage const picture = test_support::widgetPicture(host);
        keep(host, QStringLiteral("new_item_marker") + suffix);
        test_support::keepPicture(picture.scaled(picture.size() * 4, Qt::KeepAspectRatio, Qt::FastTransformation),
                                  QStringLiteral("new_item_marker_enlarged") + suffix);
    }

    static void keep(QWidget& widget, QString const& name)
    {
        test_support::keepPicture(test_support::widgetPicture(widget), name);
    }
};

} // namespace effect_marks
