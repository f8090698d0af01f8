#include "ui/video/quality_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/video/quality_item.h"

#include <QCoreApplication>

namespace ui::video {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

ui::common::ColorTable outputButtonColors(ui::common::theme::Theme const& theme)
{
    ui::common::ColorTable colors(
        theme.backgroundMiddle(), theme.controls().color(ui::common::State(0, ui::common::VisualState::hover)),
        theme.controls().color(ui::common::State(0, ui::common::VisualState::pressed)), theme.backgroundDark());
    colors.setStateColors(1, theme.accent().normal(0));
    return colors;
}

class QualityButton::Impl : public QualityItem
{
public:
    Impl(QualityButton* owner, core::facade::Settings* settings, ui::Application* application)
        : QualityItem(owner, settings, application), button(owner)
    {}

    void retranslateUI() override
    {
        button->setToolTip(QCoreApplication::translate("ImageTab", "Resolution") + QStringLiteral(" & ") +
                           QCoreApplication::translate("Mix", "FPS"));
    }

    void updateTheme() override
    {
        if (auto const theme = currentTheme())
            button->setBackgroundColors(outputButtonColors(*theme));
    }

    QualityButton* button;
};

QualityButton::QualityButton(core::facade::Settings* settings, ui::Application* application, QWidget* parent)
    : ComboTabButtonText(Qt::LeftEdge, parent)
{
    setMinimumSize(DPIX(66), DPIY(46));
    d = std::make_unique<Impl>(this, settings, application);
    d->updateTheme();
    d->retranslateUI();
}

QualityButton::~QualityButton()
{
    d.reset();
}

} // namespace ui::video
