/*
 * Puts the top bar, the pack list and the tile grid together into the effects browser and ties
 * them to the two presenters that drive them. Input goes from a widget or the tile delegate
 * through Impl to a presenter; the browser's presenter answers through the IEffectsView overrides,
 * which pass the call straight to a widget. The pack list and the grid share one scrolled page,
 * and a second page with a message takes its place on request. The widgets must exist before the
 * presenters are made and must outlive them.
 */
#include "ui/tools/effects/effects_view.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/language_change_watch.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/effects_presenter.h"
#include "ui/tools/effects/effects_top_bar.h"
#include "ui/tools/effects/i_effects_view.h"
#include "ui/tools/effects/item_list_delegate.h"
#include "ui/tools/effects/item_list_view.h"
#include "ui/tools/effects/pack_item_widget.h"
#include "ui/tools/effects/pack_list_presenter.h"
#include "ui/tools/effects/pack_list_view.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace ui::tools::effects {

namespace {

using ui::common::State;
using ui::common::VisualState;

} // namespace

// It is a QObject so that it can be the context of the connections: when it is destroyed they are
// cut, and queued calls still waiting for it are dropped. It has no Qt parent; the unique_ptr in
// EffectsView is its one owner.
class EffectsView::Impl : public QObject, public IEffectsView
{
public:
    Impl(EffectsView* owner, EffectManager* manager) : owner(owner), manager(manager)
    {
        // Both steps come before the presenters, which are given the pack list and this view and
        // may call them from their constructors.
        createWidgets();
        createLayout();
        packPresenter = std::make_unique<pack::ListPresenter>(packList, manager);
        // The lambda reads the presenter member when it runs. The member is still null here, so no
        // open request may come before it is set below.
        connect(packPresenter.get(), &pack::ListPresenter::openRequest, this,
                [this](pack::InfoPtr const& info) { presenter->changeOpenedPack(info); });
        connect(packPresenter.get(), &pack::ListPresenter::moveEffectsRequest, this, [this](int packId) {
            // Written with this-> because the constructor's parameter has the same name and is not
            // captured. Without a manager the request is dropped.
            if (this->manager)
                this->manager->showMoveEffectsDialog(packId);
        });
        // Made after the pack list's presenter, so that the browser's filtered list is the one that stays after
        // each change of the catalogue's packs.
        presenter = std::make_unique<EffectsPresenter>(this, manager);
        // Has to follow the making of the presenter, because it takes the raw pointer from the
        // member.
        connectTopBar();
        language = std::make_unique<LanguageChangeWatch>([this] { retranslate(); });
        // The presenter may already have set a search text while it was being built; this call
        // keeps it and only puts the message together again.
        retranslate();
        if (ui::common::theme::ThemeManager* const themes = ui::common::themeManager())
            connect(themes, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
    }

    ~Impl() override
    {
        // The presenter and the pack list's go before the widgets they drive.
        presenter.reset();
        packPresenter.reset();
    }

    // Makes the widgets without parents; createLayout adopts them afterwards. The lambdas
    // connected here use the presenter member, which is set later, so the delegate must not signal
    // anything before the constructor is done.
    void createWidgets()
    {
        topBar = new EffectsTopBar(nullptr);
        scroll = containers::scrolling::ScrollArea::createDefault(nullptr);
        scroll->setStretchingWidget(true);
        content = new QWidget(nullptr);
        scroll->setWidget(content);

        packList = new pack::ListView;

        // Shared between this object and the grid that is built with it below. It is not a widget,
        // so the parent tree does not keep it alive.
        delegate = std::make_shared<ItemListDelegate>(manager);
        delegate->setEffectsRemovable(true);
        delegate->setNotifyMarkerEnabled(true);
        connect(delegate.get(), &ItemListDelegate::activated, this,
                [this](ItemPtr const& item, bool control) { presenter->onItemActivated(item, control); });
        connect(delegate.get(), &ItemListDelegate::removeRequested, this,
                [this](ItemPtr const& item) { presenter->removeItem(item); });
        connect(delegate.get(), &ItemListDelegate::updateFavouriteRequested, this,
                [this](ItemPtr const& item, bool state) { presenter->changeEffectFavourite(item, state); });
        connect(delegate.get(), &ItemListDelegate::renameEffectRequested, this,
                [this](ItemPtr const& item, QString const& name) { presenter->changeEffectName(item, name); });
        grid = new ItemListView(delegate);
        grid->setContentsMargins(int(16_dpx), 0, int(16_dpx), int(16_dpy));
        // Queued, because setting items can move the viewed area while the presenter is in the
        // middle of a call, or is still being built and the member is null. The notice then
        // arrives after that call has returned.
        connect(grid, &ItemListView::viewedRectChanged, this, &Impl::onViewedRectChanged, Qt::QueuedConnection);

        notFoundIcon = new controls::SvgIconWidget(QStringLiteral("tools/effects/not_found_gap"), nullptr);
        notFoundText = new controls::PlainText(nullptr);
        notFoundText->setObjectName(QStringLiteral("effectsNotFoundText"));
        notFoundText->setAlignment(Qt::AlignCenter);
        notFoundText->setWordWrap(true);
        notFoundPage = new QWidget(nullptr);
        notFoundPage->setObjectName(QStringLiteral("effectsNotFoundPage"));
    }

    void createLayout()
    {
        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(topBar);
        pages = new QStackedLayout;
        pages->setContentsMargins(0, 0, 0, 0);
        // The first page added to a stacked layout becomes the current one, so the browser starts
        // on the lists and not on the message.
        pages->addWidget(scroll);
        pages->addWidget(notFoundPage);
        column->addLayout(pages, 1);

        auto* const lists = new QVBoxLayout(content);
        lists->setContentsMargins(0, 0, 0, 0);
        lists->setSpacing(0);
        // Packs above tiles in the same scrolled content, so they move together. The grid has the
        // stretch and takes the height that the pack list leaves.
        lists->addWidget(packList);
        lists->addWidget(grid, 1);

        auto* const gap = new QVBoxLayout(notFoundPage);
        gap->setContentsMargins(int(16_dpx), int(16_dpy), int(16_dpx), int(16_dpy));
        gap->setSpacing(int(24_dpy));
        // Equal stretches above and below keep the icon and the text in the middle of the page.
        gap->addStretch(1);
        gap->addWidget(notFoundIcon, 0, Qt::AlignHCenter);
        gap->addWidget(notFoundText, 0, Qt::AlignHCenter);
        gap->addStretch(1);
    }

    // Sends the bar's signals to the presenter through the event loop. Since the bar queues most
    // clicks itself, such a click takes two turns to arrive; a click on the back button takes one.
    // The presenter can therefore hide or change the button that was clicked, as its handler has
    // long returned.
    void connectTopBar()
    {
        // The lambdas keep this raw pointer. That holds because the presenter is not replaced
        // after construction and the queued calls end with Impl.
        EffectsPresenter* const p = presenter.get();
        auto const queued = Qt::QueuedConnection;
        connect(
            topBar, &EffectsTopBar::backClicked, this, [p] { p->closeOpenedPack(); }, queued);
        connect(
            topBar, &EffectsTopBar::favouriteClicked, this, [p] { p->toggleFavouriteFilter(); }, queued);
        connect(
            topBar, &EffectsTopBar::moveEffectsClicked, this, [p] { p->moveEffects(); }, queued);
        connect(
            topBar, &EffectsTopBar::addClicked, this, [p] { p->onAddButtonClicked(); }, queued);
        connect(
            topBar, &EffectsTopBar::uploadFromAssetStore, this, [p] { p->uploadFromAssetStore(); }, queued);
        connect(
            topBar, &EffectsTopBar::uploadFromComputer, this, [p] { p->uploadFromComputer(); }, queued);
        connect(
            topBar, &EffectsTopBar::createNewFolder, this, [p] { p->createNewFolder(); }, queued);
        connect(
            topBar, &EffectsTopBar::beginSearchRequest, this, [p] { p->beginSearch(); }, queued);
        connect(
            topBar, &EffectsTopBar::endSearchRequest, this, [p] { p->endSearch(); }, queued);
        connect(
            topBar, &EffectsTopBar::searchTextChanged, this, [p](QString const& text) { p->changeSearchText(text); },
            queued);
    }

    // The range is asked for when the queued call runs, so after several quick changes each call
    // reports the current range, not the one that caused it.
    void onViewedRectChanged()
    {
        std::pair<int, int> const range = grid->fullyVisibleRange();
        presenter->onFullyViewedRangeChanged(range.first, range.second);
    }

    void retranslate()
    {
        // Rebuilt from the stored search text, so a language change keeps it: "blur" gives: No
        // results found for "blur". The one arg() call does not look into the text it inserts, so
        // a search for "%1" is shown as typed.
        notFoundText->setText(QCoreApplication::translate("EffectTab", "No results found for \"%1\"").arg(searchText));
    }

    void updateTheme()
    {
        // Without a theme the message keeps its look, but the repaint below is still asked for, as
        // paintEvent takes the background from the theme.
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
            notFoundText->setFont(theme->titleFont());
            notFoundText->setTextColor(theme->icon().color(State(0, VisualState::disabled)));
        }
        owner->update();
    }

    // The browser's side for its presenter.
    void setTitle(QString const& title) override { topBar->setTitle(title); }
    void setBackVisible(bool visible) override { topBar->setBackVisible(visible); }
    void setMoveEffectsButtonVisible(bool visible) override { topBar->setMoveEffectsButtonVisible(visible); }
    void setFavouriteVisible(bool visible) override { topBar->setFavouriteVisible(visible); }
    void setFavouriteActive(bool active) override { topBar->setFavouriteActive(active); }
    // Returns when the menu closes. Other events can be handled in the meantime, so the presenter
    // may be called again before this call is back; the entry chosen arrives later as a signal of
    // its own.
    void showAddMenu(bool withCreateFolder) override { topBar->showAddMenu(withCreateFolder); }
    void setHelpButtonVisible(bool visible) override { topBar->setHelpButtonVisible(visible); }
    void setSearchPlaceholder(QString const& text) override { topBar->setSearchPlaceholder(text); }
    void beginSearch() override { topBar->beginSearch(); }
    void endSearch() override { topBar->endSearch(); }
    void setNotFoundGapVisible(bool visible) override
    {
        // Switches the page and nothing else. Whether the pack list and the grid are visible
        // within the scrolled page is kept and applies again when that page returns.
        pages->setCurrentWidget(visible ? notFoundPage : static_cast<QWidget*>(scroll));
    }
    void setSearchText(QString const& text) override
    {
        // Stored even while the message page is not shown, so the text is ready when the page is
        // switched.
        searchText = text;
        retranslate();
    }
    void setPacksVisible(bool visible) override { packList->setVisible(visible); }
    void setInfoList(std::list<pack::InfoPtr> const& infos) override { packList->setInfoList(infos); }
    void setEffectsVisible(bool visible) override { grid->setVisible(visible); }
    void setItems(std::vector<ItemPtr> const& items) override { grid->setItems(items); }
    // Goes to the delegate and not to the grid, so the marks are set apart from the list of items.
    void setSelectedEffects(std::set<ItemPtr> const& items) override { delegate->setSelectedEffects(items); }

    EffectsView* const owner;
    // May be null; uses in this class have to check it first.
    EffectManager* const manager;
    EffectsTopBar* topBar = nullptr;
    QWidget* content = nullptr;
    containers::scrolling::ScrollArea* scroll = nullptr;
    pack::ListView* packList = nullptr;
    std::shared_ptr<ItemListDelegate> delegate;
    ItemListView* grid = nullptr;
    controls::SvgIconWidget* notFoundIcon = nullptr;
    controls::PlainText* notFoundText = nullptr;
    QWidget* notFoundPage = nullptr;
    QString searchText;
    QStackedLayout* pages = nullptr;
    // Declared after searchText, which its callback reads, and so destroyed before it.
    std::unique_ptr<LanguageChangeWatch> language;
    std::unique_ptr<pack::ListPresenter> packPresenter;
    std::unique_ptr<EffectsPresenter> presenter;
};

// While Impl is being built, d is still null, so nothing called from there may use the accessors
// below, which go through d.
EffectsView::EffectsView(EffectManager* manager) : d(std::make_unique<Impl>(this, manager)) {}

// Defined here, where Impl is a complete type. Impl goes first, and the QWidget base deletes the
// child widgets after it.
EffectsView::~EffectsView() = default;

EffectsPresenter* EffectsView::presenter() const
{
    return d->presenter.get();
}

EffectsTopBar* EffectsView::topBar() const
{
    return d->topBar;
}

pack::ListView* EffectsView::packList() const
{
    return d->packList;
}

ItemListView* EffectsView::grid() const
{
    return d->grid;
}

ItemListDelegate* EffectsView::delegate() const
{
    return d->delegate.get();
}

bool EffectsView::isNotFoundPageShown() const
{
    return d->pages->currentWidget() == d->notFoundPage;
}

// Gives the message whether or not its page is shown; isNotFoundPageShown tells which page is
// current.
QString EffectsView::notFoundText() const
{
    return d->notFoundText->text();
}

QWidget* EffectsView::scrollArea() const
{
    return d->scroll;
}

void EffectsView::paintEvent(QPaintEvent* event)
{
    // Fills just the area to be redrawn, beneath the child widgets, which Qt paints afterwards.
    // With no theme nothing is filled.
    QPainter painter(this);
    if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme())
        painter.fillRect(event->rect(), theme->backgroundLight());
}

} // namespace ui::tools::effects

#include "moc_effects_view.cpp"
