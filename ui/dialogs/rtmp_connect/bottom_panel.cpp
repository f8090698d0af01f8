/*
 * Builds a fixed-height bar with a settings link, a cancel button and an action button, and passes
 * their clicks on as the bar's own signals. The inner object creates the buttons, lays them out
 * and gives them their texts; the outer methods reach through it to change a text or visibility or
 * to hand out a button. The bar's own texts are set in one place, which runs at construction and
 * again on a language change.
 */
#include "ui/dialogs/rtmp_connect/bottom_panel.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>

namespace ui::dialogs::rtmp_connect {

class BottomPanel::Impl : public QObject
{
public:
    explicit Impl(BottomPanel* panel)
        : panel(panel), action(ui::controls::createActionButton(QString())),
          cancel(ui::controls::createCancelButton(QString())),
          settings(ui::controls::createLinkButton(QStringLiteral("common_settings_accent"), 4_dpx, QString()))
    {
        // The buttons are created without a parent and with empty text; the panel takes ownership
        // here, so this object must not delete its raw pointers.
        action->setParent(panel);
        cancel->setParent(panel);
        settings->setParent(panel);
        action->setObjectName(QStringLiteral("rtmpConnectAction"));
        cancel->setObjectName(QStringLiteral("rtmpConnectCancel"));
        settings->setObjectName(QStringLiteral("rtmpConnectSettings"));
        // Minimum widths, not fixed ones, so a longer translation can widen a button.
        action->setMinimumWidth(102_dpx);
        cancel->setMinimumWidth(86_dpx);
        connect(action, &ui::controls::FlatButton::clicked, panel, &BottomPanel::actionButtonClicked);
        connect(cancel, &ui::controls::FlatButton::clicked, panel, &BottomPanel::cancelButtonClicked);
        connect(settings, &ui::controls::FlatButton::clicked, panel, &BottomPanel::settingsButtonClicked);

        auto* const layout = new QHBoxLayout(panel);
        layout->setContentsMargins(8_dpx, 7_dpy, 7_dpx, 7_dpy);
        layout->setSpacing(0);
        layout->addWidget(settings, 0, Qt::AlignLeft);
        // The stretch takes the spare width, which keeps the link at the left edge and the pair at
        // the right even when a button is hidden.
        layout->addStretch(1);
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(6_dpx);
        buttons->addWidget(cancel, 0, Qt::AlignRight);
        buttons->addWidget(action, 0, Qt::AlignRight);
        layout->addLayout(buttons);
        layout->setAlignment(buttons, Qt::AlignRight);
        retranslate();
    }

    // Also overwrites a text given through setActionButtonText(), so a caller with its own wording
    // has to set it again after a language change.
    void retranslate()
    {
        action->setText(QCoreApplication::translate("RtmpConnectDialog", "Add Custom Server"));
        cancel->setText(QCoreApplication::translate("Mix", "Cancel"));
        settings->setText(QCoreApplication::translate("RtmpConnectDialog", "Streaming Settings"));
    }

    BottomPanel* const panel;
    ui::controls::FlatButton* const action;
    ui::controls::FlatButton* const cancel;
    ui::controls::FlatButton* const settings;
};

BottomPanel::BottomPanel(QWidget* parent) : SimpleColoredWidget(parent), d(std::make_unique<Impl>(this))
{
    setFixedHeight(46_dpy);
}

BottomPanel::~BottomPanel() = default;

void BottomPanel::setActionButtonText(QString const& text)
{
    d->action->setText(text);
}

void BottomPanel::showCancelButton(bool show)
{
    d->cancel->setVisible(show);
}

void BottomPanel::showSettingsButton(bool show)
{
    d->settings->setVisible(show);
}

ui::controls::FlatButton* BottomPanel::actionButton() const
{
    return d->action;
}

ui::controls::FlatButton* BottomPanel::cancelButton() const
{
    return d->cancel;
}

ui::controls::FlatButton* BottomPanel::settingsButton() const
{
    return d->settings;
}

void BottomPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_bottom_panel.cpp"
