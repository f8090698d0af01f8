#pragma once

// Pictures of the web video dialog's pages in both built-in themes, for a person to look at. A program runs at one
// DPI: the 100 % and 200 % sheets are two entries of the folder's program, each with its QT_FONT_DPI.

#include "tests/ui/dialogs/both_themes_sheet.h"
#include "tests/ui/dialogs/youtube/youtube_fixture.h"

namespace youtube_pictures {

using namespace youtube_test;

class YoutubePictures : public dialog_kit::BothThemesSheet<YoutubeTest>
{
protected:
    void drawAll(char const* scaleName)
    {
        inBothThemes(scaleName, [this] {
            drawPage(QString(), Start, QStringLiteral("youtube_start"));
            servers->useResolverPath("/sleep");
            drawPage(kVideo, Loading, QStringLiteral("youtube_loading"));
            drawPage(kNotVideo, Error, QStringLiteral("youtube_error"));
            QJsonObject fields = goodAnswer();
            fields["title"] = "A walk through the old harbour at dawn, with the fishing boats coming in";
            fields["description"] = "<p>Filmed on a quiet morning &ndash; no music, only the sea and the gulls. "
                                    "Best watched in <b>HD</b>.</p>";
            fields["thumbnailUrl"] = serve("/thumbs/harbour.png", harbour());
            answer(fields);
            drawPage(kVideo, InfoPage, QStringLiteral("youtube_info"), true);
        });
        // The effects store's spinner keeps one grey in every theme: one picture is enough.
        ui::dialogs::effects::LoadingWidget spinner(nullptr);
        spinner.resize(120, 80);
        spinner.show();
        QTest::qWait(100);
        test_support::keepPicture(dialog_test::picture(spinner), QStringLiteral("effects_loading_%1").arg(scale));
    }

    // A picture with some drawing in it, so that the crop and the strip over it show.
    static QByteArray harbour()
    {
        QImage image(320, 180, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient sky(0, 0, 0, 180);
        sky.setColorAt(0, QColor(250, 180, 120));
        sky.setColorAt(1, QColor(40, 80, 140));
        painter.fillRect(image.rect(), sky);
        painter.setBrush(QColor(230, 230, 220));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPoint(240, 60), 24, 24);
        painter.fillRect(QRect(0, 130, 320, 50), QColor(20, 40, 70));
        painter.end();
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    void drawPage(QString const& text, int wanted, QString const& name, bool withMenu = false)
    {
        Dialog dialog;
        runModal<Dialog>(dialog, [&](Dialog& shown) {
            if (!text.isEmpty())
                type(shown, text);
            EXPECT_TRUE(waitUntil([&] { return page(shown) == wanted; })) << name.toStdString();
            for (int i = 0; i < 4; ++i)
                settle();
            keep(shown, name);
            if (shown.window() != &shown)
                keep(*shown.window(), name + QStringLiteral("_in_window"));
            if (withMenu) {
                shown.repaint();
                onBadgeMenu(shown, [&](QMenu& menu) {
                    QTest::qWait(100);
                    keep(menu, QStringLiteral("youtube_quality_menu"));
                });
            }
            shown.reject();
        });
    }
};

} // namespace youtube_pictures
