/*
 * Gives two kinds of strip button their theme colours over a shared resting background. Each
 * button's Impl applies the theme once on construction and again through its updateTheme override,
 * and does nothing while there is no theme.
 */
#include "ui/dialogs/video_overlay/buttons/tool_button.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>

namespace ui::dialogs::video_overlay::buttons {

ui::common::ColorTable idleBackground(ui::common::theme::Theme const& theme)
{
    ui::common::ColorTable const controls = theme.controls();
    // Transparent by alpha only: the colour keeps the red, green and blue of the normal control
    // colour, which is the one used under the pointer.
    QColor clear = controls.normal(0);
    clear.setAlpha(0);
    return ui::common::ColorTable(clear, controls.normal(0), controls.pressed(0), controls.disabled(0));
}

class ToolButton::Impl : public ui::WidgetImplBase
{
public:
    explicit Impl(ToolButton* owner) : owner(owner) { updateTheme(); }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        // Even ids are the button at rest, odd ones the button active, filled with the accent.
        ui::common::ColorTable background = idleBackground(*theme);
        background.setStateColors(1, theme->accent().normal(0));
        // Ids 2 and 3 are copied from 0 and 1, so this has to follow the accent being set for id
        // 1; copied earlier, id 3 would miss it.
        background.setStateColorsFromTable(2, background, 0);
        background.setStateColorsFromTable(3, background, 1);
        owner->setBackgroundColors(background);
        // Runs on every theme update, so an owner that wants a border has to enable it again
        // afterwards, as the record button does.
        owner->setEnabledBorder(false);
        owner->setRoundedRadius(double(6_dpx), FlatButton::All);
    }

    ToolButton* const owner;
};

// FlatButton is complete before the Impl is made, which matters because the Impl's constructor
// sets colours, border and radius on it.
ToolButton::ToolButton(QString const& iconKey, QWidget* parent)
    : FlatButton(iconKey, 0, QString(), parent, FlatButton::Custom), d(std::make_unique<Impl>(this))
{
    // The strip's column of square buttons, as wide as the stream button and the recording panel.
    setFixedSize(46_dpx, 46_dpy);
}

ToolButton::~ToolButton() = default;

class ExpandButton::Impl : public ui::WidgetImplBase
{
public:
    // The owner is set first, since both calls below go through it.
    explicit Impl(ExpandButton* owner) : owner(owner)
    {
        retranslateUI();
        updateTheme();
    }

    void retranslateUI() override { owner->setToolTip(QCoreApplication::translate("Mix", "Full Mode")); }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        // Only the resting set is filled in; unlike ToolButton there is no accent for an active
        // state.
        owner->setBackgroundColors(idleBackground(*theme));
        owner->setBorderColors(ui::common::ColorTable(theme->second().normal(0)));
        owner->setRoundedRadius(double(6_dpx), FlatButton::All);
    }

    ExpandButton* const owner;
};

ExpandButton::ExpandButton(QWidget* parent)
    : FlatButton(QStringLiteral("dialogs/video_overlay/vz_icon"), 0, QString(), parent, FlatButton::Custom),
      d(std::make_unique<Impl>(this))
{
    setFixedSize(46_dpx, 46_dpy);
}

ExpandButton::~ExpandButton() = default;

} // namespace ui::dialogs::video_overlay::buttons

#include "moc_tool_button.cpp"
