/*
 * Builds the effect list block of a sound source and keeps its check boxes in step with the active
 * effect. A row passes its clicks to the block, which edits its row list and emits
 * effectListChanged or effectActivated; the owner answers the latter through setSelectedEffect,
 * and that call sets the check boxes anew. The row list, the active name and the pointer to the
 * open menu are shared by the handlers. Signals about the list go out after it is updated, so a
 * slot that reads effectList() gets the new names.
 */
#include "ui/tools/audio/sound_effect_selector.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/screens.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::tools::audio {

using ui::common::State;
using ui::common::VisualState;

class SoundEffectItem::Impl
{
public:
    ui::controls::FlatButton* name = nullptr;
    ui::controls::CheckBox* check = nullptr;
    ui::controls::IconedButton* remove = nullptr;
};

SoundEffectItem::SoundEffectItem(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    auto* const row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16_dpx);
    d->name = new ui::controls::FlatButton(this, ui::controls::FlatButton::SecondLeft);
    d->name->setObjectName(QStringLiteral("effectName"));
    d->name->setFixedHeight(30_dpy);
    row->addWidget(d->name);
    d->check = new ui::controls::CheckBox(this, false, ui::controls::CheckBox::SwitcherStyle);
    d->check->setObjectName(QStringLiteral("effectEnabled"));
    row->addWidget(d->check, 0, Qt::AlignRight);
    d->remove = new ui::controls::IconedButton(QStringLiteral("common_delete"), this);
    d->remove->setObjectName(QStringLiteral("effectRemove"));
    d->remove->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
    d->remove->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
    d->remove->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
    row->addWidget(d->remove, 0, Qt::AlignRight);

    connect(d->name, &ui::controls::BaseButton::clicked, this, [this] { emit effectNameClicked(); });
    // The box forwards its clicks, so a setChecked() call from the block does not come back as a
    // user's request.
    connect(d->check, &ui::controls::BaseButton::clicked, this, [this] { emit enableCheckBoxClicked(); });
    connect(d->remove, &ui::controls::BaseButton::clicked, this, [this] { emit removeRequested(); });
}

SoundEffectItem::~SoundEffectItem() = default;

void SoundEffectItem::setEffectName(QString const& name)
{
    d->name->setText(name);
}

QString SoundEffectItem::effectName() const
{
    return d->name->text();
}

void SoundEffectItem::setChecked(bool checked)
{
    d->check->setChecked(checked);
}

bool SoundEffectItem::isChecked() const
{
    return d->check->isChecked();
}

// A QObject so that it can be the context of the connections below: when it goes, Qt drops them
// and no lambda runs with a dangling pointer.
class SoundEffectSelector::Impl : public QObject
{
public:
    Impl(SoundEffectSelector* owner, EffectMenuPopup::EffectsProvider provider, QString const& defaultEffectName)
        : owner(owner), provider(std::move(provider)), defaultEffectName(defaultEffectName)
    {}

    // The menu is a window of its own: it goes with the block, whose rows it names.
    ~Impl() override
    {
        if (EffectMenuPopup* const menu = popup.data()) {
            // Cut off first, so that a hidden signal sent while the menu is being deleted cannot
            // run a handler on this half-destroyed object.
            menu->disconnect(this);
            delete menu;
        }
    }

    void build();
    void retranslate() { title->setText(QCoreApplication::translate("AudioSources", "Sound Effects")); }
    void onThemeChanged();
    void applyVisibility();
    SoundEffectItem* appendRow(QString const& name);
    void removeRowWidget(SoundEffectItem* row);
    void checkRows();

    void onCheckBoxClicked(SoundEffectItem* row);
    void onRemoveRequested(SoundEffectItem* row);
    void openMenu(SoundEffectItem* row);
    void renameRow(QString const& name);
    void onMenuHidden();

    SoundEffectSelector* const owner;
    EffectMenuPopup::EffectsProvider const provider;
    QString const defaultEffectName;
    std::list<SoundEffectItem*> rows;
    QString selectedEffect;
    ui::controls::PlainText* title = nullptr;
    ui::controls::IconedButton* add = nullptr;
    ui::controls::IconedButton* expand = nullptr;
    ui::containers::scrolling::ScrollArea* area = nullptr;
    QWidget* container = nullptr;
    QVBoxLayout* rowLayout = nullptr;
    QPointer<EffectMenuPopup> popup;
};

void SoundEffectSelector::Impl::build()
{
    auto* const column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setAlignment(Qt::AlignTop);

    auto* const header = new QHBoxLayout;
    header->setContentsMargins(0, int(8_dpy), 0, int(8_dpy));
    header->setSpacing(0);
    // The holder keeps its 16 by 16 place while the expand button is hidden, so the title does not
    // shift when the first row comes or the last one goes.
    auto* const holder = new QWidget(owner);
    holder->setFixedSize(ui::helpers::considerDpi(QSize(16, 16)));
    auto* const holderLayout = new QHBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    expand = new ui::controls::IconedButton(QStringLiteral("common_expand"), holder);
    expand->setObjectName(QStringLiteral("effectsExpand"));
    expand->disableAnimation();
    expand->activateState(1);
    expand->hide();
    holderLayout->addWidget(expand, 0, Qt::AlignLeft | Qt::AlignVCenter);
    header->addWidget(holder, 0, Qt::AlignVCenter);
    title = new ui::controls::PlainText(owner);
    header->addWidget(title, 0, Qt::AlignLeft | Qt::AlignVCenter);
    header->addStretch(1);
    add = new ui::controls::IconedButton(QStringLiteral("common_add_plus"), owner);
    add->setObjectName(QStringLiteral("effectsAdd"));
    add->setFixedSize(ui::helpers::considerDpi(QSize(30, 30)));
    add->setIconSize(ui::helpers::considerDpi(QSize(16, 16)));
    add->setBackgroundColor(ui::common::ColorTable(Qt::transparent));
    header->addWidget(add, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addLayout(header);

    area = ui::containers::scrolling::ScrollArea::createDefault(owner);
    area->setObjectName(QStringLiteral("effectsRows"));
    area->setScrollingSpeedMultiplier(1.2);
    area->setScrollThickness(4_dpx, 4_dpx);
    area->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    container = new QWidget;
    rowLayout = new QVBoxLayout(container);
    rowLayout->setContentsMargins(int(16_dpx), 0, 0, int(16_dpy));
    rowLayout->setSpacing(8_dpy);
    area->setWidget(container);
    area->hide();
    column->addWidget(area, 0, Qt::AlignTop);

    connect(add, &ui::controls::BaseButton::clicked, this, [this] {
        appendRow(defaultEffectName);
        emit owner->effectListChanged();
    });
    connect(expand, &ui::controls::BaseButton::clicked, this, [this] {
        // State 1 is expanded, 0 is folded. The state outlives an empty list: folded, emptied and
        // given a row again, the block stays folded.
        expand->activateState(expand->activatedStateId() == 1 ? 0 : 1);
        area->setVisible(expand->activatedStateId() == 1);
    });

    if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, [this] { onThemeChanged(); });
    onThemeChanged();
    retranslate();
}

void SoundEffectSelector::Impl::onThemeChanged()
{
    auto const theme = ui::common::currentTheme();
    if (!theme)
        return;
    title->setTextColor(theme->text().color(State(0, VisualState::normal)));
    QFont font = theme->titleFont();
    font.setPixelSize(12_dpy);
    font.setWeight(QFont::Medium);
    title->setFont(font);
}

// Has to run after the number of rows changes. Without rows both the expand button and the list
// are hidden; with rows the button shows, and the list too if the state is 1.
void SoundEffectSelector::Impl::applyVisibility()
{
    bool const any = !rows.empty();
    expand->setVisible(any);
    area->setVisible(any && expand->activatedStateId() == 1);
}

SoundEffectItem* SoundEffectSelector::Impl::appendRow(QString const& name)
{
    auto* const row = new SoundEffectItem(container);
    row->setEffectName(name);
    // Set from the current active name, so rows rebuilt by setEffectList, or added with the active
    // effect's name, appear checked without a signal.
    row->setChecked(name == selectedEffect);
    connect(row, &SoundEffectItem::effectNameClicked, this, [this, row] { openMenu(row); });
    connect(row, &SoundEffectItem::enableCheckBoxClicked, this, [this, row] { onCheckBoxClicked(row); });
    connect(row, &SoundEffectItem::removeRequested, this, [this, row] { onRemoveRequested(row); });
    rowLayout->addWidget(row);
    rows.push_back(row);
    applyVisibility();
    return row;
}

// Leaves the row list alone, so setEffectList can call it while looping over that list; the caller
// has to drop the pointer itself. Deletion is deferred because the row may be the sender of the
// signal being handled, and hide() takes it off the screen until then.
void SoundEffectSelector::Impl::removeRowWidget(SoundEffectItem* row)
{
    rowLayout->removeWidget(row);
    row->hide();
    row->deleteLater();
}

// Compares by name, so rows that repeat the active name are checked together: with "Echo" active,
// the rows Echo, Reverb, Echo show on, off, on. The emptiness test keeps a row without a name
// unchecked when no effect is active.
void SoundEffectSelector::Impl::checkRows()
{
    for (SoundEffectItem* const row : rows)
        row->setChecked(!selectedEffect.isEmpty() && row->effectName() == selectedEffect);
}

// A box now on asks for its effect, a box now off asks for none. selectedEffect stays as it is;
// when the owner answers through setSelectedEffect, checkRows() sets the other boxes right, or
// this one back if another effect was chosen.
void SoundEffectSelector::Impl::onCheckBoxClicked(SoundEffectItem* row)
{
    emit owner->effectActivated(row->isChecked() ? row->effectName() : QString());
}

void SoundEffectSelector::Impl::onRemoveRequested(SoundEffectItem* row)
{
    auto const found = std::find(rows.begin(), rows.end(), row);
    if (found == rows.end())
        return;
    bool const wasChecked = row->isChecked();
    rows.erase(found);
    removeRowWidget(row);
    applyVisibility();
    bool const anyChecked = std::any_of(rows.begin(), rows.end(), [](SoundEffectItem* r) { return r->isChecked(); });
    // With two checked rows of one name, removing one leaves the other checked and the effect
    // active. Removing the last one clears the active name before the signal, so a slot that reads
    // selectedEffect() gets none.
    if (wasChecked && !anyChecked) {
        selectedEffect.clear();
        emit owner->effectActivated(QString());
    }
    emit owner->effectListChanged();
}

void SoundEffectSelector::Impl::openMenu(SoundEffectItem* row)
{
    // One menu at a time: a click on another row's name while one is open (a popup takes the click that closes it,
    // so only a programmatic click gets here) replaces it.
    if (popup)
        popup->close();
    auto* const menu = new EffectMenuPopup(row, provider);
    popup = menu;
    menu->setCurrentEffect(row->effectName());
    connect(menu, &EffectMenuPopup::currentEffectChanged, this, [this](QString const& name) { renameRow(name); });
    // An old menu may report before or after popup names the new one. Before, the pointers still
    // match and onMenuHidden() clears popup; after, the old menu is just deleted and the new one
    // stays registered.
    connect(menu, &EffectMenuPopup::hidden, this, [this, menu] {
        if (popup == menu)
            onMenuHidden();
        else
            menu->deleteLater();
    });
    // The offset below needs the final width: a menu 200 wide starts 200 to the left of the row,
    // so its right edge meets the row's left edge.
    menu->adjustSize();
    // Its top-right corner at the row's top-left corner, kept on the screen.
    menu->move(row->mapToGlobal(QPoint(-menu->width(), 0)));
    menu->show();
    ui::helpers::boundWindowToScreen(menu, Qt::Horizontal | Qt::Vertical);
}

// Renames the row the menu is attached to. For a checked row effectListChanged goes first and
// effectActivated second, so the owner can have the new name in its list when it is asked to
// activate it.
void SoundEffectSelector::Impl::renameRow(QString const& name)
{
    SoundEffectItem* const row = popup ? popup->attachedItem() : nullptr;
    // The row may have gone while its menu was open (the owner replaced the list).
    if (!row || std::find(rows.begin(), rows.end(), row) == rows.end())
        return;
    if (row->effectName() == name)
        return;
    row->setEffectName(name);
    emit owner->effectListChanged();
    if (row->isChecked()) {
        // The active effect follows its row to the new name.
        emit owner->effectActivated(name);
        return;
    }
    // An unchecked row that takes the active effect's name joins the checked ones; the effect
    // itself has not changed, so effectActivated is not sent.
    if (!selectedEffect.isEmpty() && name == selectedEffect)
        row->setChecked(true);
}

void SoundEffectSelector::Impl::onMenuHidden()
{
    EffectMenuPopup* const menu = popup.data();
    // Cleared before close(): should that report hidden again, the lambda in openMenu() finds a
    // different pointer and does not come back in here.
    popup = nullptr;
    if (!menu)
        return;
    menu->close();
    menu->deleteLater();
}

SoundEffectSelector::SoundEffectSelector(EffectMenuPopup::EffectsProvider provider, QString const& defaultEffectName,
                                         QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, std::move(provider), defaultEffectName))
{
    d->build();
}

SoundEffectSelector::~SoundEffectSelector() = default;

void SoundEffectSelector::setEffectList(std::list<QString> const& names)
{
    for (SoundEffectItem* const row : d->rows)
        d->removeRowWidget(row);
    d->rows.clear();
    for (QString const& name : names)
        d->appendRow(name);
    // Needed for an empty list, where appendRow() has not run and the expand button and the list
    // would stay visible.
    d->applyVisibility();
}

std::list<QString> SoundEffectSelector::effectList() const
{
    std::list<QString> names;
    for (SoundEffectItem const* const row : d->rows)
        names.push_back(row->effectName());
    return names;
}

void SoundEffectSelector::setSelectedEffect(QString const& name)
{
    bool const carried = std::any_of(d->rows.begin(), d->rows.end(),
                                     [&](SoundEffectItem const* row) { return row->effectName() == name; });
    // The row is added before the new name is stored, so its box gets its final state from
    // checkRows() below. An empty name adds no row and unchecks the boxes.
    if (!name.isEmpty() && !carried) {
        d->appendRow(name);
        emit effectListChanged();
    }
    d->selectedEffect = name;
    d->checkRows();
}

QString SoundEffectSelector::selectedEffect() const
{
    return d->selectedEffect;
}

std::list<SoundEffectItem*> SoundEffectSelector::rows() const
{
    return d->rows;
}

EffectMenuPopup* SoundEffectSelector::openMenu() const
{
    return d->popup.data();
}

void SoundEffectSelector::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::audio

#include "moc_sound_effect_selector.cpp"
