#include "ui/settings/view/rtmp/rtmp_bottom_panel.h"

#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/separator.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::settings::view::rtmp {

class BottomPanel::Impl : public WidgetImplBase
{
public:
    explicit Impl(BottomPanel* owner)
        : owner(owner), separator(new ui::controls::Separator(owner)),
          action(ui::controls::createActionButton(QString())), cancel(ui::controls::createCancelButton(QString()))
    {
        separator->setFixedHeight(1_dpy);
        action->setParent(owner);
        cancel->setParent(owner);
        action->setObjectName(QStringLiteral("rtmpAction"));
        cancel->setObjectName(QStringLiteral("rtmpCancel"));
        action->setMinimumWidth(102_dpx);
        cancel->setMinimumWidth(86_dpx);
        connect(action, &ui::controls::FlatButton::clicked, owner, &BottomPanel::actionButtonClicked);
        connect(cancel, &ui::controls::FlatButton::clicked, owner, &BottomPanel::cancelButtonClicked);

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(separator);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(8_dpx, 8_dpy, 16_dpx, 8_dpy);
        row->setSpacing(0);
        resetLayout = new QHBoxLayout;
        resetLayout->setContentsMargins(0, 0, 0, 0);
        resetLayout->setAlignment(Qt::AlignRight);
        row->addLayout(resetLayout);
        row->addStretch(1);
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(6_dpx);
        buttons->setAlignment(Qt::AlignRight);
        buttons->addWidget(cancel, 0, Qt::AlignRight);
        buttons->addWidget(action, 0, Qt::AlignRight);
        row->addLayout(buttons);
        layout->addLayout(row);
        retranslateUI();
        updateTheme();
    }

    void retranslateUI() override
    {
        cancel->setText(QCoreApplication::translate("Mix", "Cancel"));
        if (reset)
            reset->setText(QCoreApplication::translate("SettingsDialog", "Reset to default"));
    }

    void updateTheme() override
    {
        if (auto const theme = currentTheme())
            separator->setFillColor(theme->backgroundMiddle());
    }

    BottomPanel* const owner;
    ui::controls::Separator* const separator;
    ui::controls::FlatButton* const action;
    ui::controls::FlatButton* const cancel;
    ui::controls::FlatButton* reset = nullptr;
    QHBoxLayout* resetLayout = nullptr;
};

BottomPanel::BottomPanel(QWidget* parent) : ui::controls::SimpleColoredWidget(parent), d(std::make_unique<Impl>(this))
{}

BottomPanel::~BottomPanel() = default;

void BottomPanel::setActionButtonText(QString const& text)
{
    d->action->setText(text);
}

void BottomPanel::setActionButtonEnabled(bool enabled)
{
    d->action->setEnabled(enabled);
}

void BottomPanel::showCancelButton(bool visible)
{
    d->cancel->setVisible(visible);
}

void BottomPanel::addResetButton()
{
    if (d->reset)
        return;
    d->reset = ui::controls::createLinkButton(QStringLiteral("common_reset_accent"), 4_dpx,
                                              QCoreApplication::translate("SettingsDialog", "Reset to default"));
    d->reset->setObjectName(QStringLiteral("rtmpReset"));
    d->reset->setParent(this);
    d->resetLayout->addWidget(d->reset, 0, Qt::AlignLeft | Qt::AlignVCenter);
    connect(d->reset, &ui::controls::FlatButton::clicked, this, &BottomPanel::resetButtonClicked);
}

void BottomPanel::removeResetButton()
{
    if (!d->reset)
        return;
    d->resetLayout->removeWidget(d->reset);
    delete d->reset;
    d->reset = nullptr;
}

void BottomPanel::showResetButton(bool visible)
{
    if (d->reset)
        d->reset->setVisible(visible);
}

QWidget* BottomPanel::actionButton() const
{
    return d->action;
}

QWidget* BottomPanel::cancelButton() const
{
    return d->cancel;
}

QWidget* BottomPanel::resetButton() const
{
    return d->reset;
}

} // namespace ui::settings::view::rtmp

#include "moc_rtmp_bottom_panel.cpp"
