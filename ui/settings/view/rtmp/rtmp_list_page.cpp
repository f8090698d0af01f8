#include "ui/settings/view/rtmp/rtmp_list_page.h"

#include "core/facade/settings.h"
#include "libcore/misc/urls.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/separator.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/account/web_page.h"
#include "ui/settings/view/codec/settings_widget.h"
#include "ui/settings/view/common/item_list.h"
#include "ui/settings/view/rtmp/custom_server_item.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace ui::settings::view::rtmp {

class SettingsPage::Impl : public WidgetImplBase
{
public:
    Impl(SettingsPage* owner, core::facade::Settings* settings)
        : owner(owner), servers(settings ? &settings->rtmpServers() : nullptr),
          encoder(settings
                      ? new ui::settings::view::codec::SettingsWidget(&settings->broadcastEncoder(), true, true, 16_dpy)
                      : nullptr),
          help(ui::controls::createLinkButton(QStringLiteral("common_help_accent"), 10, QString())),
          list(new ui::settings::view::common::ItemList), separator(new ui::controls::Separator)
    {
        help->setObjectName(QStringLiteral("rtmpHelp"));
        list->setObjectName(QStringLiteral("rtmpServerList"));
        if (encoder)
            encoder->setObjectName(QStringLiteral("rtmpEncoder"));
        if (servers)
            connect(servers, &core::facade::RtmpServers::serversChanged, this, &Impl::onListServerInfoChanged);
        connect(help, &ui::controls::FlatButton::clicked, this,
                [] { ui::settings::view::account::openWebPage(core::misc::urls::rtmpHelp()); });
        list->setElementSpacing(0);
        if (servers && servers->isLocked())
            list->setEnabled(false);
        if (servers) {
            // The rows follow the lock one by one; the list as a whole comes back with the unlock.
            connect(servers, &core::facade::RtmpServers::unlocked, list, [this] { list->setEnabled(true); });
        }
        connect(list, &ui::settings::view::common::ItemList::needShowWidgetToUser, owner,
                &SettingsPage::needShowWidgetToUser);

        scroll = ui::containers::scrolling::ScrollArea::createDefault(nullptr);
        scroll->setScrollThickness(6_dpx, 6_dpy);
        scroll->setScrollBarHiddable(true);
        scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

        auto* const content = new QWidget;
        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 16_dpy);
        column->setSpacing(0);
        auto* const helpRow = new QVBoxLayout;
        helpRow->setContentsMargins(8_dpx, 0, 8_dpx, 0);
        helpRow->addWidget(help, 0, Qt::AlignLeft);
        column->addLayout(helpRow);
        column->addSpacing(24_dpy);
        auto* const encoderBlock = new QVBoxLayout;
        encoderBlock->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        encoderBlock->setSpacing(0);
        if (encoder)
            encoderBlock->addWidget(encoder);
        encoderBlock->addSpacing(16_dpy);
        separator->setFixedHeight(1_dpy);
        encoderBlock->addWidget(separator);
        encoderBlock->addSpacing(8_dpy);
        column->addLayout(encoderBlock);
        column->addWidget(list);
        column->addStretch(1);
        scroll->setWidget(content);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);

        onListServerInfoChanged();
        retranslateUI();
        updateTheme();
    }

    void addRow(core::facade::RtmpServer const& server)
    {
        auto* const row = new CustomServerItem(server, servers, owner);
        connect(row, &CustomServerItem::editRequested, owner, &SettingsPage::serverEditRequested);
        connect(row, &CustomServerItem::deleteRequested, this, [this, row] { onDeletedServerInfoClicked(row); });
        rows.append(row);
        list->addItem(row);
    }

    void dropRow(CustomServerItem* row)
    {
        list->deleteItem(row);
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }

    // Every row shows the stored entry of its place: the rows there are take their new servers, as many as the list
    // grew by are made, as many as it shrank by go. A row's own form closes with its new server.
    void onListServerInfoChanged()
    {
        QList<core::facade::RtmpServer> const stored = servers ? servers->servers() : QList<core::facade::RtmpServer>();
        while (rows.size() > stored.size())
            dropRow(rows.takeLast());
        for (int i = 0; i < stored.size(); ++i) {
            if (i < rows.size())
                rows[i]->setServerInfo(stored[i]);
            else
                addRow(stored[i]);
        }
    }

    void onDeletedServerInfoClicked(CustomServerItem* row)
    {
        if (!rows.removeOne(row))
            return;
        core::facade::RtmpServer const server = row->serverInfo();
        dropRow(row);
        // Every entry of the row's uid goes; a running broadcast's lock keeps the list.
        if (servers)
            servers->removeServer(server.uid);
    }

    void retranslateUI() override { help->setText(QCoreApplication::translate("SettingsDialog", "How to use RTMP")); }

    void updateTheme() override
    {
        if (auto const theme = currentTheme())
            separator->setFillColor(theme->backgroundDark());
    }

    SettingsPage* const owner;
    core::facade::RtmpServers* const servers;
    ui::settings::view::codec::SettingsWidget* const encoder;
    ui::controls::FlatButton* const help;
    ui::settings::view::common::ItemList* const list;
    ui::controls::Separator* const separator;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    QList<CustomServerItem*> rows;
};

SettingsPage::SettingsPage(core::facade::Settings* settings, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, settings))
{}

SettingsPage::~SettingsPage() = default;

int SettingsPage::rowCount() const
{
    return d->rows.size();
}

QWidget* SettingsPage::row(int index) const
{
    return index >= 0 && index < d->rows.size() ? d->rows[index] : nullptr;
}

} // namespace ui::settings::view::rtmp

#include "moc_rtmp_list_page.cpp"
