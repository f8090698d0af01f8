#include "ui/settings/view/rtmp/custom_server_item.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/frame.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/settings/view/rtmp/server_info_widget.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace ui::settings::view::rtmp {

class CustomServerItem::Impl : public WidgetImplBase
{
public:
    Impl(CustomServerItem* owner, core::facade::RtmpServer const& server, core::facade::RtmpServers* servers)
        : owner(owner), servers(servers), server(server), body(new ui::controls::Frame(owner)),
          name(new ui::controls::PlainText(server.name, body)),
          icon(new ui::controls::SvgIconWidget(QStringLiteral("settings/tab_rtmp_streaming"), body)),
          edit(new ui::controls::IconedButton(QStringLiteral("common_edit_hover"), body)),
          remove(new ui::controls::IconedButton(QStringLiteral("common_delete_hover"), body))
    {
        name->setObjectName(QStringLiteral("serverRowName"));
        edit->setObjectName(QStringLiteral("serverRowEdit"));
        remove->setObjectName(QStringLiteral("serverRowDelete"));
        if (servers) {
            connect(servers, &core::facade::RtmpServers::locked, this, &Impl::onLockedSettings);
            connect(servers, &core::facade::RtmpServers::unlocked, this, &Impl::onUnlockedSettings);
        }

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(body);
        editLayout = new QVBoxLayout;
        editLayout->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(editLayout);

        body->setBorderEnabled(false);
        body->setBorderRadius(0);
        body->setFixedHeight(40_dpy);
        auto* const row = new QHBoxLayout(body);
        row->setContentsMargins(24_dpx, 0, 24_dpx, 0);
        auto* const left = new QHBoxLayout;
        left->setAlignment(Qt::AlignLeft);
        left->setContentsMargins(0, 0, 0, 0);
        left->setSpacing(8_dpx);
        left->addWidget(icon);
        left->addWidget(name, 0, Qt::AlignVCenter);
        name->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
        auto* const right = new QHBoxLayout;
        right->setAlignment(Qt::AlignRight);
        right->setContentsMargins(0, 0, 0, 0);
        right->setSpacing(16_dpx);
        right->addWidget(edit);
        right->addWidget(remove);
        row->addLayout(left);
        row->addLayout(right);

        connect(remove, &ui::controls::IconedButton::clicked, owner, &CustomServerItem::deleteRequested);
        connect(edit, &ui::controls::IconedButton::clicked, this,
                [this] { emit this->owner->editRequested(this->server); });

        updateButtons();
        updateTheme();
    }

    void updateButtons()
    {
        bool const over =
            owner->testAttribute(Qt::WA_UnderMouse) && owner->rect().contains(owner->mapFromGlobal(QCursor::pos()));
        edit->setVisible(over);
        remove->setVisible(over);
    }

    void showLock(bool locked)
    {
        owner->setEnabled(!locked);
        QColor color = name->textColor();
        color.setAlphaF(locked ? 0.5 : 1.0);
        name->setTextColor(color);
        icon->setState(
            ui::common::State(0, locked ? ui::common::VisualState::disabled : ui::common::VisualState::normal));
    }

    void onLockedSettings() { showLock(true); }
    void onUnlockedSettings() { showLock(false); }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        ui::common::ColorTable ground;
        QColor const light = theme->backgroundLight();
        QColor const hover = theme->controls().normal(0);
        ground.setStateColors(0, light, hover, hover, light);
        body->setBackgroundColors(ground);
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        name->setFont(font);
        name->setTextColor(theme->text().pressed(0));
        // A row made or re-themed while a broadcast runs looks as locked as one that saw the lock come.
        showLock(servers && servers->isLocked());
    }

    void transToEditForm()
    {
        if (block)
            return;
        body->hide();
        block = new ServerInfoWidget(servers, owner);
        block->setServerInfo(server);
        editLayout->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        editLayout->addWidget(block);
        connect(block, &ServerInfoWidget::needShowWidgetToUser, this, [this](QWidget* widget) {
            emit owner->needShowWidgetToUser(widget == block ? static_cast<QWidget*>(owner) : widget);
        });
        connect(block, &ServerInfoWidget::editingDone, this, &Impl::onEditingDone);
        connect(block, &ServerInfoWidget::canceled, this, &Impl::transToNormalForm);
        emit owner->transormedToEditForm();
    }

    void transToNormalForm()
    {
        if (!block)
            return;
        editLayout->removeWidget(block);
        block->setContentsMargins(0, 0, 0, 0);
        block->hide();
        block->deleteLater();
        block = nullptr;
        body->show();
        emit owner->transormedToNormalForm();
    }

    // The edited server goes over the first stored entry of the row's uid; when none is stored any more, or the
    // list is locked, nothing is stored and the form stays open.
    void onEditingDone()
    {
        if (!block || !servers || servers->isLocked())
            return;
        core::facade::RtmpServer const edited = block->serverInfo();
        QList<core::facade::RtmpServer> list = servers->servers();
        auto const entry = std::find_if(list.begin(), list.end(),
                                        [this](core::facade::RtmpServer const& e) { return e.sameUid(server); });
        if (entry == list.end())
            return;
        *entry = edited;
        if (!servers->setServers(list))
            return;
        server = edited;
        name->setText(server.name);
        transToNormalForm();
    }

    CustomServerItem* const owner;
    core::facade::RtmpServers* const servers;
    core::facade::RtmpServer server;
    ui::controls::Frame* const body;
    ui::controls::PlainText* const name;
    ui::controls::SvgIconWidget* const icon;
    ui::controls::IconedButton* const edit;
    ui::controls::IconedButton* const remove;
    QVBoxLayout* editLayout = nullptr;
    ServerInfoWidget* block = nullptr;
};

CustomServerItem::CustomServerItem(core::facade::RtmpServer const& server, core::facade::RtmpServers* servers,
                                   QWidget* parent)
    : IListItem(parent), d(std::make_unique<Impl>(this, server, servers))
{}

CustomServerItem::~CustomServerItem() = default;

core::facade::RtmpServer CustomServerItem::serverInfo() const
{
    return d->server;
}

void CustomServerItem::setServerInfo(core::facade::RtmpServer const& server)
{
    d->transToNormalForm();
    d->server = server;
    if (d->name->text() != server.name)
        d->name->setText(server.name);
}

void CustomServerItem::transtoNormalForm()
{
    d->transToNormalForm();
}

void CustomServerItem::transToEditForm()
{
    d->transToEditForm();
}

bool CustomServerItem::isEditForm() const
{
    return d->block != nullptr;
}

void CustomServerItem::enterEvent(QEvent* event)
{
    IListItem::enterEvent(event);
    d->updateButtons();
}

void CustomServerItem::leaveEvent(QEvent* event)
{
    IListItem::leaveEvent(event);
    d->updateButtons();
}

} // namespace ui::settings::view::rtmp

#include "moc_custom_server_item.cpp"
