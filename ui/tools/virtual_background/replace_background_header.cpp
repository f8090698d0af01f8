/*
 * Lays out the header row and connects its switch to a presenter of its own. A click on the switch
 * is queued to that presenter, which in turn sets the switch as its view. The close button only
 * passes its click on as a signal, so whoever listens decides what closing means.
 */
#include "ui/tools/virtual_background/replace_background_header.h"

#include "core/facade/facades.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/virtual_background/enabled_view_checkbox.h"
#include "ui/tools/virtual_background/error_router.h"
#include "ui/tools/virtual_background/replace_background_enabled_presenter.h"

#include <QCoreApplication>
#include <QHBoxLayout>

namespace ui::tools::virtual_background {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

class ReplaceBackgroundHeader::Impl : public ui::WidgetImplBase
{
public:
    // The presenter takes the router and the switch, so both have to exist before it. The order of
    // the member declarations ensures this, not the order in this list.
    Impl(ReplaceBackgroundHeader* owner, core::facade::Facades* facades)
        : owner(owner), title(new ui::controls::PlainText(owner)), enabled(new EnabledViewCheckbox(owner)),
          close(new ui::controls::FlatButton(QStringLiteral("header_close"), 0, QString(), owner,
                                             ui::controls::FlatButton::Transparent)),
          router(std::make_unique<ErrorRouter>(facades ? &facades->keying() : nullptr)),
          presenter(std::make_unique<ReplaceBackgroundEnabledPresenter>(router.get(), facades, enabled))
    {
        close->setCursor(Qt::PointingHandCursor);
        close->setFixedSize(DPIX(30), DPIY(30));
        auto* const row = new QHBoxLayout(owner);
        row->setContentsMargins(DPIX(16), DPIY(8), DPIX(8), DPIY(8));
        row->setSpacing(0);
        // The stretch of 1 gives the title all spare width and pushes the switch and the close
        // button to the right end.
        row->addWidget(title, 1, Qt::AlignVCenter);
        row->addWidget(enabled, 0, Qt::AlignVCenter);
        row->addWidget(close, 0, Qt::AlignVCenter);
        // Queued, so the button has finished handling its click before a listener hides or deletes
        // the panel.
        connect(close, &ui::controls::FlatButton::clicked, owner, &ReplaceBackgroundHeader::requestClose,
                Qt::QueuedConnection);
        // The presenter is the context object, so a request still waiting when it is destroyed is
        // dropped.
        connect(
            enabled, &EnabledViewCheckbox::requestChangeEnabled, presenter.get(),
            [this](bool on) { presenter->setEnabled(on); }, Qt::QueuedConnection);
        // Sets the first texts and, below, the first font and colour. Called from the constructor,
        // the virtual calls reach the versions of this class.
        retranslateUI();
        updateTheme();
    }
    ~Impl() override
    {
        // The presenter holds the router.
        presenter.reset();
        router.reset();
    }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("VirtualBackground", "Replace Background"));
        close->setToolTip(QCoreApplication::translate("Mix", "Close"));
    }

    void updateTheme() override
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        // Without a theme the title keeps its present font and colour.
        if (!theme)
            return;
        title->setFont(theme->titleFont());
        title->setTextColor(theme->text().hover(0));
    }

    ReplaceBackgroundHeader* const owner;
    ui::controls::PlainText* const title;
    // Also the presenter's view, which therefore must not outlive it. As a child of the owner it
    // is deleted by the QWidget base, after Impl and its presenter are gone.
    EnabledViewCheckbox* const enabled;
    ui::controls::FlatButton* const close;
    std::unique_ptr<ErrorRouter> router;
    std::unique_ptr<ReplaceBackgroundEnabledPresenter> presenter;
};

ReplaceBackgroundHeader::ReplaceBackgroundHeader(core::facade::Facades* facades, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, facades))
{}

ReplaceBackgroundHeader::~ReplaceBackgroundHeader() = default;

// Calls the presenter at once, whereas a click on the switch is queued; asking for the state the
// layer already has does nothing.
void ReplaceBackgroundHeader::setActive(bool active)
{
    d->presenter->setEnabled(active);
}

ui::controls::PlainText* ReplaceBackgroundHeader::title() const
{
    return d->title;
}

EnabledViewCheckbox* ReplaceBackgroundHeader::enabledSwitch() const
{
    return d->enabled;
}

ui::controls::FlatButton* ReplaceBackgroundHeader::closeButton() const
{
    return d->close;
}

} // namespace ui::tools::virtual_background

#include "moc_replace_background_header.cpp"
