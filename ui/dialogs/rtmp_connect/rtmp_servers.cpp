/*
 * Builds four pages in one stack and moves between them through showPage(), which also sets up the
 * title bar and the bar at the bottom. Clicks on those bars are routed by the stored page number:
 * from the list they open a page, on another page they save in it or leave it. A page that is done
 * emits completed, and a queued connection then brings the list back. The custom server rows
 * mirror the stored servers and are rebuilt when those change. A page gets its data before
 * showPage(), since the title and the icon are read from it.
 */
#include "ui/dialogs/rtmp_connect/rtmp_servers.h"

#include "core/facade/facades.h"
#include "core/facade/outputs.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "core/facade/streaming.h"
#include "libcore/misc/urls.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/separator.h"
#include "ui/controls/stacked_widget.h"
#include "ui/dialogs/header.h"
#include "ui/dialogs/rtmp_connect/bottom_panel.h"
#include "ui/dialogs/rtmp_connect/custom_server_item.h"
#include "ui/dialogs/rtmp_connect/ndi_service_item.h"
#include "ui/dialogs/rtmp_connect/service_description.h"
#include "ui/dialogs/rtmp_connect/service_item.h"
#include "ui/dialogs/rtmp_connect/stream_settings.h"
#include "ui/settings/view/common/i_list_item.h"
#include "ui/settings/view/common/item_list.h"
#include "ui/settings/view/rtmp/custom_server_form.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace ui::dialogs::rtmp_connect {

namespace {

// Length of the slide for each page change the user causes; the first showing of the list passes 0
// instead.
int const kPageSlideMs = 300;

// The context is passed explicitly, so the texts are looked up under "RtmpConnectDialog" and not
// under a class name from this code.
QString trConnect(char const* text)
{
    return QCoreApplication::translate("RtmpConnectDialog", text);
}

} // namespace

// Holds the pages, the rows and the navigation state. It is a QObject so that it can be the
// receiver of the connections: it is destroyed before the QWidget base deletes the child widgets,
// and its connections end with it, so a late signal from a child can't reach it.
class RTMPServers::Impl : public QObject
{
public:
    // Runs while the owner's d is still unset, so nothing called from here may go through an owner
    // method that uses d. Pages are created first, then stacked, then the bars are connected, and
    // showPage() comes last because it touches all of them.
    Impl(RTMPServers* owner, ui::dialogs::Header* header, BottomPanel* panel, core::facade::Facades& facades,
         QVector<core::facade::StreamingAccount*> const& accounts)
        : owner(owner), facades(facades), servers(facades.settings().rtmpServers()), header(header), panel(panel)
    {
        // The encoder's page.
        encoderPage = new StreamSettings(&facades.settings().broadcastEncoder());
        encoderPage->setObjectName(QStringLiteral("streamSettingsPage"));
        // Queued, so the page's own method has returned to the event loop before the slide starts.
        // The other pages' completed signals are connected the same way.
        connect(encoderPage, &StreamSettings::completed, this, &Impl::pageCompleted, Qt::QueuedConnection);

        // The services, then the NDI output.
        serviceList = new ui::settings::view::common::ItemList;
        serviceList->setObjectName(QStringLiteral("serviceList"));
        for (core::facade::StreamingAccount* const account : accounts) {
            auto* const row = new ServiceItem(&facades.streaming(), account);
            // The signal doesn't hand over the row, so the lambda captures it. The row is also the
            // sender, so the connection can't outlive the captured pointer.
            connect(row, &ServiceItem::editRequested, this, [this, row] { requestToEditServiceDescription(row); });
            serviceRows.append(row);
            serviceList->addItem(row);
        }
        // The NDI row is put in the list but not in serviceRows. That keeps an index there equal
        // to the account's index, and keeps each entry a ServiceItem, which openServiceToEdit()
        // relies on for its cast.
        auto* const ndiRow = new NdiServiceItem(&facades.outputs());
        ndi = ndiRow;
        serviceList->addItem(ndiRow);

        description = new ServiceDescription(facades);
        description->setObjectName(QStringLiteral("serviceDescriptionPage"));
        connect(description, &ServiceDescription::completed, this, &Impl::pageCompleted, Qt::QueuedConnection);

        customList = new ui::settings::view::common::ItemList;
        customList->setObjectName(QStringLiteral("customServerList"));
        // First filling, called directly; later ones come through serversChanged. customList has
        // to exist by now.
        rebuildCustomRows();

        // The list page: the services over a line over the custom servers, in a scroll area.
        auto* const content = new QWidget;
        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(0, 8_dpy, 0, 12_dpy);
        column->setSpacing(8_dpy);
        column->addWidget(serviceList);
        auto* const line = new QHBoxLayout;
        line->setContentsMargins(17_dpx, 0, 16_dpx, 0);
        separator = new ui::controls::Separator;
        separator->setObjectName(QStringLiteral("serverListSeparator"));
        separator->setFixedHeight(1_dpy);
        line->addWidget(separator);
        column->addLayout(line);
        column->addWidget(customList);
        scroll = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
        scroll->setObjectName(QStringLiteral("serverListScroll"));
        scroll->setScrollThickness(6_dpx, 6_dpy);
        scroll->setScrollBarHiddable(true);
        scroll->setWidget(content);
        // Queued, so the scrolling happens after the handler that asked for it has returned.
        connect(serviceList, &ui::settings::view::common::ItemList::needShowWidgetToUser, scroll,
                &ui::containers::scrolling::ScrollArea::autoScrollToWidget, Qt::QueuedConnection);

        form = new ui::settings::view::rtmp::CustomServerForm(&servers);
        form->setObjectName(QStringLiteral("customServerForm"));
        connect(form, &ui::settings::view::rtmp::CustomServerForm::completed, this, &Impl::pageCompleted,
                Qt::QueuedConnection);

        // The pages are registered under the Page values, and showPage() hands the same numbers to
        // setCurrentId().
        stack = new ui::controls::StackedWidget(Qt::Horizontal, owner);
        stack->addWidget(ListPage, scroll);
        stack->addWidget(ServerFormPage, form);
        stack->addWidget(DescriptionPage, description);
        stack->addWidget(EncoderPage, encoderPage);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(stack, 1);
        scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

        header->addBackButton();
        header->addHelpButton(helpText());
        connect(header, &ui::dialogs::Header::backClicked, this, &Impl::backClicked);
        connect(header, &ui::dialogs::Header::helpButtonClicked, this, &Impl::helpButtonClicked);

        connect(panel, &BottomPanel::actionButtonClicked, this, &Impl::actionButtonClicked);
        // Cancel and the title bar's back button share one handler, so both leave a page in the
        // same way.
        connect(panel, &BottomPanel::cancelButtonClicked, this, &Impl::backClicked);
        connect(panel, &BottomPanel::settingsButtonClicked, this, &Impl::settingsButtonClicked);

        // Queued because the rebuild removes the custom rows. A deletion starts in a signal of one
        // of those rows, and the row, with the server it passed by reference, must last until that
        // call has returned.
        connect(&servers, &core::facade::RtmpServers::serversChanged, this, &Impl::rebuildCustomRows,
                Qt::QueuedConnection);

        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        // The signal reports later changes only, so the separator gets its first colour here, also
        // when there is no theme manager.
        onThemeChanged();

        // Zero duration: the list is there at once, without a slide.
        showPage(ListPage, 0);
    }

    static QString helpText() { return QCoreApplication::translate("SettingsDialog", "How to use RTMP"); }

    // Without a current theme the separator keeps the colour it has.
    void onThemeChanged()
    {
        if (auto const theme = ui::common::currentTheme()) {
            separator->setFillColor(theme->backgroundDark());
            separator->update();
        }
    }

    // The title bar and the bar under the tab follow the page: its buttons, icon and texts first, then the slide.
    void showPage(int id, int durationMs)
    {
        // Stored before anything else, so currentPage() and the click handlers already go by the
        // target page while the slide is still running.
        page = id;
        header->showBackButton(id != ListPage);
        // The server form and the encoder page don't touch the icon. They are entered from the
        // list, which has removed it already.
        if (id == ListPage)
            header->removeIcon();
        if (id == DescriptionPage) {
            // The old icon goes first, then the one of the service set by setService() is added.
            // That call must therefore come before this page is shown.
            header->removeIcon();
            header->addIcon(description->serviceIcon());
        }
        panel->showCancelButton(id != ListPage);
        panel->showSettingsButton(id == ListPage);

        switch (id) {
        case ListPage:
            header->setText(trConnect("Configure & Start Stream"));
            panel->setActionButtonText(trConnect("Add Custom Server"));
            break;
        case ServerFormPage:
            // The mode decides both texts, so switchToAddMode() or switchToEditMode() has to run
            // before showPage(ServerFormPage).
            if (form->mode() == ui::settings::view::rtmp::CustomServerForm::Edit) {
                header->setText(trConnect("Edit Custom Server"));
                panel->setActionButtonText(QCoreApplication::translate("Mix", "Save"));
            } else {
                header->setText(trConnect("Add Custom Server"));
                panel->setActionButtonText(trConnect("Add Server"));
            }
            break;
        case DescriptionPage:
            header->setText(trConnect("Edit Description"));
            panel->setActionButtonText(QCoreApplication::translate("Mix", "Save"));
            break;
        // EncoderPage is the one Page value that gets here.
        default:
            header->setText(trConnect("Streaming Settings"));
            panel->setActionButtonText(QCoreApplication::translate("Mix", "Save"));
            break;
        }
        if (id == ListPage)
            header->addHelpButton(helpText());
        else
            header->removeHelpButton();

        stack->setCurrentId(id, durationMs);
        scroll->updateScrollArea();
    }

    // On the list the button opens an empty step: the form in add mode. On the other pages it asks
    // the page to save and doesn't change the page itself; the return to the list waits for
    // completed. ServiceDescription, for example, doesn't emit it when its editor refuses the
    // changes, so the user stays on the page.
    void actionButtonClicked()
    {
        switch (page) {
        case ListPage:
            form->switchToAddMode();
            showPage(ServerFormPage, kPageSlideMs);
            break;
        case ServerFormPage:
            form->applyChanges();
            break;
        case DescriptionPage:
            description->applyChanges();
            break;
        case EncoderPage:
            encoderPage->applyChanges();
            break;
        default:
            break;
        }
    }

    // The form and the description are told to cancel, and the way back runs through their
    // completed signal and pageCompleted(). The encoder page is left directly. On the list there
    // is nothing to go back to, so the call does nothing.
    void backClicked()
    {
        switch (page) {
        case ServerFormPage:
            form->cancel();
            break;
        case DescriptionPage:
            description->cancel();
            break;
        case EncoderPage:
            // What was typed stays in the encoder's form for the next visit.
            showPage(ListPage, kPageSlideMs);
            break;
        default:
            break;
        }
    }

    // The only way to the encoder page. It needs no page check of its own, because showPage()
    // shows the settings button on the list alone.
    void settingsButtonClicked()
    {
        encoderPage->load();
        showPage(EncoderPage, kPageSlideMs);
    }

    // Completion arrives through the event queue, so the list may be showing again by then. With
    // two completions queued, the first slides back and the second finds page equal to ListPage
    // and does nothing, instead of setting up the bars again.
    void pageCompleted()
    {
        if (page != ListPage)
            showPage(ListPage, kPageSlideMs);
    }

    // TolerantMode lets QUrl correct some common encoding mistakes in the address instead of
    // rejecting it.
    void helpButtonClicked() { QDesktopServices::openUrl(QUrl(core::misc::urls::rtmpHelp(), QUrl::TolerantMode)); }

    // Refused away from the list, so a request can't replace the service under an open description
    // page. The service is set first, since showPage() reads its icon.
    void requestToEditServiceDescription(ServiceItem* row)
    {
        if (page != ListPage)
            return;
        description->setService(row->logicWrapper());
        showPage(DescriptionPage, kPageSlideMs);
    }

    // The same page check keeps a server that is being typed in the form from being overwritten by
    // another row's request.
    void requestToBeEdited(core::facade::RtmpServer const& server)
    {
        if (page != ListPage)
            return;
        form->switchToEditMode(server);
        showPage(ServerFormPage, kPageSlideMs);
    }

    // The rows are left alone: the stored list's change rebuilds them. Every entry of the row's uid goes, as the
    // settings page deletes it; a running broadcast's lock keeps the list.
    void requestToBeDeleted(core::facade::RtmpServer const& server) { servers.removeServer(server.uid); }

    // Drops all custom rows and makes new ones in the order of the stored servers, so no row has
    // to be matched to a changed entry. Row pointers taken from customServerRows() before a
    // rebuild must not be used after it.
    void rebuildCustomRows()
    {
        for (auto* const row : customRows)
            customList->deleteItem(row);
        // Cleared along with the deletion, so no pointer to a deleted row stays in the vector.
        customRows.clear();
        for (core::facade::RtmpServer const& server : servers.servers()) {
            auto* const row = new CustomServerItem(server, &facades.outputs(), &servers);
            connect(row, &CustomServerItem::editRequested, this, &Impl::requestToBeEdited);
            connect(row, &CustomServerItem::deletionRequested, this, &Impl::requestToBeDeleted);
            customRows.append(row);
            customList->addItem(row);
        }
    }

    RTMPServers* const owner;
    core::facade::Facades& facades;
    // The settings' own object and not a copy: the form and the rows work on the same servers
    // whose change signal triggers the rebuild.
    core::facade::RtmpServers& servers;
    ui::dialogs::Header* const header;
    BottomPanel* const panel;
    StreamSettings* encoderPage = nullptr;
    ServiceDescription* description = nullptr;
    ui::settings::view::rtmp::CustomServerForm* form = nullptr;
    ui::settings::view::common::ItemList* serviceList = nullptr;
    ui::controls::Separator* separator = nullptr;
    ui::settings::view::common::ItemList* customList = nullptr;
    // Kept as a plain QWidget, as it is needed only for ndiRow().
    QWidget* ndi = nullptr;
    ui::controls::StackedWidget* stack = nullptr;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    // One ServiceItem for each account, in account order, filled once in the constructor.
    QVector<ui::settings::view::common::IListItem*> serviceRows;
    QVector<ui::settings::view::common::IListItem*> customRows;
    int page = ListPage;
    // In this widget's coordinates; meaningful only while pressed is true.
    QPointF pressPosition;
    bool pressed = false;
};

RTMPServers::RTMPServers(ui::dialogs::Header* header, BottomPanel* panel, core::facade::Facades& facades,
                         QVector<core::facade::StreamingAccount*> const& accounts)
    : QWidget(nullptr), d(std::make_unique<Impl>(this, header, panel, facades, accounts))
{}

// Defined here, where Impl is a complete type, as std::unique_ptr needs that to delete it.
RTMPServers::~RTMPServers() = default;

void RTMPServers::openServiceToEdit(int index)
{
    if (index < 0 || index >= d->serviceRows.size())
        return;
    // The cast holds because the constructor appends nothing but ServiceItem objects. The row then
    // asks through editRequested, so the page check applies here too.
    static_cast<ServiceItem*>(d->serviceRows[index])->openToEdit();
}

int RTMPServers::currentPage() const
{
    return d->page;
}

namespace {

// A vector of IListItem pointers doesn't convert to a vector of QWidget pointers, so each pointer
// is converted on its own. The result is a copy that doesn't follow later rebuilds.
QVector<QWidget*> listedRows(QVector<ui::settings::view::common::IListItem*> const& rows)
{
    QVector<QWidget*> widgets;
    for (auto* const row : rows)
        widgets.append(row);
    return widgets;
}

} // namespace

QVector<QWidget*> RTMPServers::serviceRows() const
{
    return listedRows(d->serviceRows);
}

QVector<QWidget*> RTMPServers::customServerRows() const
{
    return listedRows(d->customRows);
}

QWidget* RTMPServers::ndiRow() const
{
    return d->ndi;
}

// Qt passes a mouse event up to here when the child under the pointer has not accepted it, so a
// click that a button handles doesn't arrive.
void RTMPServers::mousePressEvent(QMouseEvent* event)
{
    d->pressPosition = event->localPos();
    d->pressed = true;
    QWidget::mousePressEvent(event);
}

void RTMPServers::mouseReleaseEvent(QMouseEvent* event)
{
    // A release without a press seen here is ignored, since pressPosition would be from an earlier
    // click.
    if (d->pressed) {
        d->pressed = false;
        QPoint const released = event->localPos().toPoint();
        QPoint const pressedAt = d->pressPosition.toPoint();
        // A row's in-place editor closes on a click beside it, neither pressed nor released over the row.
        for (auto* const row : d->serviceRows) {
            if (!row->isEditForm())
                continue;
            // The row sits deep inside the scroll area, so its corner is mapped into this widget's
            // coordinates, the ones the event uses. A row mapped to (0, 48) with size 400 x 48
            // covers y 48 to 95: a press at y 60 released at y 120 keeps the editor open, while a
            // press at y 110 released at y 120 closes it.
            QRect const area(row->mapTo(this, QPoint(0, 0)), row->size());
            if (!area.contains(released) && !area.contains(pressedAt))
                row->transtoNormalForm();
        }
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace ui::dialogs::rtmp_connect

#include "moc_rtmp_servers.cpp"
