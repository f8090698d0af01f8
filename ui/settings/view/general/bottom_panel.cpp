/*
 * Lays out a cancel and an action button at the right end of a bar of fixed height and passes
 * their clicks on as the panel's own signals. Both start with default texts, which are set again
 * on each language change.
 */
#include "ui/settings/view/general/bottom_panel.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>

namespace ui::settings::view::general {

class BottomPanel::Impl : public QObject
{
public:
    explicit Impl(BottomPanel* owner)
        : action(ui::controls::createActionButton(QString())), cancel(ui::controls::createCancelButton(QString()))
    {
        using namespace ui::common::types;
        owner->setFixedHeight(46_dpy);
        // The buttons are made without a parent; from here the panel owns them and deletes them
        // with itself.
        action->setParent(owner);
        cancel->setParent(owner);
        action->setMinimumWidth(102_dpx);
        cancel->setMinimumWidth(86_dpx);
        auto* const row = new QHBoxLayout(owner);
        // At 100 % scaling the 46 pixel bar less 7 above and 7 below leaves 32 for the buttons.
        row->setContentsMargins(8_dpx, 7_dpy, 7_dpx, 7_dpy);
        row->setSpacing(0);
        // Takes the spare width, which pushes the buttons to the right.
        row->addStretch();
        auto* const buttons = new QHBoxLayout;
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(6_dpx);
        buttons->setAlignment(Qt::AlignRight);
        buttons->addWidget(cancel, 0, Qt::AlignRight);
        buttons->addWidget(action, 0, Qt::AlignRight);
        row->addLayout(buttons);
        connect(action, &ui::controls::FlatButton::clicked, owner, &BottomPanel::actionButtonClicked);
        connect(cancel, &ui::controls::FlatButton::clicked, owner, &BottomPanel::cancelButtonClicked);
        retranslate();
    }

    void retranslate()
    {
        action->setText(QCoreApplication::translate("RtmpConnectDialog", "Add Custom Server"));
        cancel->setText(QCoreApplication::translate("Mix", "Cancel"));
    }

    ui::controls::FlatButton* const action;
    ui::controls::FlatButton* const cancel;
};

BottomPanel::BottomPanel(QWidget* parent) : ui::controls::SimpleColoredWidget(parent), d(std::make_unique<Impl>(this))
{}

BottomPanel::~BottomPanel() = default;

void BottomPanel::setActionButtonText(QString const& text)
{
    d->action->setText(text);
}

void BottomPanel::showCancelButton(bool visible)
{
    // A hidden button takes no room in the layout, and the action button, being last in the row,
    // stays at the right edge.
    d->cancel->setVisible(visible);
}

QWidget* BottomPanel::actionButton() const
{
    return d->action;
}

QWidget* BottomPanel::cancelButton() const
{
    return d->cancel;
}

void BottomPanel::changeEvent(QEvent* event)
{
    // The base class gets the event in either case, so its own handling of changes still runs.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    ui::controls::SimpleColoredWidget::changeEvent(event);
}

} // namespace ui::settings::view::general

#include "moc_bottom_panel.cpp"
