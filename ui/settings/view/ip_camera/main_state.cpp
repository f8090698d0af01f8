#include "ui/settings/view/ip_camera/main_state.h"

#include "core/facade/sources.h"
#include "libcore/misc/urls.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/separator.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/common/empty_list_state_widget.h"
#include "ui/settings/view/common/item_list.h"
#include "ui/settings/view/ip_camera/item.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

namespace ui::settings::view::ip_camera {

class MainState::Impl : public WidgetImplBase
{
public:
    Impl(MainState* owner, core::facade::Sources* sources)
        : owner(owner), sources(sources),
          help(ui::controls::createLinkButton(QStringLiteral("common_help_accent"), 10, QString())),
          empty(new ui::settings::common::EmptyListStateWidget(QStringLiteral("settings/large/ip_camera"), owner)),
          separator(new ui::controls::Separator(owner)), add(ui::controls::createActionButton(QString())),
          scroll(ui::containers::scrolling::ScrollArea::createDefault(owner)),
          list(new ui::settings::view::common::ItemList)
    {
        help->setObjectName(QStringLiteral("ipCameraHelp"));
        empty->setObjectName(QStringLiteral("noCameras"));
        add->setObjectName(QStringLiteral("addCamera"));
        scroll->setObjectName(QStringLiteral("cameraRows"));
        connect(help, &ui::controls::BaseButton::clicked, this,
                [] { QDesktopServices::openUrl(QUrl(core::misc::urls::ipCameraHelp())); });
        separator->setFixedHeight(1_dpy);
        connect(add, &ui::controls::BaseButton::clicked, owner, &MainState::newIpCameraRequested);
        empty->hide();
        scroll->setScrollBackColor(Qt::transparent);
        list->setContentsMargins(0, 16_dpy, 0, 16_dpy);
        list->setElementSpacing(0);
        scroll->setWidget(list);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* const top = new QHBoxLayout;
        top->setContentsMargins(8_dpx, 0, 8_dpx, 0);
        top->setSpacing(0);
        top->addWidget(help);
        top->addStretch(1);
        layout->addLayout(top);
        layout->addWidget(scroll, 1);
        layout->addWidget(empty, 1);
        layout->addWidget(separator);
        auto* const bottom = new QHBoxLayout;
        bottom->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        bottom->setSpacing(0);
        bottom->addStretch(1);
        bottom->addWidget(add);
        layout->addLayout(bottom);

        retranslateUI();
        updateTheme();
        if (sources)
            connect(sources, &core::facade::Sources::ipCamerasChanged, this, &Impl::camerasChanged);
        camerasChanged();
    }

    void retranslateUI() override
    {
        help->setText(QCoreApplication::translate("SettingsDialog", "Learn how to use an IP camera"));
        add->setText(QCoreApplication::translate("SourceMenu", "Add IP Camera"));
        empty->setText(QCoreApplication::translate("SettingsDialog", "You have no IP camera yet"));
    }

    void updateTheme() override
    {
        if (auto const theme = currentTheme())
            separator->setFillColor(theme->backgroundMiddle());
    }

    void camerasChanged()
    {
        list->clear();
        QList<core::settings::IPCameraDescriptor> const cameras =
            sources ? sources->ipCameraRecords() : QList<core::settings::IPCameraDescriptor>();
        for (core::settings::IPCameraDescriptor const& camera : cameras) {
            auto* const row = new Item(camera, owner);
            connect(row, &Item::deletedClicked, this, [this, row] { onDeleteCameraButtonClicked(row); });
            connect(row, &Item::transToEditRequired, this,
                    [this, row] { emit owner->editIpCameraRequested(row->info()); });
            list->addItem(row);
        }
        scroll->setVisible(!cameras.isEmpty());
        empty->setVisible(cameras.isEmpty());
    }

    void onDeleteCameraButtonClicked(Item* row)
    {
        // The camera may have gone meanwhile (from the source menu, the remote API): then nothing is removed.
        QString const name = row->info().name;
        for (core::settings::IPCameraDescriptor const& camera : sources->ipCameraRecords())
            if (camera.name == name) {
                sources->removeIpCamera(name);
                return;
            }
    }

    MainState* const owner;
    core::facade::Sources* const sources;
    ui::controls::FlatButton* const help;
    ui::settings::common::EmptyListStateWidget* const empty;
    ui::controls::Separator* const separator;
    ui::controls::FlatButton* const add;
    ui::containers::scrolling::ScrollArea* const scroll;
    ui::settings::view::common::ItemList* const list;
};

MainState::MainState(core::facade::Sources* sources, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, sources))
{}

MainState::~MainState() = default;

} // namespace ui::settings::view::ip_camera

#include "moc_main_state.cpp"
