/*
 * Shows the virtual webcams as a titled column of rows and passes a click on a row's edit button
 * outward. A row keeps the name it was made with and sends it through Item::editClicked, which is
 * chained to ItemsList::editClicked. Rows are not updated in place, so a renamed camera appears
 * once setWebcamList has been called again.
 */
#include "ui/settings/virtual_webcams/items_list.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/panel.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <vector>

namespace ui::settings::virtual_webcams {

struct Item::Impl : WidgetImplBase
{
    Impl(Item* owner, QString const& name) : name(name), panel(new controls::Panel(name, owner))
    {
        panel->setObjectName(QStringLiteral("webcamPanel"));
        panel->setBorderEnabled(false);
        panel->setBorderRadius(0);
        panel->setEditEnabled(true);
        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        // The name is read from the member through this, because the constructor's parameter of
        // the same name is a reference that need not outlive the constructor, while a click comes
        // later. The owner is the context object, so the connection ends with it.
        QObject::connect(panel, &controls::Panel::editClicked, owner,
                         [owner, this] { emit owner->editClicked(this->name); });
        updateTheme();
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        panel->setTextFont(font);
        panel->setInfoFont(font);
        panel->setTextColor(theme->text().normal(0));
        // Ids 0 to 2 get the same four state colours, so the row's background does not depend on
        // which of them is painted.
        common::ColorTable background;
        QColor const light = theme->backgroundLight();
        QColor const hover = theme->controls().normal(0);
        for (int id = 0; id < 3; ++id)
            background.setStateColors(id, light, hover, hover, light);
        panel->setBackgroundColors(background);
    }

    QString const name;
    controls::Panel* const panel;
};

Item::Item(QString const& name, bool flag, QWidget* parent) : QWidget(parent)
{
    Q_UNUSED(flag);
    d = std::make_unique<Impl>(this, name);
}

Item::~Item() = default;

QString Item::deviceName() const
{
    return d->name;
}

struct ItemsList::Impl : WidgetImplBase
{
    // The rows layout starts without a parent; addLayout below hands it to the owner's layout,
    // which then owns it.
    explicit Impl(ItemsList* owner) : title(new controls::PlainText(owner)), rows(new QVBoxLayout)
    {
        title->setObjectName(QStringLiteral("webcamsTitle"));
        auto* const titleRow = new QHBoxLayout;
        titleRow->setContentsMargins(16_dpx, 0, 16_dpx, 0);
        titleRow->addWidget(title, 0, Qt::AlignLeft | Qt::AlignVCenter);
        rows->setSpacing(0);
        rows->setContentsMargins(0, 0, 0, 0);

        auto* const layout = new QVBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addLayout(titleRow);
        layout->addSpacing(8_dpy);
        layout->addLayout(rows);
        retranslateUI();
        updateTheme();
    }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("VirtualWebcamsDialog", "Virtual Webcams"));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        if (!theme)
            return;
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(57);
        title->setFont(font);
        title->setTextColor(theme->text().pressed(0));
    }

    controls::PlainText* const title;
    QVBoxLayout* const rows;
    // The rows now shown, in list order. They are children of the ItemsList and not owned here;
    // the vector tells setWebcamList which widgets to take out.
    std::vector<Item*> items;
};

ItemsList::ItemsList(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

ItemsList::~ItemsList() = default;

// Rows are rebuilt even for cameras that stay: going from A, B to B, C discards both old rows and
// makes two new ones. An empty list leaves the title alone.
void ItemsList::setWebcamList(QList<view::general::viewmodel::VirtualWebcamDesc> const& webcams)
{
    for (Item* const item : d->items) {
        // The old row stays a child of the list until the event loop deletes it, so it is taken
        // out of the layout and hidden at once; otherwise it could still be seen beside the new
        // rows. The delay also matters when the list is refilled from a slot of editClicked:
        // deleting the row directly would destroy it while it is still emitting.
        d->rows->removeWidget(item);
        item->hide();
        item->deleteLater();
    }
    // Cleared right away, since these pointers dangle as soon as the deferred deletions run.
    d->items.clear();
    for (auto const& webcam : webcams) {
        auto* const item = new Item(webcam.name, webcam.flag, this);
        d->items.push_back(item);
        d->rows->addWidget(item);
        connect(item, &Item::editClicked, this, &ItemsList::editClicked);
    }
}

void ItemsList::changeEvent(QEvent* event)
{
    // Only the title is translated; the rows show camera names.
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::settings::virtual_webcams

#include "moc_items_list.cpp"
