/*
 * Runs a view with two pages, a server list and a server form, in a sliding stack, and keeps the
 * header and bottom panel passed in by the caller in step with it. The page shown decides what a
 * click means: the action, back and cancel handlers all ask onForm() first. On the way in, the
 * form gets its mode, then enterForm() switches the panel, the stack and the texts. The way back
 * starts with the form's completed signal, which pageCompleted() turns into leaveForm().
 */
#include "ui/settings/view/rtmp_view.h"

#include "core/facade/encoder.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "ui/controls/stacked_widget.h"
#include "ui/settings/tab_bar/tab_bar_header.h"
#include "ui/settings/view/rtmp/custom_server_form.h"
#include "ui/settings/view/rtmp/rtmp_bottom_panel.h"
#include "ui/settings/view/rtmp/rtmp_list_page.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ui::settings::view {

namespace {

int const kSlideMs = 300;

} // namespace

// Being a QObject, it serves as the context of its connections, so once d is destroyed a header,
// panel or server list that lives longer can no longer call into it.
class Rtmp::Impl : public QObject
{
public:
    // The header and panel are used unchecked and must not be null. Settings may be null: servers
    // is then null too, the lock signals are not connected and the reset button does nothing. The
    // form is built from servers, so servers has to stay declared before it.
    Impl(Rtmp* owner, ui::settings::tab_bar::Header* header, rtmp::BottomPanel* panel, core::facade::Settings* settings)
        : owner(owner), servers(settings ? &settings->rtmpServers() : nullptr), header(header), panel(panel),
          stack(new ui::controls::StackedWidget(Qt::Horizontal, owner)), list(new rtmp::SettingsPage(settings)),
          form(new rtmp::CustomServerForm(servers))
    {
        form->setObjectName(QStringLiteral("rtmpServerForm"));
        list->setObjectName(QStringLiteral("rtmpListPage"));
        connect(list, &rtmp::SettingsPage::serverEditRequested, this, &Impl::requestToBeEdited);
        connect(list, &rtmp::SettingsPage::needShowWidgetToUser, owner, &Rtmp::needShowWidgetToUser);
        connect(form, &rtmp::CustomServerForm::completed, this, &Impl::pageCompleted);
        stack->addWidget(ListPage, list);
        stack->addWidget(FormPage, form);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(stack);

        header->addBackButton();
        connect(header, &ui::settings::tab_bar::Header::backClicked, this, &Impl::backClicked);
        panel->addResetButton();
        connect(panel, &rtmp::BottomPanel::actionButtonClicked, this, &Impl::actionButtonClicked);
        connect(panel, &rtmp::BottomPanel::cancelButtonClicked, this, &Impl::backClicked);
        connect(panel, &rtmp::BottomPanel::resetButtonClicked, this, [settings] {
            if (settings)
                settings->broadcastEncoder().resetToDefaults();
        });
        if (servers) {
            connect(servers, &core::facade::RtmpServers::locked, this, &Impl::updateLock);
            connect(servers, &core::facade::RtmpServers::unlocked, this, &Impl::updateLock);
        }

        panel->showCancelButton(false);
        panel->showResetButton(true);
        // Comes before applyTexts(), which asks the stack for its page.
        stack->setCurrentId(ListPage, 0);
        applyTexts();
        updateLock();
    }

    bool onForm() const { return stack->currentId() == FormPage; }

    // Derives every text from the page shown and, on the form, from its mode, so it must run after
    // either of them changes. It keeps no state, which is why a language change can simply call it
    // again.
    void applyTexts()
    {
        if (!onForm()) {
            header->setText(QCoreApplication::translate("SettingsDialog", "RTMP Streaming Settings"));
            panel->setActionButtonText(QCoreApplication::translate("SettingsDialog", "Add RTMP server"));
        } else if (form->mode() == rtmp::CustomServerForm::Edit) {
            header->setText(QCoreApplication::translate("RtmpConnectDialog", "Edit Custom Server"));
            panel->setActionButtonText(QCoreApplication::translate("Mix", "Save"));
        } else {
            header->setText(QCoreApplication::translate("RtmpConnectDialog", "Add Custom Server"));
            panel->setActionButtonText(QCoreApplication::translate("RtmpConnectDialog", "Add Server"));
        }
    }

    // Nothing can be stored while a broadcast holds the list: neither the form opened nor its server saved.
    void updateLock() { panel->setActionButtonEnabled(!servers || !servers->isLocked()); }

    void enterForm()
    {
        panel->showCancelButton(true);
        panel->showResetButton(false);
        stack->setCurrentId(FormPage, kSlideMs);
        applyTexts();
    }

    void leaveForm()
    {
        panel->showCancelButton(false);
        panel->showResetButton(true);
        stack->setCurrentId(ListPage, kSlideMs);
        applyTexts();
    }

    // The same button opens the form from the list and saves it from the form. The lock is checked
    // here as well as in updateLock(), so a click during a lock does neither.
    void actionButtonClicked()
    {
        if (servers && servers->isLocked())
            return;
        if (onForm()) {
            // The page is not switched here: the form stays up until it emits completed.
            form->applyChanges();
            return;
        }
        // The mode is set first because enterForm() ends in applyTexts(), which reads it.
        form->switchToAddMode();
        enterForm();
    }

    void backClicked()
    {
        // Cancelling goes through the form, and the list returns once it emits completed; from the
        // list, back leaves the whole view.
        if (onForm())
            form->cancel();
        else
            emit owner->backRequested();
    }

    void pageCompleted()
    {
        // A completed signal that comes while the list is shown must not start another slide.
        if (onForm())
            leaveForm();
    }

    void requestToBeEdited(core::facade::RtmpServer const& server)
    {
        // A request that arrives with the form already shown is dropped, so the entry in progress
        // is not replaced.
        if (onForm())
            return;
        form->switchToEditMode(server);
        enterForm();
    }

    Rtmp* const owner;
    core::facade::RtmpServers* const servers;
    ui::settings::tab_bar::Header* const header;
    rtmp::BottomPanel* const panel;
    ui::controls::StackedWidget* const stack;
    rtmp::SettingsPage* const list;
    rtmp::CustomServerForm* const form;
};

Rtmp::Rtmp(ui::settings::tab_bar::Header* header, rtmp::BottomPanel* panel, core::facade::Settings* settings,
           QWidget* parent)
    : ui::settings::ViewWidget(parent), d(std::make_unique<Impl>(this, header, panel, settings))
{}

Rtmp::~Rtmp() = default;

int Rtmp::currentPage() const
{
    return d->stack->currentId();
}

void Rtmp::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->applyTexts();
    ui::settings::ViewWidget::changeEvent(event);
}

} // namespace ui::settings::view

#include "moc_rtmp_view.cpp"
