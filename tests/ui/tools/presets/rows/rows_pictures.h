/*
 * Builds layers for the various row states once, then draws them again in each standard theme and
 * stores each panel as a named picture. drawAll prepares the sources, waits for those that load
 * later and calls a draw helper for each picture; each helper makes a fresh widget in a temporary
 * panel, shows it, lets it settle and hands it to keep. The theme and scale names are shared
 * members that keep adds to each picture's name, so they must be set before anything is drawn.
 */
#pragma once

// Pictures of the pieces of a layer row in both built-in themes, for a person to look at: the title rows of each
// look, the progress strip of a playlist of 10 items and of 11, and the page slider of a PDF document. The 100 %
// and 200 % sheets are two entries of the folder's program.

#include "tests/support/pdf_fixtures.h"
#include "tests/support/pictures.h"
#include "tests/ui/tools/presets/rows/rows_fixture.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/common/progress_slider.h"
#include "ui/tools/presets/pageable_adapter.h"
#include "ui/tools/presets/playlist_progress_widget.h"
#include "ui/tools/presets/title_controller.h"

#include <QVBoxLayout>

namespace rows_test {

using ui::tools::presets::TitleController;
using ui::tools::presets::VideoLayerState;

class RowsPictures : public RowsTest
{
protected:
    // The scale is only a label for the picture names; nothing here changes the scale of the
    // screen.
    void drawAll(char const* scale)
    {
        scaleName = QString::fromLatin1(scale);
        QString const pdf = file("pages.pdf");
        ASSERT_TRUE(test_support::writeTestPdf(pdf, std::vector<QSizeF>(5, test_support::a4PortraitPoints)));
        QString const image = writeImage("beach at sunset, the long version of the picture.png");

        auto const colour = layerWith(make<info::BlankInfo>(QColor(Qt::red)));
        auto const picture = layerWith(make<info::ImageInfo>(image));
        auto const document = layerWith(make<info::PdfInfo>(pdf));
        auto const hidden = layerWith(make<info::BlankInfo>(QColor(Qt::blue)));
        hidden->setHidden(true);
        auto const playlist = newLayer();
        auto const ten = pushColours(*playlist->player(), 10);
        playlist->setAsPlaylist(true);
        playlist->player()->activateItem(ten[2]);
        auto const longList = newLayer();
        auto const eleven = pushColours(*longList->player(), 11);
        longList->setAsPlaylist(true);
        longList->player()->playlist()->setCommonDuration(Seconds(60));
        auto* const longPlayer = longList->player();
        longPlayer->activateItem(eleven[4]);
        // Activating an item does not switch the source at once. The wait lasts until the player's
        // current source carries the descriptor of the fifth item, so the position set later
        // applies to that item.
        ASSERT_TRUE(waitFor([&] {
            return longPlayer->currentSource() &&
                   longPlayer->currentSource()->info() == longPlayer->playlist()->item(eleven[4]);
        }));
        auto const adapter = ui::tools::presets::createAdapterFrom(&layers(), layerId(document));
        ASSERT_TRUE(adapter);
        // The page count must be known before a page is set, because setCurrentPage clamps into
        // the document: with a count of 0 the request for index 2 would stay at 0.
        ASSERT_TRUE(waitFor([&] { return adapter->pageCount() == 5; }));
        // Index 2 is the third page, as in the picture name "page_slider_3_of_5".
        adapter->setCurrentPage(2);

        for (auto const& theme : test_support::standardThemes()) {
            loadTheme(theme);
            themeName = QString::fromLatin1(theme.name);

            drawTitle("title_empty", nullptr);
            drawTitle("title_colour", colour);
            drawTitle("title_colour_selected", colour, VideoLayerState::SelectedLive);
            // At 160 wide instead of 300, the long file name no longer fits and is cut short.
            drawTitle("title_image_elided", picture, VideoLayerState::NotSelected, 160);
            drawTitle("title_pdf", document);
            drawTitle("title_hidden", hidden);
            drawTitle("title_playlist", playlist);
            drawTitle("title_without_icon", colour, VideoLayerState::NotSelected, 300,
                      TitleController::WithoutSourceIcon);

            drawStrip("progress_10_items", playlist, 0.4f);
            // The position is set on the player as well as reported by drawStrip; the strip of ten
            // gets the report alone.
            longList->player()->setPlaybackPosition(0.3f);
            drawStrip("progress_11_items", longList, 0.3f);

            // Declared before the panel, so it is destroyed after it: the panel deletes the slider
            // as its child, then the controller goes.
            ui::tools::presets::PageSliderController pages;
            QWidget panel;
            place(panel, pages.view());
            pages.setAdapter(adapter);
            showPanel(panel);
            keep(panel, "page_slider_3_of_5");
        }
    }

    QSharedPointer<core::video::layer::ILayer> layerWith(QSharedPointer<info::Info> const& source)
    {
        auto const layer = newLayer();
        EXPECT_TRUE(layer);
        if (layer) {
            EXPECT_TRUE(show(*layer->player(), source));
        }
        // The layer is returned even if its source failed to show; the failed expectation is
        // recorded and drawing can go on.
        return layer;
    }

    // The widget in a panel of the theme's ground, with the margins of the presets panel's rows.
    void place(QWidget& panel, QWidget* content, int width = 300)
    {
        paintThemeGround(panel);
        auto* const layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(8_dpx, 6_dpy, 8_dpx, 6_dpy);
        layout->addWidget(content);
        // The width is in design pixels and is scaled by DPIX. The height comes from the size
        // hint, which is right only once the content is in the layout.
        panel.resize(int(ui::common::types::DPIX(width)), panel.sizeHint().height());
    }

    void showPanel(QWidget& panel)
    {
        panel.move(200, 300);
        showTopLevel(&panel);
        settle();
    }

    void drawTitle(char const* name, QSharedPointer<core::video::layer::ILayer> const& layer,
                   VideoLayerState state = VideoLayerState::NotSelected, int width = 300,
                   TitleController::Option option = TitleController::WithSourceIcon)
    {
        // The controller must outlive the panel that holds its view, so it is declared first.
        TitleController row(option);
        QWidget panel;
        place(panel, row.view(), width);
        // For the empty title the layer is null, and layerId is called with that null pointer.
        row.setLayer(&layers(), layerId(layer));
        row.setLayerState(state);
        showPanel(panel);
        keep(panel, name);
    }

    void drawStrip(char const* name, QSharedPointer<core::video::layer::ILayer> const& layer, float position)
    {
        QWidget panel;
        // Not leaked: adding it to the layout in place() makes it a child of the panel, which
        // deletes it.
        auto* const strip = new ui::tools::presets::PlaylistProgressWidget(&layers(), layerId(layer));
        place(panel, strip);
        showPanel(panel);
        // Sent after the panel is shown, so the strip exists and is laid out when the position
        // arrives.
        emit layer->player()->playbackPositionChanged(position);
        settle();
        keep(panel, name);
    }

    void keep(QWidget& widget, char const* name)
    {
        // For example, "title_pdf" in the 100 sheet becomes "title_pdf_", then the theme's name,
        // then "_100".
        test_support::keepPicture(test_support::widgetPicture(widget),
                                  QStringLiteral("%1_%2_%3").arg(QLatin1String(name), themeName, scaleName));
    }

    QString themeName;
    QString scaleName;
};

} // namespace rows_test
