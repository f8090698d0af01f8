/*
 * Takes one layer through a fixed sequence of states in each standard theme and keeps a picture of
 * the panel after each. The states are set through the facades, so the panel shows them only after
 * the event loop has run. The looks build on one another within a theme, and the main settings are
 * put back before the next. The code checks that the changes succeed, not what the pictures look
 * like.
 */
#pragma once

// Pictures of the background-replacement panel in both themes: off, each mode and background, the green screen
// with the automatic set-up and with the colour picker, and the advanced settings open.

#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/virtual_background/replace_background_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/tools/common/section_header.h"
#include "ui/tools/virtual_background/replace_background.h"
#include "ui/tools/virtual_background/replace_background_widget.h"

#include <QTest>

#include <functional>

namespace replace_background_fixture {

class ReplaceBackgroundPictures : public ReplaceBackgroundTest
{
protected:
    // Matters when a failed ASSERT leaves drawAll early with the panel still alive; a full run has
    // already dropped it.
    void releaseViews() override { panel.reset(); }

    // The scale only goes into the file names; drawAll does not change the scaling itself.
    void drawAll(char const* scale)
    {
        struct Look
        {
            char const* name;
            // Gets the fixture as an argument and may be empty, which keeps the state of the look
            // before.
            std::function<void(ReplaceBackgroundPictures&)> arrange;
            bool advanced;
        };
        int const id = idOf(0);
        // The order is part of the data: blur_advanced shows what blur set, replace_advanced still
        // has the clip, and the last two green-screen looks need the key that green_screen_auto
        // switched on. Moving or removing a row changes the pictures after it.
        Look const looks[] = {
            {"off", [](ReplaceBackgroundPictures&) {}, false},
            // The blur needs the matting engine, which has no weights here: it stays off.
            {"blur",
             [id](ReplaceBackgroundPictures& t) {
                 // A failed ASSERT leaves this lambda only, so the picture is still taken; the
                 // trace in the loop tells which look failed.
                 ASSERT_TRUE(t.effects().setVirtualBackgroundImageBlurred(id, true).done());
             },
             false},
            {"blur_advanced", [](ReplaceBackgroundPictures&) {}, true},
            {"replace_picture",
             [id](ReplaceBackgroundPictures& t) {
                 ASSERT_TRUE(t.effects().setVirtualBackgroundImage(id, picture()).done());
                 ASSERT_TRUE(t.effects().setVirtualBackgroundMode(id, BackgroundMode::Replace).done());
             },
             false},
            {"replace_clip",
             [id](ReplaceBackgroundPictures& t) {
                 ASSERT_TRUE(t.effects().setVirtualBackgroundImage(id, clip()).done());
                 ASSERT_TRUE(t.effects().setVirtualBackgroundMode(id, BackgroundMode::Replace).done());
             },
             false},
            {"replace_advanced", [](ReplaceBackgroundPictures&) {}, true},
            {"green_screen_auto",
             [id](ReplaceBackgroundPictures& t) {
                 // Called without a file, so the clip of the earlier looks gives way to the
                 // transparent background.
                 t.keyByColour(0);
                 ASSERT_TRUE(t.keying().setSetupMode(id, chromakey::SetupMode::Auto));
                 // Switched on last, once the colour key is chosen, since that way of replacing
                 // needs no matting engine. It stays on for the two looks that follow.
                 ASSERT_TRUE(t.effects().setVirtualBackgroundEnabled(id, true).done());
             },
             false},
            {"green_screen_picker",
             [id](ReplaceBackgroundPictures& t) {
                 ASSERT_TRUE(t.keying().setSetupMode(id, chromakey::SetupMode::ColorPicker));
             },
             false},
            {"green_screen_advanced",
             [id](ReplaceBackgroundPictures& t) {
                 ASSERT_TRUE(t.keying().setAlgorithm(id, chromakey::AlgorithmType::Hsl));
             },
             true},
        };
        for (auto const& theme : test_support::standardThemes()) {
            // Loaded before the panel is made, so every widget of it is built under the theme
            // being drawn.
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            // Each theme starts from the layer off, blurring without blur.
            ASSERT_TRUE(effects().setVirtualBackgroundEnabled(id, false).done());
            ASSERT_TRUE(effects().setVirtualBackgroundMode(id, BackgroundMode::Blur).done());
            ASSERT_TRUE(effects().setVirtualBackgroundUseChromaKey(id, false).done());
            ASSERT_TRUE(effects().setVirtualBackgroundImageBlurred(id, false).done());
            select(0);
            panel = std::make_unique<ui::tools::virtual_background::ReplaceBackground>(
                &facades(), ui::tools::virtual_background::ReplaceBackground::Config{true, true});
            panel->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
            // Keeps a hover highlight from getting into the pictures.
            test_support::moveCursorAway();
            for (Look const& look : looks) {
                SCOPED_TRACE(look.name);
                look.arrange(*this);
                // Set for every look, false included, so that the section opened for blur_advanced
                // is closed again for replace_picture.
                panel->body()->advancedHeader()->setExpanded(look.advanced);
                // The engine's changes and the header's switch come from the event loop.
                settle();
                // The look, theme and scale together keep the files apart: look blur in theme T at
                // scale S becomes replace_background_blur_T_S.
                test_support::keepPicture(
                    test_support::widgetPicture(*panel),
                    QStringLiteral("replace_background_%1_%2_%3")
                        .arg(QLatin1String(look.name), QLatin1String(theme.name), QLatin1String(scale)));
            }
            // The old panel and its deferred deletions are gone before the next theme loads.
            panel.reset();
            settle();
        }
    }

    std::unique_ptr<ui::tools::virtual_background::ReplaceBackground> panel;
};

} // namespace replace_background_fixture
