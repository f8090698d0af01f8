/*
 * Renders the panels one after another and hands each image to the picture helpers under a name
 * made of panel, theme and scale. keepAll() fills the stamp library once, then for each theme
 * loads it, lets it settle and runs the keep functions, which build their panels anew under that
 * theme. Four of them put the panel in a BalloonGround, show it and save it through keep(). The
 * hint bar is a top-level widget of its own, so it is looked up, painted alone and laid over a
 * plain ground.
 */
#pragma once

// Pictures of the drawing tool bar's panels for a person to look at, in both built-in themes, each on the dark
// ground of the balloon that shows it: the pen panel, the stamp panel with a hovered tile, the text panel, the menu
// with a hovered entry, and the hint bar. The program's entries run at 100 % and 200 % by their QT_FONT_DPI.

#include "core/facade/objects.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/pictures.h"
#include "tests/ui/desktop/drawing/drawing_fixture.h"
#include "tests/ui/desktop/drawing/panels_fixture.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/legibility.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/desktop/drawing/panels/menu_panel.h"
#include "ui/desktop/drawing/panels/pen_panel.h"
#include "ui/desktop/drawing/panels/stamp_panel.h"
#include "ui/desktop/drawing/panels/text_panel.h"
#include "ui/desktop/drawing/panels/tooltip_bar.h"

#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace drawing_test {

// The balloon's translucent slate over the dark ground it is shown on.
class BalloonGround : public QWidget
{
public:
    // The layout makes the ground the panel's parent, so the ground owns it from here on. That is
    // why the callers create panels with new and never delete them, while the ground lives on
    // their stack.
    explicit BalloonGround(QWidget* panel)
    {
        auto* const layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
    }

protected:
    // A parent is painted before its children, so the panel's translucent parts blend with this
    // opaque colour.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(41, 51, 56)); }
};

class PanelPictures : public PanelsTest
{
protected:
    // The scale goes into the picture names and nothing else; passing another one does not change
    // how large the panels are drawn.
    void keepAll(QString const& scale)
    {
        // Emptied before the root is made, so that stamps left by an earlier run do not appear
        // among the seven added below.
        QDir(core::misc::stampPath()).removeRecursively();
        test_support::FacadedRoot root;
        QTemporaryDir files;
        ASSERT_TRUE(files.isValid());
        for (char const* color : {"#FF0000", "#17C0FF", "#6DEF3F", "#000000", "#FF9900", "#7000FF", "#989898"}) {
            // color + 1 skips the hash sign: "#FF0000" is written to square_FF0000.svg.
            QString const path = files.filePath(QStringLiteral("square_%1.svg").arg(QString::fromLatin1(color + 1)));
            writeFile(path, squareSvg(color));
            ASSERT_TRUE(root.facades.objects().addStampFile(path));
        }
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            // The theme change is let through before the first panel is built and photographed.
            settle();
            QString const suffix = QStringLiteral("%1_%2").arg(QLatin1String(theme.name), scale);
            keepPen(suffix);
            keepStamps(&root.facades.objects(), suffix);
            keepText(suffix);
            keepMenu(suffix);
            keepTooltip(suffix);
        }
    }

    void keep(BalloonGround& ground, QString const& name)
    {
        // Lets running animations end first: a hovered stamp tile fades its frame in, and an early
        // picture would show it half done.
        settle();
        test_support::keepWidgetPicture(ground, QStringLiteral("drawing_panel_%1").arg(name));
    }

    void keepPen(QString const& suffix)
    {
        auto* const panel = new ui::desktop::drawing::PenPanel();
        // An alpha of 150 is about 0.59 of 255, so the opacity handle stands between its ends
        // instead of at one of them.
        panel->setColor(QColor(0, 102, 255, 150));
        panel->setPenWidth(0.6f);
        BalloonGround ground(panel);
        showTopLevel(&ground);
        keep(ground, QStringLiteral("pen_%1").arg(suffix));
    }

    void keepStamps(core::facade::Objects* objects, QString const& suffix)
    {
        auto* const panel = new ui::desktop::drawing::StampPanel(objects);
        BalloonGround ground(panel);
        showTopLevel(&ground);
        QList<QWidget*> const tiles = panel->findChildren<QWidget*>(QStringLiteral("stamp"));
        // The second tile is hovered below, so two must exist. A failure leaves this function
        // only, and keepAll() goes on with the other panels.
        ASSERT_GE(tiles.size(), 2);
        test_support::moveCursorTo(tiles.at(1));
        keep(ground, QStringLiteral("stamps_%1").arg(suffix));
        // The pointer would otherwise stay where the next panel may open and give that panel a
        // hovered look.
        test_support::moveCursorAway();
    }

    void keepText(QString const& suffix)
    {
        auto* const panel = new ui::desktop::drawing::TextPanel();
        panel->setFont(QFontDatabase().font(QStringLiteral("Roboto"), QStringLiteral("Bold"), 18));
        BalloonGround ground(panel);
        showTopLevel(&ground);
        keep(ground, QStringLiteral("text_%1").arg(suffix));
    }

    void keepMenu(QString const& suffix)
    {
        auto* const panel = new ui::desktop::drawing::MenuPanel();
        panel->setOpacityValue(0.6);
        BalloonGround ground(panel);
        showTopLevel(&ground);
        // The entry is found by its object name after the ground is shown, since the pointer needs
        // a widget with a place on the screen.
        test_support::moveCursorTo(panel->findChild<QWidget*>(QStringLiteral("openFile")));
        keep(ground, QStringLiteral("menu_%1").arg(suffix));
        test_support::moveCursorAway();
    }

    void keepTooltip(QString const& suffix)
    {
        ui::desktop::TooltipBar bar;
        bar.setText(QStringLiteral("Press Esc to stop drawing"));
        bar.show();
        settle();
        // The image is taken from the visible top-level widget with this object name, not through
        // bar itself, which therefore has to be shown and settled first.
        for (QWidget* const widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QLatin1String("tooltipBar") && widget->isVisible()) {
                // Over the balloon's ground, so that the shadow shows as the desktop would show it.
                QImage picture(widget->size(), QImage::Format_ARGB32_Premultiplied);
                picture.fill(QColor(120, 140, 150));
                {
                    // The inner block ends the painter before the picture is converted and kept.
                    QPainter painter(&picture);
                    painter.drawImage(0, 0, test_support::paintedAlone(*widget));
                }
                test_support::keepPicture(picture.convertToFormat(QImage::Format_ARGB32),
                                          QStringLiteral("drawing_panel_tooltip_%1").arg(suffix));
            }
    }
};

} // namespace drawing_test
