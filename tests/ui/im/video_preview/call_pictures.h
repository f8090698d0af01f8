#pragma once

// Pictures of the call's widgets for a person to look at, in both themes, at the scale of the program's
// QT_FONT_DPI: the preview above the chat while B's call connects (noise and the loading dots) and after it failed
// (noise alone), and the control bar in each of its states over the preview's ground.

#include "tests/ui/im/video_preview/call_widgets_fixture.h"
#include "ui/im/video_call/fullscreen_manager.h"
#include "ui/im/video_preview/video_preview.h"

#include <QPainter>

namespace im_test {

class CallPictures : public CallWidgetsFixture
{
protected:
    void TearDown() override
    {
        preview.reset();
        fullscreen.reset();
        CallWidgetsFixture::TearDown();
    }

    static QString scale() { return QString::number(qRound(ratio() * 100)); }

    static void keep(QImage const& image, QString const& what, test_support::StandardThemeCase const& theme)
    {
        test_support::keepPicture(image,
                                  QStringLiteral("im_call_%1_%2_%3").arg(what, QLatin1String(theme.name), scale()));
    }

    // The bar over the preview's ground, as it lies over a call's picture.
    static QImage barPicture(QWidget& bar)
    {
        QImage image(bar.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(0x2a, 0x31, 0x37));
        bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.convertToFormat(QImage::Format_ARGB32);
    }

    // A preview of B's chat at 640 points wide, laid out at its height for that width once the call shows.
    void makePreview()
    {
        fullscreen = std::make_unique<ui::im::video_call::FullscreenManager>(&calls());
        preview = std::make_unique<ui::im::VideoPreview>(&calls(), fullscreen.get());
        preview->setContact(contactB());
    }

    void layOutPreview()
    {
        int const width = static_cast<int>(640 * ratio());
        preview->resize(width, preview->heightForWidth(width));
        preview->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview.get()));
        settle();
    }

    void keepPreview(QString const& what)
    {
        for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
            loadTheme(theme, *application);
            settle();
            keep(test_support::widgetPicture(*preview), what, theme);
        }
    }

    // B's call connecting (noise and the dots), then a call the service refused (noise alone).
    void previewConnectingAndFailed()
    {
        ASSERT_TRUE(signIn());
        makePreview();
        ASSERT_TRUE(placeCallToB());
        ASSERT_TRUE(waitFor([&] { return preview->isCallShown(); }));
        ASSERT_NO_FATAL_FAILURE(layOutPreview());
        keepPreview(QStringLiteral("preview_connecting"));

        ASSERT_TRUE(endCallOfB());
        addRules(QJsonArray{
            QJsonObject{{"command", "create_video_call"}, {"result", QJsonObject{{"status", "access_denied"}}}}});
        ASSERT_TRUE(calls().toggleCall(kB));
        ASSERT_TRUE(waitFor([&] {
            return preview->isCallShown() && !preview->controlPanel()->isLoadingAnimationShown() &&
                   calls().attach(kB)->status() == core::facade::CallView::Failed;
        }));
        ASSERT_NO_FATAL_FAILURE(layOutPreview());
        keepPreview(QStringLiteral("preview_failed"));
    }

    // The bar of the chat (plain, muted, loading), of the call window (pointer away and over) and of the full
    // screen while the call connects (never hidden).
    void barInEachState()
    {
        using ui::im::video_call::ControlPanel;
        ASSERT_TRUE(signIn());
        std::unique_ptr<core::facade::CallView> view = calls().attach(kB);
        ASSERT_TRUE(placeCallToB());
        ASSERT_TRUE(reaches(*view, core::facade::CallView::Connecting));

        struct State
        {
            char const* what;
            bool withHangup;
            ControlPanel::BehaviorMode mode;
            bool over;
            bool muted;
            bool loading;
        } const states[] = {
            {"bar_preview", false, ControlPanel::AlwaysVisible, false, false, false},
            {"bar_preview_muted", false, ControlPanel::AlwaysVisible, false, true, false},
            {"bar_preview_loading", false, ControlPanel::AlwaysVisible, false, false, true},
            {"bar_window_pointer_away", true, ControlPanel::ShowOnHover, false, false, false},
            {"bar_window_pointer_over", true, ControlPanel::ShowOnHover, true, false, false},
            {"bar_full_screen_connecting", true, ControlPanel::AutoHide, true, true, true},
        };
        for (test_support::StandardThemeCase const& theme : test_support::standardThemes()) {
            loadTheme(theme, *application);
            for (State const& state : states) {
                view->setMuted(state.muted);
                auto panel = std::make_unique<ControlPanel>(state.withHangup);
                panel->setMode(state.mode);
                panel->setHandler(view.get());
                panel->showLoadingAnimation(state.loading);
                panel->resize(QSize(640, 360) * ratio());
                test_support::moveCursorAway();
                showTopLevel(panel.get());
                if (state.over)
                    test_support::moveCursorTo(panel.get(), QPoint(panel->width() / 3, panel->height() / 2));
                ASSERT_TRUE(waitFor([&] { return view->isMuted() == state.muted; }));
                settle();
                keep(barPicture(*panel), QLatin1String(state.what), theme);
            }
        }
        view->setMuted(false);
    }

    std::unique_ptr<ui::im::video_call::FullscreenManager> fullscreen;
    std::unique_ptr<ui::im::VideoPreview> preview;
};

} // namespace im_test
