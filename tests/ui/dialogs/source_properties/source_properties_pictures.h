#pragma once

// Pictures of the source properties dialog for a person to look at, in both built-in themes: a drag under way, a
// Shift square, noise before the first frame, and a crop applied. The 100 % and 200 % sheets are two entries.

#include "tests/support/pictures.h"
#include "tests/ui/dialogs/source_properties/source_properties_fixture.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme_manager.h"

namespace source_properties_test {

class SourcePropertiesPictures : public SourcePropertiesTest
{
protected:
    void keep(QString const& name, QString const& suffix)
    {
        preview()->repaint();
        test_support::keepPicture(dialog_test::picture(*dialog), QStringLiteral("source_properties_") + name + suffix);
    }

    void drawAll(QString const& scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            QString const suffix = QStringLiteral("_%1_%2").arg(QLatin1String(theme.name), scale);

            // A fresh layer plays a movie that cannot be opened: no frame.
            int const bareId = facades.layers().addLayer(live->id());
            ASSERT_GT(bareId, 0);
            QSharedPointer<ILayer> const bare = live->layers().last();
            ASSERT_TRUE(playFrameless(*bare));
            open(bareId, QSizeF());
            preview()->setCroppedRect(QRectF(0.2, 0.15, 0.6, 0.7));
            keep(QStringLiteral("noise"), suffix);
            dialog.reset();
            ASSERT_TRUE(facades.layers().removeLayer(bareId));

            ASSERT_TRUE(playStripes(*layer));
            source()->setCroppedRect(Source::defaultCroppedRect());
            open(layerId);
            // The left edge held at a quarter, the button not yet released.
            mouse(QEvent::MouseButtonPress, {0.0, 0.5});
            for (int step = 1; step <= 10; ++step)
                mouse(QEvent::MouseMove, {0.025 * step, 0.5});
            keep(QStringLiteral("drag"), suffix);
            mouse(QEvent::MouseButtonRelease, {0.25, 0.5});
            // Shift on the bottom-right corner.
            drag({1.0, 1.0}, {0.7, 0.9}, Qt::ShiftModifier);
            keep(QStringLiteral("square"), suffix);
            click(button("Apply Crop"));
            keep(QStringLiteral("applied"), suffix);
            dialog.reset();
        }
    }
};

} // namespace source_properties_test
