/*
 * Stacks an icon and a wrapped label in a column and keeps the label's font and colour in step
 * with the theme.
 */
#include "ui/settings/common/empty_list_state_widget.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"

#include <QVBoxLayout>

namespace ui::settings::common {

// Has no QObject parent, so the widget's d is its only owner; the icon and the label are children
// of the widget instead.
class EmptyListStateWidget::Impl : public QObject
{
public:
    Impl(EmptyListStateWidget* owner, QString const& iconName)
        : icon(new ui::controls::SvgIconWidget(iconName, owner)), label(new ui::controls::PlainText(owner))
    {
        using namespace ui::common::types;
        label->setAlignment(Qt::AlignCenter);
        // Together with word wrap this breaks a long text into lines instead of widening the page.
        label->setMaximumWidth(200_dpx);
        label->setWordWrap(true);
        auto* const column = new QVBoxLayout(owner);
        // The icon and the text sit a third of the free height from the top.
        column->addStretch(1);
        column->addWidget(icon, 0, Qt::AlignHCenter);
        column->addSpacing(16_dpy);
        column->addWidget(label, 0, Qt::AlignHCenter);
        column->addStretch(2);
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        // Run once by hand, as the signal reports only later changes.
        onThemeChanged();
    }

    void onThemeChanged()
    {
        using namespace ui::common::types;
        auto const theme = ui::common::currentTheme();
        // Without a theme the label keeps its present font and colour.
        if (!theme)
            return;
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        label->setFont(font);
        label->setTextColor(theme->text().normal(0));
    }

    ui::controls::SvgIconWidget* const icon;
    ui::controls::PlainText* const label;
};

EmptyListStateWidget::EmptyListStateWidget(QString const& iconName, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, iconName))
{}

// Defined here because unique_ptr needs the complete Impl to delete it. The Impl goes first and
// its theme connection with it, then the base class deletes the icon and the label.
EmptyListStateWidget::~EmptyListStateWidget() = default;

QString EmptyListStateWidget::text() const
{
    return d->label->text();
}

void EmptyListStateWidget::setText(QString const& text)
{
    d->label->setText(text);
}

} // namespace ui::settings::common

#include "moc_empty_list_state_widget.cpp"
