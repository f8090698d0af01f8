/*
 * Sets up a fixed-size icon button whose click asks the application for its full-screen dialog.
 * Impl holds the tooltip, the theme colours and the click handler, and the constructor applies the
 * first two once so that the button is complete from the start.
 */
#include "ui/video/fullscreen_button.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/video/quality_item.h"

#include <QCoreApplication>

namespace ui::video {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

class FullscreenButton::Impl : public WidgetImplBase
{
public:
    Impl(FullscreenButton* owner, ui::Application* application) : owner(owner), application(application) {}

    void retranslateUI() override { owner->setToolTip(QCoreApplication::translate("SourceMenu", "Fullscreen")); }

    void updateTheme() override
    {
        // Without a current theme the button keeps the colours it has.
        if (auto const theme = currentTheme())
            owner->setBackgroundColor(outputButtonColors(*theme));
    }

    void onFullscreenButtonClicked()
    {
        if (application)
            application->showFullscreenDialog();
    }

    FullscreenButton* owner;
    ui::Application* const application;
};

FullscreenButton::FullscreenButton(ui::Application* application, QWidget* parent)
    : IconedButton(QStringLiteral("full_screen"), parent), d(std::make_unique<Impl>(this, application))
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(DPIX(46), DPIY(46));
    // A 24-unit icon in a 46-unit button leaves 11 units on each side.
    setIconSize(QSize(DPIX(24), DPIY(24)));
    Impl* const impl = d.get();
    // With impl as the context, the connection ends when impl is destroyed.
    connect(this, &BaseButton::clicked, impl, [impl] { impl->onFullscreenButtonClicked(); });
    d->retranslateUI();
    d->updateTheme();
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares it.
FullscreenButton::~FullscreenButton() = default;

} // namespace ui::video
