/*
 * Keeps a list of account devices in step with the service and lets the user mark one of them. The
 * presenter sends the requests, remembers their tickets and, when a matching answer arrives,
 * stores the records and rebuilds the view through clearDevices and addDevice. The widget's Impl
 * is that view: it turns records into rows, moves the mark on clicks and turns a refresh into a
 * new request. A row holds only part of a record, so selectedDevice takes the marked row's id back
 * to the presenter to get the whole one.
 */
#include "ui/dialogs/pocket_stage/device_list.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/identity.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <set>

namespace ui::dialogs::pocket_stage {

using core::facade::AccountDevice;
using core::facade::AccountStatus;

IDeviceListView::~IDeviceListView() = default;

namespace {

// Far more than any account holds.
constexpr int kMaxShownDevices = 500;

// Applied when a record is looked up, not when rows are made: a phone with an empty name still
// gets a row, but deviceById returns nothing for it.
bool isUsableDevice(AccountDevice const& device)
{
    return !device.name.isEmpty() && !device.id.isEmpty() && device.kind != AccountDevice::Kind::Unknown;
}

} // namespace

class DeviceListPresenter::Impl : public QObject
{
public:
    Impl(IDeviceListView* view, core::facade::Service* service) : view(view), service(service)
    {
        // With a null service nothing is connected and the view is never called.
        if (!service)
            return;
        connect(service, &core::facade::Service::deviceListReceived, this, &Impl::onDeviceListReceived);
        connect(service, &core::facade::Service::accountStatusChanged, this, &Impl::onClientStatusChanged);
        connect(service, &core::facade::Service::deviceListChanged, this, &Impl::requestDevices);
        // A sign-in that happened before the connections above raises no signal here, so an
        // account already signed in needs its first request now.
        if (service->accountStatus() == AccountStatus::SignedIn)
            requestDevices();
    }

    void requestDevices()
    {
        // Signed out the web client refuses the request: nothing is sent and the list stays as it is.
        if (int const ticket = service ? service->requestDeviceList() : 0)
            pending.insert(ticket);
    }

    void onClientStatusChanged(AccountStatus status)
    {
        if (status == AccountStatus::SignedIn)
            requestDevices();
    }

    // A failed request comes with no device: the list empties, without a message.
    void onDeviceListReceived(int ticket, core::facade::AccountError, QVector<AccountDevice> const& answer)
    {
        // erase() returns how many tickets it removed, so one call both tests the ticket and uses
        // it up. With 4 and 5 pending, an answer for 7 changes nothing, while the answers for 4
        // and 5 each rebuild the list as they arrive.
        if (pending.erase(ticket) == 0)
            return;
        // Stored before the view is rebuilt, so that no new row exists whose record deviceById
        // cannot find.
        devices = answer;
        QString const installation = core::misc::userId();
        view->clearDevices();
        for (AccountDevice const& device : devices)
            view->addDevice(device.id, device.name, device.kind, device.id == installation);
    }

    IDeviceListView* const view;
    core::facade::Service* const service;
    QVector<AccountDevice> devices;
    // Tickets of requests sent and not yet answered. Several can be open at once, for example when
    // the account's devices change during a refresh.
    std::set<int> pending;
};

DeviceListPresenter::DeviceListPresenter(IDeviceListView* view, core::facade::Service* service)
    : d(std::make_unique<Impl>(view, service))
{}

DeviceListPresenter::~DeviceListPresenter() = default;

void DeviceListPresenter::requestDevices()
{
    d->requestDevices();
}

std::optional<AccountDevice> DeviceListPresenter::deviceById(QString const& id) const
{
    for (AccountDevice const& device : d->devices) {
        // The first record with the id decides, even when it is not usable: if two share an id and
        // the first has no name, the result is empty. A record is returned as a copy, which later
        // answers do not change.
        if (device.id == id)
            return isUsableDevice(device) ? std::optional<AccountDevice>(device) : std::nullopt;
    }
    return std::nullopt;
}

class DeviceListWidget::Impl : public ui::WidgetImplBase, public IDeviceListView
{
public:
    // The owner's d is still null while this constructor runs, so nothing here may call a method
    // of the owner that uses d. The three panels start without a parent and get one from the
    // layouts they are added to below.
    Impl(DeviceListWidget* owner, core::facade::Service* service)
        : owner(owner), bottomBar(new controls::SimpleColoredWidget()), listPanel(new controls::SimpleColoredWidget()),
          outerPanel(new controls::SimpleColoredWidget())
    {
        list = new controls::List(owner);
        list->setObjectName(QStringLiteral("deviceList"));
        connect(list, &controls::List::itemClicked, this, &Impl::onItemClicked);

        refreshButton = new controls::FlatButton(owner, controls::FlatButton::Custom);
        refreshButton->setObjectName(QStringLiteral("refreshButton"));
        refreshButton->setEnabledBackground(false);
        refreshButton->setEnabledBorder(false);
        refreshButton->setFixedHeight(30_dpy);
        refreshButton->setCursor(Qt::PointingHandCursor);
        refreshButton->setSpacing(4_dpx);
        refreshButton->setIconPath(QStringLiteral("common_refresh_accent"));
        connect(refreshButton, &controls::BaseButton::clicked, this, &Impl::refreshList);

        connectButton = new controls::FlatButton(QString(), nullptr, controls::FlatButton::Custom);
        connectButton->setObjectName(QStringLiteral("connectButton"));
        connectButton->setEnabledBorder(false);
        connectButton->setFixedSize(120_dpx, 30_dpy);
        connect(connectButton, &controls::BaseButton::clicked, owner, &DeviceListWidget::connectButtonClicked);

        auto* const bottomLayout = new QHBoxLayout(bottomBar);
        bottomLayout->setContentsMargins(12_dpx, 8_dpy, 5_dpx, 8_dpy);
        bottomLayout->setSpacing(0);
        bottomLayout->addWidget(refreshButton, 0, Qt::AlignLeft);
        bottomLayout->addWidget(connectButton, 0, Qt::AlignRight);
        auto* const listLayout = new QVBoxLayout(listPanel);
        listLayout->setContentsMargins(0, 0, 0, 0);
        listLayout->setSpacing(0);
        listLayout->addWidget(list);
        auto* const outerLayout = new QVBoxLayout(outerPanel);
        outerLayout->setContentsMargins(0, 0, 0, 0);
        // The gap of one unit lets outerPanel's own colour show through as a line between the list
        // and the bottom bar.
        outerLayout->setSpacing(1_dpx);
        outerLayout->addWidget(listPanel);
        outerLayout->addWidget(bottomBar);
        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(outerPanel);

        // The list is still empty here, so Connect starts disabled.
        updateConnectButton();
        updateTheme();
        retranslateUI();
        // The presenter comes last: its first answer may already fill the rows.
        presenter = std::make_unique<DeviceListPresenter>(this, service);
    }

    ~Impl() override
    {
        // The presenter goes first: nothing it hears may reach a half-destroyed view.
        presenter.reset();
    }

    QList<Device*> rows() const
    {
        QList<Device*> found;
        // The cast leaves out list items of another class, so a position in the result need not
        // equal the index in the list.
        for (int i = 0; i < list->count(); ++i)
            if (auto* const row = qobject_cast<Device*>(list->item(i)))
                found << row;
        return found;
    }

    // The mark lives in the rows alone. There is no second pointer to the marked row that would
    // have to be reset whenever the list is cleared.
    Device* markedRow() const
    {
        for (Device* const row : rows())
            if (row->isChecked())
                return row;
        return nullptr;
    }

    // Nothing calls this by itself when a mark changes: code that marks, unmarks or removes rows
    // has to call it or set the button directly.
    void updateConnectButton() { connectButton->setEnabled(markedRow() != nullptr); }

    // Also ends a refresh. The presenter calls this for each answer it accepts, even an empty one,
    // and this is where the Refresh button is switched on again.
    void clearDevices() override
    {
        leftOut = 0;
        list->clear();
        refreshButton->setEnabled(true);
        updateConnectButton();
    }

    void addDevice(QString const& id, QString const& name, DeviceType type, bool thisDevice) override
    {
        // Other computers of the account cannot stream: only this one is listed, greyed, so that the user sees
        // which computer the list belongs to.
        if (Device::isDesktopType(type) && !thisDevice)
            return;
        // The list lays out every row again for each row added: an answer of thousands of devices, which no real
        // account has, would stall the interface for a long time. The rows past the limit are left out.
        if (list->count() >= kMaxShownDevices) {
            // The old value is compared, so the warning is logged for the first device left out
            // and not again until clearDevices resets the count. An answer with 503 devices to
            // list logs once and ends with leftOut at 3.
            if (leftOut++ == 0)
                VZ_LOG(P7::Warning, vz::log::Channel::Ui)
                    << "phone-app devices: only the first " << kMaxShownDevices << " devices are listed";
            return;
        }
        list->addItem(new Device(id, name, type, thisDevice));
    }

    void onItemClicked(int index)
    {
        auto* const row = qobject_cast<Device*>(list->item(index));
        if (!row)
            return;
        // A click on a disabled row leaves an existing mark where it is.
        if (row->isEnabled()) {
            Device* const marked = markedRow();
            // Clicking the marked row again keeps it marked. Otherwise the old mark goes before
            // the new one is set, so two rows are never marked at the same time.
            if (marked != row) {
                if (marked)
                    marked->setChecked(false);
                row->setChecked(true);
            }
        }
        updateConnectButton();
    }

    void refreshList()
    {
        // The button's enabled state doubles as the sign that a refresh is under way. It is tested
        // here because DeviceListWidget::refreshList also comes this way, without a click.
        if (!refreshButton->isEnabled())
            return;
        connectButton->setEnabled(false);
        refreshButton->setEnabled(false);
        // The rows go at once, but the presenter keeps its old records until an answer arrives.
        // selectedDevice still returns nothing meanwhile, because it starts from a marked row.
        list->clear();
        presenter->requestDevices();
    }

    void retranslateUI() override
    {
        refreshButton->setText(QCoreApplication::translate("SettingsDialog", "Refresh"));
        connectButton->setText(QCoreApplication::translate("Mix", "Connect"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        outerPanel->setColor(theme->backgroundDark());
        listPanel->setColor(theme->backgroundLight());
        bottomBar->setColor(theme->backgroundLight());
        connectButton->setBackgroundColors(common::ColorTable(theme->accent().normal(0), theme->accent().hover(0),
                                                              theme->accent().pressed(0), theme->second().pressed(0)));
        connectButton->setTextColors(theme->textAccent());
        refreshButton->setFont(theme->textFont());
        refreshButton->setTextColors(theme->accent());
        // Only rows that already exist need this; a row added later reads the theme in its
        // constructor.
        for (Device* const row : rows())
            row->updateTheme();
        owner->update();
    }

    DeviceListWidget* const owner;
    // Null until the last step of the constructor, so nothing before that step may ask for a
    // refresh or a record.
    std::unique_ptr<DeviceListPresenter> presenter;
    controls::List* list = nullptr;
    controls::FlatButton* refreshButton = nullptr;
    controls::FlatButton* connectButton = nullptr;
    controls::SimpleColoredWidget* const bottomBar;
    controls::SimpleColoredWidget* const listPanel;
    controls::SimpleColoredWidget* const outerPanel;
    // The devices of the last answer that are not listed.
    int leftOut = 0;
};

DeviceListWidget::DeviceListWidget(core::facade::Service* service, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, service))
{}

DeviceListWidget::~DeviceListWidget() = default;

void DeviceListWidget::refreshList()
{
    d->refreshList();
}

std::optional<AccountDevice> DeviceListWidget::selectedDevice() const
{
    Device* const marked = d->markedRow();
    return marked ? d->presenter->deviceById(marked->id()) : std::nullopt;
}

QList<Device*> DeviceListWidget::rows() const
{
    return d->rows();
}

} // namespace ui::dialogs::pocket_stage

#include "moc_device_list.cpp"
