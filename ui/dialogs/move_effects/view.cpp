/*
 * Builds the widgets of a two-column page and carries events between them and the presenter.
 * Clicks, list box picks, pins and renames go to the presenter, and what the page then shows comes
 * back through the IView methods, many of which choose their column by a destination flag. The
 * widgets, the two counts and the background colour live in Impl; the outer class forwards to it
 * and paints the background. The widgets have to exist before the layout, theme, texts and
 * connections use them, and the presenter is made after all of these.
 */
#include "ui/dialogs/move_effects/view.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/stroke_line.h"
#include "ui/dialogs/move_effects/i_view.h"
#include "ui/dialogs/move_effects/presenter.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/item_list_delegate.h"
#include "ui/tools/effects/item_list_view.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::dialogs::move_effects {

using tools::effects::ItemListDelegate;
using tools::effects::ItemListView;
using tools::effects::ItemPtr;
using tools::effects::pack::InfoPtr;

namespace {

// One column of the page: its label, pack list box and grid in its scroll area.
struct Column
{
    controls::PlainText* label = nullptr;
    controls::ComboBox* packs = nullptr;
    // Shared with the grid, which is built from it; the column keeps its own reference for the
    // signals and for the selection calls.
    std::shared_ptr<ItemListDelegate> delegate;
    ItemListView* grid = nullptr;
    containers::scrolling::ScrollArea* scroll = nullptr;

    // Finds the pack by comparing it with the InfoPtr stored as each row's data, not by name, so a
    // rename does not lose the row. Null, or a pack that is not in the list, gives -1, which
    // callers either pass on as "no row" or test for.
    int rowOf(InfoPtr const& pack) const
    {
        if (!pack)
            return -1;
        for (int i = 0; i < packs->count(); ++i)
            if (packs->itemData(i).value<InfoPtr>() == pack)
                return i;
        return -1;
    }

    // The grid's size follows its items; the scroll area is told so.
    void relayout() const
    {
        grid->updateGeometry();
        scroll->updateScrollArea();
    }
};

} // namespace

// Being a QObject, it can serve as the receiver of the lambda connections below, so those end with
// it.
class View::Impl : public QObject, public IView
{
public:
    Impl(View* owner, tools::effects::EffectManager* manager) : owner(owner), manager(manager)
    {
        // The order counts: each step uses pointers that createWidgets fills. The presenter comes
        // last because it receives this object as its IView, and the IView methods work on the
        // finished widgets.
        createWidgets();
        createLayout();
        applyTheme();
        updateTexts();
        connectControls();
        presenter = std::make_unique<Presenter>(this, manager);
    }

    ~Impl() override
    {
        // The presenter goes first: it may still speak to the view while it goes.
        presenter.reset();
    }

    // false is the source column and true the destination; the loops over {false, true} below rely
    // on this to set up both sides alike.
    Column& column(bool destination) { return destination ? to : from; }
    Column const& column(bool destination) const { return destination ? to : from; }

    // The widgets start without a parent; createLayout hands those it places to the page or to the
    // bottom bar, which then own them.
    void createWidgets()
    {
        title = new controls::PlainText(nullptr);
        closeButton = new controls::FlatButton(QStringLiteral("header_close"), 0, QString(), nullptr,
                                               controls::FlatButton::Transparent);
        closeButton->setFixedSize(int(30_dpx), int(30_dpy));
        closeButton->setCursor(Qt::PointingHandCursor);
        for (bool const destination : {false, true}) {
            Column& side = column(destination);
            side.label = new controls::PlainText(nullptr);
            side.packs = new controls::ComboBox(true, nullptr);
            side.packs->resize(1, 1);
            side.packs->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            side.delegate = std::make_shared<ItemListDelegate>(manager);
            side.grid = new ItemListView(side.delegate);
            side.grid->setContentsMargins(int(24_dpx), 0, int(24_dpx), int(4_dpy));
            side.scroll = containers::scrolling::ScrollArea::createDefault(nullptr);
            side.scroll->setStretchingWidget(true);
            side.scroll->setScrollPadding(int(8_dpx));
            side.scroll->setScrollThickness(int(6_dpx), int(6_dpx));
            side.scroll->setWidget(side.grid);
        }
        // Set for the source alone, the column whose delegate also receives the selection calls
        // further down.
        from.delegate->setCheckSelected(true);
        from.packs->setObjectName(QStringLiteral("moveEffectsSourcePacks"));
        to.packs->setObjectName(QStringLiteral("moveEffectsDestinationPacks"));

        selectedCount = new controls::PlainText(nullptr);
        moveButton = new controls::FlatButton(QString(), nullptr, controls::FlatButton::Accent);
        moveButton->setMinimumHeight(int(30_dpy));
        moveButton->setCursor(Qt::PointingHandCursor);
        cancelButton = new controls::FlatButton(QString(), nullptr, controls::FlatButton::Second);
        cancelButton->setMinimumHeight(int(30_dpy));
        cancelButton->setCursor(Qt::PointingHandCursor);
        bottomBar = new QWidget(nullptr);
        bottomBar->setObjectName(QStringLiteral("moveEffectsBottomBar"));

        headerLine = new controls::StrokeLine(nullptr);
        headerLine->setAlignment(Qt::AlignBottom);
        topLine = new controls::StrokeLine(nullptr);
        topLine->setAlignment(Qt::AlignTop);
        middleLine = new controls::StrokeLine(nullptr);
        middleLine->setAlignment(Qt::AlignHCenter);
        bottomLine = new controls::StrokeLine(nullptr);
        bottomLine->setAlignment(Qt::AlignBottom);
        // The three horizontal lines share thickness, colour and a size policy that stretches them
        // sideways. The middle line is vertical, so it has the opposite policy and a thickness in
        // horizontal units, and its colour comes from the theme.
        for (controls::StrokeLine* const line : {headerLine, topLine, bottomLine}) {
            line->setThickness(0.4_dpy);
            line->setColor(Qt::black);
            line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        }
        middleLine->setThickness(0.5_dpx);
        middleLine->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    void createLayout()
    {
        // Row 0 holds the header, row 1 the labels and list boxes, row 2 the scroll areas and row
        // 3 the bottom bar.
        auto* const grid = new QGridLayout(owner);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);

        auto* const header = new QHBoxLayout;
        header->setContentsMargins(int(16_dpx), int(8_dpy), int(8_dpx), int(8_dpy));
        header->setSpacing(0);
        header->addWidget(title, 0, Qt::AlignVCenter);
        header->addStretch();
        header->addWidget(closeButton, 0, Qt::AlignVCenter);
        grid->addLayout(header, 0, 0, 1, 2);
        // Shares the header's cell instead of taking a row, so the line lies on the header's lower
        // edge and adds no height.
        grid->addWidget(headerLine, 0, 0, 1, 2, Qt::AlignBottom);

        for (bool const destination : {false, true}) {
            Column& side = column(destination);
            int const at = destination ? 1 : 0;
            auto* const block = new QVBoxLayout;
            // The side margins equal the content margins given to the grids in createWidgets, so
            // list boxes and tiles share one inset; change both together.
            block->setContentsMargins(int(24_dpx), int(16_dpy), int(24_dpx), int(16_dpy));
            block->setSpacing(int(4_dpx));
            block->addWidget(side.label);
            block->addWidget(side.packs);
            grid->addLayout(block, 1, at);
            grid->addWidget(side.scroll, 2, at);
        }
        // These lines overlap the scroll areas in row 2. They are added after them and so are
        // stacked above them; added earlier, they would be covered.
        grid->addWidget(topLine, 2, 0, 1, 2, Qt::AlignTop);
        grid->addWidget(bottomLine, 2, 0, 1, 2, Qt::AlignBottom);
        // Spans rows 1 and 2 and both columns, centred, so with columns of equal width it falls on
        // the border between them.
        grid->addWidget(middleLine, 1, 0, 2, 2, Qt::AlignHCenter);

        auto* const bar = new QHBoxLayout(bottomBar);
        bar->setContentsMargins(int(16_dpx), int(8_dpy), int(8_dpx), int(8_dpy));
        bar->setSpacing(0);
        // A stretch on either side of the Move button keeps it between the count on the left and
        // Cancel on the right.
        bar->addWidget(selectedCount, 0, Qt::AlignLeft | Qt::AlignVCenter);
        bar->addStretch();
        bar->addWidget(moveButton, 0, Qt::AlignCenter);
        bar->addStretch();
        bar->addWidget(cancelButton, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(bottomBar, 3, 0, 1, 2);

        // Spare height goes to the scroll areas alone, and the equal column stretches share the
        // width between the two sides.
        grid->setRowStretch(2, 1);
        grid->setColumnStretch(0, 1);
        grid->setColumnStretch(1, 1);
    }

    // Taken once from the theme the page is built in.
    void applyTheme()
    {
        std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
        // Without a theme the page keeps the white background and the controls' own fonts and
        // colours.
        if (!theme)
            return;
        background = theme->backgroundLight();
        QColor const titleColour = theme->text().color(common::State(0, common::VisualState::hover));
        for (controls::PlainText* const text : {title, from.label, to.label}) {
            text->setFont(theme->titleFont());
            text->setTextColor(titleColour);
        }
        selectedCount->setFont(theme->textFont());
        selectedCount->setTextColor(theme->text().color(common::State(0, common::VisualState::disabled)));
        middleLine->setColor(theme->backgroundMiddle());
    }

    // Writes all texts anew from the stored counts, so either count can change alone. With three
    // effects selected, one of them already in the destination, the bar reads "3 effects selected"
    // and "Move (2)".
    void updateTexts()
    {
        title->setText(QCoreApplication::translate("EffectTab", "Move Effects"));
        from.label->setText(QCoreApplication::translate("EffectTab", "Move From..."));
        to.label->setText(QCoreApplication::translate("EffectTab", "Move To..."));
        selectedCount->setText(QCoreApplication::translate("EffectTab", "%1 effects selected").arg(selected));
        moveButton->setText(QCoreApplication::translate("EffectTab", "Move (%1)").arg(movable));
        cancelButton->setText(QCoreApplication::translate("Mix", "Cancel"));
    }

    void connectControls()
    {
        // The page does not close itself: both buttons just emit closeRequest, and whoever holds
        // the page acts on it.
        connect(closeButton, &controls::BaseButton::clicked, owner, [this] { emit owner->closeRequest(); });
        connect(cancelButton, &controls::BaseButton::clicked, owner, [this] { emit owner->closeRequest(); });
        connect(moveButton, &controls::BaseButton::clicked, this, [this] { presenter->moveSelectedEffects(); });
        for (bool const destination : {false, true}) {
            Column& side = column(destination);
            connect(side.packs, &controls::ComboBox::activated, this,
                    [this, destination](int index, int previous) { onPackActivated(destination, index, previous); });
            // The pack is read from the row when the signal arrives, as rows may have been
            // refilled since connecting. A row without a pack is ignored.
            connect(side.packs, &controls::ComboBox::itemPinChanged, this, [this, destination](int index, bool pin) {
                if (InfoPtr const pack = column(destination).packs->itemData(index).value<InfoPtr>())
                    presenter->changePackPinned(pack, pin);
            });
            // Favourites and renames are accepted from both grids, unlike selection.
            connect(side.delegate.get(), &ItemListDelegate::updateFavouriteRequested, this,
                    [this](ItemPtr const& item, bool state) { presenter->changeFavourite(item, state); });
            connect(side.delegate.get(), &ItemListDelegate::renameEffectRequested, this,
                    [this](ItemPtr const& item, QString const& name) { presenter->changeEffectName(item, name); });
        }
        // Only source tiles select: a click in the destination grid does nothing.
        connect(from.delegate.get(), &ItemListDelegate::activated, this,
                [this](ItemPtr const& item, bool) { presenter->onEffectActivated(item); });
    }

    // The list box shows the chosen pack only once the presenter has taken it.
    void onPackActivated(bool destination, int index, int previous)
    {
        // The box is first put back to its previous row, then the presenter is asked. If row 4 is
        // picked while row 1 was current, the box returns to 1 and the presenter gets the pack of
        // row 4; if it refuses, the box still shows 1. A previous row of -1 passes the test and
        // leaves no row current.
        controls::ComboBox* const packs = column(destination).packs;
        if (previous < packs->count())
            packs->setCurrentIndex(previous);
        if (index < 0 || index >= packs->count())
            return;
        InfoPtr const pack = packs->itemData(index).value<InfoPtr>();
        if (destination)
            presenter->changeMoveToPack(pack);
        else
            presenter->changeMoveFromPack(pack);
    }

    // IView
    void setPacks(std::list<InfoPtr> const& packs, bool destination) override
    {
        // Each row carries its pack as data, which rowOf needs to find it later. Rows go in
        // enabled, so a row that must be disabled needs an updatePack after each refill. The list
        // must hold no null pack, since each one is asked for its name.
        controls::ComboBox* const box = column(destination).packs;
        box->clear();
        for (InfoPtr const& pack : packs)
            box->addItem(pack->name(), QVariant::fromValue(pack), true, pack->isPinned());
    }

    void selectPack(InfoPtr const& pack, bool destination) override
    {
        Column& side = column(destination);
        // A null or unlisted pack gives row -1, which leaves the box with no current row.
        side.packs->setCurrentIndex(side.rowOf(pack));
    }

    // Renews name, enabled state and pin mark by taking the row out and putting it back at the
    // same place.
    void updatePack(InfoPtr const& pack, bool enabled, bool destination) override
    {
        Column& side = column(destination);
        int const row = side.rowOf(pack);
        if (row < 0)
            return;
        // The current row is cleared during the exchange, so that removing a row does not shift
        // it. The saved number stays right because the row count and order end up as before: with
        // row 2 current and row 1 replaced, the old row 2 moves to 1 and back to 2.
        int const current = side.packs->currentIndex();
        side.packs->setCurrentIndex(-1);
        side.packs->removeItem(row);
        side.packs->insertItem(row, pack->name(), QVariant::fromValue(pack), enabled, pack->isPinned());
        side.packs->setCurrentIndex(current);
    }

    void setPackPinned(InfoPtr const& pack, bool pinned, bool destination) override
    {
        Column& side = column(destination);
        // A pack that this column does not list is skipped, so the call can be made for either
        // column.
        if (int const row = side.rowOf(pack); row >= 0)
            side.packs->setPinnedItem(pinned, row);
    }

    void setEffects(std::vector<ItemPtr> const& items, bool destination) override
    {
        Column& side = column(destination);
        side.grid->setItems(items);
        // Needed after every change of the items; otherwise the scroll area would go on working
        // with the old length of the grid.
        side.relayout();
    }

    void insertEffect(ItemPtr const& item, int index, bool destination) override
    {
        Column& side = column(destination);
        std::vector<ItemPtr> const& held = side.grid->items();
        // The grid holds an item once.
        if (!item || std::find(held.begin(), held.end(), item) != held.end())
            return;
        // An index outside the grid is pulled to the nearest end: with three items held, 7 becomes
        // 3 (append) and -1 becomes 0.
        side.grid->insert({item}, std::clamp(index, 0, int(held.size())));
        side.relayout();
    }

    void removeEffect(ItemPtr const& item, bool destination) override
    {
        Column& side = column(destination);
        side.grid->removeOne(item);
        side.relayout();
    }

    void setScrollPosition(int position, bool destination) override
    {
        Column& side = column(destination);
        // The position is measured on the grid's present length.
        side.scroll->updateScrollArea();
        side.scroll->moveViewedPos(position);
    }

    int scrollPosition(bool destination) const override { return column(destination).scroll->viewedPos(); }

    // Selection exists in the source column alone, so these three calls take no destination flag.
    void addSelectedEffect(ItemPtr const& item) override { from.delegate->addSelectedEffect(item); }
    void removeSelectedEffect(ItemPtr const& item) override { from.delegate->removeSelectedEffect(item); }
    void setSelectedEffects(std::set<ItemPtr> const& items) override { from.delegate->setSelectedEffects(items); }

    void setMoveBarVisible(bool visible) override
    {
        bottomBar->setVisible(visible);
        // The line marks the upper edge of the bar but lies in the scroll areas' row, so it does
        // not vanish with the bar and has to be hidden along with it.
        bottomLine->setVisible(visible);
    }

    void setMovableCount(int count) override
    {
        movable = count;
        updateTexts();
    }

    void setSelectedCount(int count) override
    {
        selected = count;
        updateTexts();
    }

    void requestClose() override { emit owner->closeRequest(); }

    // Not owned: the page owns this object through its d pointer.
    View* const owner;
    tools::effects::EffectManager* const manager;
    controls::PlainText* title = nullptr;
    controls::FlatButton* closeButton = nullptr;
    Column from;
    Column to;
    controls::PlainText* selectedCount = nullptr;
    controls::FlatButton* moveButton = nullptr;
    controls::FlatButton* cancelButton = nullptr;
    QWidget* bottomBar = nullptr;
    controls::StrokeLine* headerLine = nullptr;
    controls::StrokeLine* topLine = nullptr;
    controls::StrokeLine* middleLine = nullptr;
    controls::StrokeLine* bottomLine = nullptr;
    // Stays white unless applyTheme finds a theme; paintEvent reads it.
    QColor background = Qt::white;
    // Both counts are kept because updateTexts rebuilds the two texts together whichever of them
    // changed.
    int movable = 0;
    int selected = 0;
    std::unique_ptr<Presenter> presenter;
};

// Impl is built while d is still empty, so nothing that runs during its construction may call the
// accessors below, which all go through d.
View::View(tools::effects::EffectManager* manager) : QWidget(nullptr), d(std::make_unique<Impl>(this, manager)) {}

// Defined here, where Impl is complete, as the unique_ptr needs that to delete it. d goes before
// the QWidget base deletes the child widgets, so they are still there while the presenter shuts
// down.
View::~View() = default;

void View::selectAllEffectAsSource()
{
    d->presenter->changeMoveFromToAllEffects();
}

void View::selectDestinationEffectPack(int packId)
{
    d->presenter->changeMoveToByID(packId);
}

// Borrowed, like the pointers from the accessors below: valid no longer than the page.
Presenter* View::presenter() const
{
    return d->presenter.get();
}

controls::ComboBox* View::packList(bool destination) const
{
    return d->column(destination).packs;
}

ItemListView* View::grid(bool destination) const
{
    return d->column(destination).grid;
}

ItemListDelegate* View::delegate(bool destination) const
{
    return d->column(destination).delegate.get();
}

containers::scrolling::ScrollArea* View::scrollArea(bool destination) const
{
    return d->column(destination).scroll;
}

controls::PlainText* View::selectedCountText() const
{
    return d->selectedCount;
}

controls::FlatButton* View::moveButton() const
{
    return d->moveButton;
}

controls::FlatButton* View::cancelButton() const
{
    return d->cancelButton;
}

controls::FlatButton* View::closeButton() const
{
    return d->closeButton;
}

QWidget* View::bottomBar() const
{
    return d->bottomBar;
}

void View::paintEvent(QPaintEvent* event)
{
    // Fills just the exposed part; the child widgets then paint themselves over it.
    QPainter painter(this);
    painter.fillRect(event->rect(), d->background);
}

} // namespace ui::dialogs::move_effects

#include "moc_view.cpp"
