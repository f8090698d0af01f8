#include "ui/settings/view/ip_camera/item.h"

#include "core/facade/sources.h"
#include "ui/controls/flat_button.h"
#include "ui/settings/view/ip_camera/editor.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/panel.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMap>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ui::settings::view::ip_camera {

struct Item::Impl : WidgetImplBase
{
    Impl(Item* owner, core::settings::IPCameraDescriptor const& camera)
        : camera(camera), button(new ui::controls::BaseButton(owner)),
          panel(new ui::controls::Panel(camera.name, QStringLiteral("settings/tab_ip_camera"), button))
    {
        panel->setObjectName(QStringLiteral("ipCameraPanel"));
        panel->setBorderEnabled(false);
        panel->setBorderRadius(0);
        panel->setEditEnabled(true);
        panel->setDeleteEnabled(true);
        panel->setFixedHeight(40_dpy);

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(button);
        auto* const inner = new QVBoxLayout(button);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->addWidget(panel);

        connect(panel, &ui::controls::Panel::deleteClicked, owner, &Item::deletedClicked);
        connect(panel, &ui::controls::Panel::editClicked, owner, &Item::transToEditRequired);
        connect(button, &ui::controls::BaseButton::clicked, owner, &Item::transToEditRequired);
        updateTheme();
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        ui::common::ColorTable background;
        QColor const light = theme->backgroundLight();
        QColor const hover = theme->controls().normal(0);
        for (int id = 0; id < 3; ++id)
            background.setStateColors(id, light, hover, hover, light);
        panel->setBackgroundColors(background);
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        panel->setTextFont(font);
        panel->setTextColor(theme->text().pressed(0));
    }

    core::settings::IPCameraDescriptor const camera;
    ui::controls::BaseButton* const button;
    ui::controls::Panel* const panel;
};

Item::Item(core::settings::IPCameraDescriptor const& camera, QWidget* parent)
    : IListItem(parent), d(std::make_unique<Impl>(this, camera))
{
    // A long name is cut by the row's width instead of widening the page.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

Item::~Item() = default;

core::settings::IPCameraDescriptor Item::info() const
{
    return d->camera;
}

void Item::transtoNormalForm() {}

void Item::transToEditForm() {}

bool Item::isEditForm() const
{
    return false;
}

struct IPCameraListItem::Impl : WidgetImplBase
{
    Impl(IPCameraListItem* owner, QString const& address)
        : owner(owner), address(address), label(new ui::controls::PlainText(address, owner))
    {
        label->setObjectName(QStringLiteral("addressLabel"));
        label->setElidedText(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // An address takes the row's width and is cut to it, however long; the search's notes keep their own.
        if (!address.isEmpty())
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(6_dpx, 2_dpy, 6_dpx, 2_dpy);
        row->setSpacing(1_dpx);
        row->setAlignment(Qt::AlignVCenter);
        if (address.isEmpty()) {
            row->addWidget(label, 0, Qt::AlignLeft | Qt::AlignVCenter);
            row->addStretch(1);
        } else {
            row->addWidget(label, 1, Qt::AlignVCenter);
        }
        auto* const outer = new QHBoxLayout(owner);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        outer->addLayout(row);
        connect(owner, &ui::controls::BaseButton::clicked, owner,
                [this] { emit this->owner->addressClicked(this->address); });
        updateTheme();
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        label->setFont(theme->textFont());
        label->setTextColor(theme->text().normal(0));
        setLit(false);
    }

    void setLit(bool lit)
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        background = lit && owner->isEnabled() ? theme->accent().hover(0) : theme->backgroundLight();
        owner->update();
    }

    IPCameraListItem* const owner;
    QString const address;
    ui::controls::PlainText* const label;
    QColor background;
};

IPCameraListItem::IPCameraListItem(QString const& address, QWidget* parent)
    : BaseButton(parent), d(std::make_unique<Impl>(this, address))
{
    setObjectName(QStringLiteral("foundAddress"));
}

IPCameraListItem::~IPCameraListItem() = default;

QString IPCameraListItem::address() const
{
    return d->address;
}

void IPCameraListItem::setText(QString const& text)
{
    d->label->setText(text);
}

void IPCameraListItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), d->background);
}

void IPCameraListItem::enterEvent(QEvent* event)
{
    BaseButton::enterEvent(event);
    d->setLit(true);
}

void IPCameraListItem::leaveEvent(QEvent* event)
{
    BaseButton::leaveEvent(event);
    d->setLit(false);
}

void IPCameraListItem::changeEvent(QEvent* event)
{
    BaseButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        d->setLit(false);
}

struct IPCameraList::Impl : WidgetImplBase
{
    explicit Impl(IPCameraList* owner)
        : owner(owner), scroll(ui::containers::scrolling::ScrollArea::createDefault(owner)), inner(new QWidget),
          rows(new QVBoxLayout), searching(new IPCameraListItem(QString(), inner)),
          nothingFound(new IPCameraListItem(QString(), inner))
    {
        searching->setObjectName(QStringLiteral("searchingRow"));
        nothingFound->setObjectName(QStringLiteral("noCamerasRow"));
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        auto* const innerLayout = new QVBoxLayout(inner);
        innerLayout->setContentsMargins(0, 0, 0, 0);
        innerLayout->setSpacing(0);
        innerLayout->addLayout(rows);
        innerLayout->addStretch(1);
        scroll->setScrollBackColor(Qt::transparent);
        scroll->setStretchingWidget(true);
        scroll->setWidget(inner);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 8_dpy, 0, 8_dpy);
        layout->setSpacing(0);
        layout->addWidget(scroll, 1);

        searching->setEnabled(false);
        nothingFound->setEnabled(false);
        nothingFound->hide();
        rows->addWidget(searching, 0, Qt::AlignHCenter);
        rows->addWidget(nothingFound, 0, Qt::AlignHCenter);

        timer.setSingleShot(true);
        // A coarse timer may end a window of 5 s a quarter of a second early.
        timer.setTimerType(Qt::PreciseTimer);
        connect(&timer, &QTimer::timeout, this, &Impl::onSearchTimeout);
        retranslateUI();
    }

    void retranslateUI() override
    {
        searching->setText(QCoreApplication::translate("IPCameraDialog", "Searching..."));
        nothingFound->setText(QCoreApplication::translate("IPCameraDialog", "No cameras found"));
    }

    void forget(IPCameraListItem* row)
    {
        rows->removeWidget(row);
        row->hide();
        row->deleteLater();
    }

    void onSearchTimeout()
    {
        searching->hide();
        isSearching = false;
        nothingFound->setVisible(!found);
        emit owner->sizeChanged();
    }

    IPCameraList* const owner;
    ui::containers::scrolling::ScrollArea* const scroll;
    QWidget* const inner;
    QVBoxLayout* const rows;
    IPCameraListItem* const searching;
    IPCameraListItem* const nothingFound;
    QMap<QString, IPCameraListItem*> found_rows;
    QTimer timer;
    bool isSearching = false;
    bool found = false;
};

IPCameraList::IPCameraList(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

IPCameraList::~IPCameraList() = default;

void IPCameraList::startSearch()
{
    for (IPCameraListItem* const row : std::as_const(d->found_rows))
        d->forget(row);
    d->found_rows.clear();
    d->nothingFound->hide();
    d->searching->show();
    d->isSearching = true;
    d->found = false;
    d->timer.start(searchWindowMs);
    emit sizeChanged();
}

void IPCameraList::addCameraUrl(QString const& address)
{
    if (!d->isSearching)
        return;
    IPCameraListItem* const earlier = d->found_rows.value(address);
    if (!earlier && d->found_rows.size() >= maxRows())
        return;
    if (earlier)
        d->forget(earlier);
    auto* const row = new IPCameraListItem(address, d->inner);
    d->found_rows.insert(address, row);
    d->rows->insertWidget(0, row);
    connect(row, &IPCameraListItem::addressClicked, this, &IPCameraList::urlClicked);
    emit sizeChanged();
    d->found = true;
}

void IPCameraList::removeCameraUrl(QString const& address)
{
    if (!d->isSearching)
        return;
    IPCameraListItem* const row = d->found_rows.take(address);
    if (!row)
        return;
    d->forget(row);
    emit sizeChanged();
}

bool IPCameraList::isSearching() const
{
    return d->isSearching;
}

QStringList IPCameraList::addresses() const
{
    QStringList shown;
    for (int i = 0; i < d->rows->count(); ++i)
        if (auto* const row = qobject_cast<IPCameraListItem*>(d->rows->itemAt(i)->widget()))
            if (d->found_rows.value(row->address()) == row)
                shown << row->address();
    return shown;
}

QSize IPCameraList::sizeHint() const
{
    QSize size = d->scroll->minimumSizeHint();
    size.setHeight(size.height() + 16_dpy);
    return size;
}

struct AddCameraButton::Impl
{
    Impl(AddCameraButton* owner, core::facade::Sources* sources)
        : owner(owner), sources(sources),
          link(ui::controls::createLinkButton(QStringLiteral("common_add_plus_accent"), 8_dpx, QString())),
          layout(new QVBoxLayout(owner))
    {
        link->setObjectName(QStringLiteral("addCameraLink"));
        layout->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        layout->setSpacing(0);
        layout->setAlignment(Qt::AlignTop);
        layout->addWidget(link, 0, Qt::AlignLeft);
        QObject::connect(link, &ui::controls::BaseButton::clicked, owner, &AddCameraButton::transToEditRequired);
        retranslate();
    }

    void retranslate() { link->setText(QCoreApplication::translate("SourceMenu", "Add IP Camera")); }

    AddCameraButton* const owner;
    core::facade::Sources* const sources;
    ui::controls::FlatButton* const link;
    QVBoxLayout* const layout;
    QPointer<Editor> editor;
};

AddCameraButton::AddCameraButton(core::facade::Sources* sources, QWidget* parent)
    : IListItem(parent), d(std::make_unique<Impl>(this, sources))
{}

AddCameraButton::~AddCameraButton() = default;

void AddCameraButton::transToEditForm()
{
    if (d->editor)
        return;
    d->link->hide();
    d->editor = new Editor(d->sources, core::settings::IPCameraDescriptor());
    connect(d->editor, &Editor::editingDone, this, [this] {
        if (d->sources && d->editor)
            d->sources->addIpCamera(d->editor->desc());
        transtoNormalForm();
    });
    connect(d->editor, &Editor::canceled, this, &AddCameraButton::transtoNormalForm);
    d->layout->addWidget(d->editor);
    emit transormedToEditForm();
}

void AddCameraButton::transtoNormalForm()
{
    if (!d->editor)
        return;
    Editor* const editor = d->editor;
    d->editor = nullptr;
    d->layout->removeWidget(editor);
    editor->hide();
    // Never deleted from inside its own signal.
    editor->deleteLater();
    d->link->show();
    emit transormedToNormalForm();
}

bool AddCameraButton::isEditForm() const
{
    return d->editor != nullptr;
}

Editor* AddCameraButton::editor() const
{
    return d->editor;
}

void AddCameraButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    IListItem::changeEvent(event);
}

} // namespace ui::settings::view::ip_camera

#include "moc_item.cpp"
