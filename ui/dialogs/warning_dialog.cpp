#include "ui/dialogs/warning_dialog.h"

#include "ui/common/color_table.h"
#include "ui/common/dialog_buttons.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ui::dialogs {

struct WarningDialog::Impl
{
    QLabel* title = nullptr;
    QLabel* text = nullptr;
};

WarningDialog::WarningDialog(QString const& title, QString const& text)
    : DialogWidget(nullptr, true), d(std::make_unique<Impl>())
{
    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(24_dpx, 20_dpy, 24_dpx, 20_dpy);
    layout->setSpacing(16_dpy);
    d->title = new QLabel(title, this);
    d->title->setVisible(!title.isEmpty());
    d->text = new QLabel(text, this);
    d->text->setTextFormat(Qt::RichText);
    d->text->setWordWrap(true);
    d->text->setOpenExternalLinks(true);
    d->text->setMinimumWidth(320_dpx);
    if (auto const theme = ui::common::currentTheme()) {
        QPalette palette = d->text->palette();
        palette.setColor(QPalette::WindowText,
                         theme->text().color(ui::common::State(0, ui::common::VisualState::normal)));
        d->text->setPalette(palette);
        d->title->setPalette(palette);
    }
    auto* const buttons = new ui::common::DialogButtons(this, ui::common::DialogButtons::Ok);
    connect(buttons, &ui::common::DialogButtons::okButtonClicked, this, [this] { accept(); });
    layout->addWidget(d->title);
    layout->addWidget(d->text);
    layout->addWidget(buttons);
}

WarningDialog::~WarningDialog() = default;

QString WarningDialog::title() const
{
    return d->title->text();
}

QString WarningDialog::text() const
{
    return d->text->text();
}

void showWarningDialog(QString const& text)
{
    WarningDialog dialog(QString(), text);
    dialog.showDialog(-1);
}

} // namespace ui::dialogs
