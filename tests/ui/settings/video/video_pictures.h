#pragma once

// Pictures of the Video view for a person to look at: the whole page, the page in its frame with the header, the
// kind boxes switched off, and the renderer list open, in both built-in themes. A program runs at one DPI: the
// 100 % and 200 % sheets are two entries.

#include "tests/support/pictures.h"
#include "tests/ui/legibility.h"
#include "tests/ui/settings/video/video_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"

namespace video_view_test {

class VideoPictures : public VideoView
{
protected:
    void drawAll(char const* scale)
    {
        view();
        double const factor = page->logicalDpiY() / 72.0;
        frame->resize(QSize(420, 700) * factor);
        for (auto const& theme : test_support::standardThemes()) {
            application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
            QApplication::processEvents();
            auto keep = [&](QWidget& widget, char const* state) {
                // The switches and colours ease in on the animation clock.
                QApplication::processEvents();
                stepAt(m_now + 1000);
                QApplication::processEvents();
                test_support::keepWidgetPicture(
                    widget, QStringLiteral("video_%1_%2_%3")
                                .arg(QLatin1String(state), QLatin1String(theme.name), QLatin1String(scale)));
            };
            keep(*page, "page");
            keep(*frame, "frame");
            click(box("sizeWarning"));
            keep(*page, "page_warnings_off");
            click(box("sizeWarning"));
            ComboBox* const renderer = combo("renderer");
            renderer->setFocus(Qt::TabFocusReason);
            QTest::keyClick(renderer, Qt::Key_Space);
            test_support::eventuallyRunningEvents([&] { return renderer->isPopupVisible(); }, 5000);
            stepAt(m_now + 1000);
            for (QWidget* const window : QApplication::topLevelWidgets())
                if (window->isVisible() && window != frame.get())
                    keep(*window, "renderer_list");
            renderer->hidePopup();
            QApplication::processEvents();
        }
    }
};

} // namespace video_view_test
