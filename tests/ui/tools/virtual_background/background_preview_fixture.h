#pragma once

// The background card on a real interface application, shown alone at the width the panels give it, and its
// pictures in both themes.

#include "tests/support/pictures.h"
#include "tests/ui/themed_widgets.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/virtual_background/background_preview.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>

namespace background_preview_test {

using ui::tools::virtual_background::BackgroundPreview;

// A picture in two halves, red over blue, so that a scaled copy still shows which part went where.
inline QPixmap twoColours(QSize const& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), size.height() / 2), Qt::red);
    painter.end();
    return QPixmap::fromImage(image);
}

class BackgroundPreviewFixture : public test_support::ThemedWidgets
{
protected:
    void TearDown() override
    {
        preview.reset();
        ThemedWidgets::TearDown();
    }

    void make()
    {
        preview = std::make_unique<BackgroundPreview>();
        preview->setFixedWidth(ui::common::types::DPIX(268));
        preview->setFixedHeight(preview->sizeHint().height());
        showTopLevel(preview.get());
        settle();
    }

    void hover(bool in)
    {
        QEvent event(in ? QEvent::Enter : QEvent::Leave);
        QApplication::sendEvent(preview.get(), &event);
        settle();
    }

    // Each state of the card in both themes.
    void drawAll(char const* scale)
    {
        for (char const* const theme : {"standard-night", "standard-day"}) {
            application->themeManager()->load(QStringLiteral(":/themes/%1.json").arg(QLatin1String(theme)));
            make();
            auto const keep = [&](char const* state) {
                test_support::keepPicture(test_support::widgetPicture(*preview),
                                          QStringLiteral("background_preview_%1_%2_%3")
                                              .arg(QLatin1String(state), QLatin1String(theme), QLatin1String(scale)));
            };
            keep("transparent");
            preview->setBackgroundName(QStringLiteral("Office"));
            preview->setBackgroundThumbnail(twoColours(QSize(130, 80)));
            settle();
            keep("image");
            hover(true);
            keep("image_hover");
            hover(false);
            preview->setBackgroundName(QStringLiteral("A background with a name far too long for the card to show"));
            settle();
            keep("long_name");
            preview.reset();
        }
    }

    std::unique_ptr<BackgroundPreview> preview;
};

} // namespace background_preview_test
