/*
 * Shows settings widgets in each standard theme, paints them and keeps every result under a name
 * built from the look, the theme and a scale label. A test calls drawAll, which loads a theme and
 * then runs three drawing methods that build fresh widgets, set sample values, show them and let
 * them settle before painting. Painting goes through keep for a widget alone, or through
 * withBalloons while a point is held. The scale label only enters the names: sizes come from the
 * dpx and dpy literals, so the label must agree with the DPI the program runs at.
 */
#pragma once

// Pictures of the keying and matting settings in both themes: the HSL editor at rest, while a point is dragged
// (with its balloon) and disabled, the chroma-key set-up row over its settings with the YUV and the HSL block in
// either set-up mode, and the portrait-matting settings.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/virtual_background/keying_settings_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/tools/virtual_background/chromakey/hsl/algorithm_settings.h"
#include "ui/tools/virtual_background/chromakey/hsl/channels.h"
#include "ui/tools/virtual_background/chromakey/hsl/curve.h"
#include "ui/tools/virtual_background/chromakey/settings.h"
#include "ui/tools/virtual_background/chromakey/setup_control.h"
#include "ui/tools/virtual_background/portrait_matting/settings.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

namespace keying_settings {

namespace chromakey = ui::tools::virtual_background::chromakey;
namespace matting = ui::tools::virtual_background::portrait_matting;

class KeyingPictures : public KeyingWidgetsTest
{
protected:
    // The HSL editor and the chroma-key looks share these values, so a change here alters the
    // pictures of both.
    static chromakey::hsl::Settings sampleHsl()
    {
        chromakey::hsl::Settings settings;
        settings.spillSuppression = true;
        settings.shrinkContour = 3;
        // A green key, and a range across 0/360 degrees would scroll the scale: this one does not.
        settings.hue = {0.33, 0.12, 0.06, 0.08};
        settings.saturation = {0.65, 0.5, 0.15, 0.1};
        settings.luminance = {0.5, 0.6, 0.1, 0.2};
        return settings;
    }

    // Read from the current theme at each call, so a picture painted after a theme change gets the
    // new background.
    QColor ground() const { return test_support::windowGround(*application->themeManager()->currentTheme()); }

    // With the name "hsl_editor" and the scale "200" the picture is called hsl_editor_, then the
    // theme's name, then _200. The three parts are filled in by one call, so a percent sign in one
    // of them is not taken for a place marker.
    void keep(QWidget& widget, QString const& name, char const* theme, char const* scale)
    {
        test_support::keepPicture(test_support::paintedOn(widget, ground()),
                                  QStringLiteral("%1_%2_%3").arg(name, QLatin1String(theme), QLatin1String(scale)));
    }

    // The widget with the balloons on the screen drawn where they stand over it.
    QImage withBalloons(QWidget& widget)
    {
        QImage const alone = test_support::paintedOn(widget, ground());
        // All rectangles here are in screen coordinates, the one system that the widget and the
        // separate balloon windows share.
        QRect area(widget.mapToGlobal(QPoint(0, 0)), widget.size());
        QList<QWidget*> balloons;
        // Any other visible top-level window counts as a balloon, so nothing unrelated may be on
        // the screen. The window that holds the widget is left out, or it would be painted over
        // it.
        for (QWidget* const top : QApplication::topLevelWidgets())
            if (top != &widget && top->isVisible() && !top->isAncestorOf(&widget)) {
                balloons << top;
                area |= top->geometry();
            }
        // The canvas covers the widget and the balloons together. For a widget at (100, 100) and a
        // balloon at (90, 60), the area starts at (90, 60) and the widget is drawn at (10, 40).
        QImage canvas(area.size(), QImage::Format_RGB32);
        canvas.fill(ground());
        QPainter painter(&canvas);
        painter.drawImage(widget.mapToGlobal(QPoint(0, 0)) - area.topLeft(), alone);
        for (QWidget* const balloon : balloons)
            painter.drawImage(balloon->geometry().topLeft() - area.topLeft(), test_support::widgetPicture(*balloon));
        return canvas;
    }

    void drawAll(char const* scale)
    {
        for (auto const& theme : test_support::standardThemes()) {
            // The theme is loaded before the widgets of this round are made, so they start out in
            // it.
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            settle();
            drawHslEditor(theme.name, scale);
            drawChromakey(theme.name, scale);
            drawMatting(theme.name, scale);
        }
    }

    // One editor goes through all the states in turn: at rest, two drags, then disabled. Disabling
    // comes last because a disabled widget takes no presses.
    void drawHslEditor(char const* theme, char const* scale)
    {
        chromakey::hsl::AlgorithmSettings editor;
        editor.setFixedWidth(int(268_dpx));
        editor.setSettings(sampleHsl());
        // The presses below go through the editor's window handle, which is there only once the
        // editor has been shown.
        showTopLevel(&editor);
        settle();
        keep(editor, QStringLiteral("hsl_editor"), theme, scale);

        // The hue strip's upper bound held and dragged right: the points show, the held one larger, with its
        // balloon above it.
        chromakey::hsl::CurveControl* const hue = editor.channels()->hueStrip()->curve()->control();
        // The centre is taken before the press and kept, since the box grows and moves with the
        // drag.
        QPoint const upper = hue->pointBoxes()[2].center().toPoint();
        // Press, move and release are separate calls here, as drag() would let go of the button
        // before the picture could be taken.
        pressAt(hue, upper);
        dragTo(hue, upper + QPoint(int(20_dpx), 0));
        settle();
        test_support::keepPicture(
            withBalloons(editor),
            QStringLiteral("hsl_editor_dragging_%1_%2").arg(QLatin1String(theme), QLatin1String(scale)));
        // Ends this drag at the point it reached, so that the next strip is pressed with no button
        // held.
        releaseAt(hue, upper + QPoint(int(20_dpx), 0));
        // A softness point held: its balloon hangs below it.
        chromakey::hsl::CurveControl* const lightness = editor.channels()->lightnessStrip()->curve()->control();
        QPoint const right = lightness->pointBoxes()[3].center().toPoint();
        pressAt(lightness, right);
        dragTo(lightness, right + QPoint(int(10_dpx), 0));
        settle();
        test_support::keepPicture(
            withBalloons(editor),
            QStringLiteral("hsl_editor_dragging_softness_%1_%2").arg(QLatin1String(theme), QLatin1String(scale)));
        releaseAt(lightness, right + QPoint(int(10_dpx), 0));
        // The pointer still rests on the lightness strip; it leaves so that no hover look gets
        // into the next picture.
        test_support::moveCursorAway();
        settle();

        editor.setEnabled(false);
        settle();
        keep(editor, QStringLiteral("hsl_editor_disabled"), theme, scale);
    }

    void drawChromakey(char const* theme, char const* scale)
    {
        struct Look
        {
            char const* name;
            chromakey::AlgorithmType algorithm;
            chromakey::SetupMode mode;
        };
        Look const looks[] = {
            {"chromakey_yuv_auto", chromakey::AlgorithmType::Yuv, chromakey::SetupMode::Auto},
            {"chromakey_yuv_picker", chromakey::AlgorithmType::Yuv, chromakey::SetupMode::ColorPicker},
            {"chromakey_hsl_auto", chromakey::AlgorithmType::Hsl, chromakey::SetupMode::Auto},
            {"chromakey_hsl_picker", chromakey::AlgorithmType::Hsl, chromakey::SetupMode::ColorPicker},
        };
        // Each look gets a new host on the stack. The row and the settings become its children
        // through the layout and are deleted with it.
        for (Look const& look : looks) {
            // The set-up row over the settings, as the panel stacks them.
            QWidget host;
            host.setFixedWidth(int(300_dpx));
            auto* const layout = new QVBoxLayout(&host);
            layout->setContentsMargins(0, int(16_dpy), 0, 0);
            layout->setSpacing(0);
            auto* const row = new chromakey::SetupControl();
            auto* const rowBox = new QHBoxLayout();
            rowBox->setContentsMargins(int(16_dpx), 0, int(16_dpx), 0);
            rowBox->addWidget(row);
            layout->addLayout(rowBox);
            auto* const settings = new chromakey::Settings();
            layout->addWidget(settings);
            row->setSetup(look.mode);
            settings->setBlurContour(2);
            settings->setYUVSettings({57.9, 120.0});
            settings->setHSLSettings(sampleHsl());
            // Both algorithms have been given their values by now, whichever is shown, so the
            // looks differ only in the mode and the algorithm.
            settings->setAlgorithm(look.algorithm);
            showTopLevel(&host);
            settle();
            keep(host, QLatin1String(look.name), theme, scale);
        }
    }

    void drawMatting(char const* theme, char const* scale)
    {
        for (bool const withBlur : {true, false}) {
            matting::Settings settings;
            settings.setFixedWidth(int(300_dpx));
            // The ranges come before the values that have to lie in them: 40 within 0 to 100, and
            // -8 within -25 to 25.
            settings.setBlurPowerRange(0, 100);
            settings.setForegroundAreaRange(-25, 25);
            settings.setPortraitMattingQuality(matting::ModelType::Auto);
            settings.setBlurPower(40);
            settings.setForegroundArea(-8);
            settings.setBlurPowerVisible(withBlur);
            showTopLevel(&settings);
            settle();
            keep(settings, withBlur ? QStringLiteral("matting") : QStringLiteral("matting_without_blur"), theme, scale);
        }
    }
};

} // namespace keying_settings
