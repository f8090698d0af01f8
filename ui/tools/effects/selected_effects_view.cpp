/*
 * Builds the pane's header and scrolled list and joins them to a presenter in both directions.
 * Clicks on the menu button and on the menu's entries go through one-line slots to the presenter,
 * which acts on the widgets through the ISelectedEffectsView overrides. Construction has a fixed
 * order: the presenter object, then the widgets, then presenter->init(), because the overrides use
 * widget pointers that are null until the constructor has set them. Theme and language changes are
 * handled here without the presenter.
 */
#include "ui/tools/effects/selected_effects_view.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/tools/effects/effect_thumbnail_size.h"
#include "ui/tools/effects/i_selected_effects_view.h"
#include "ui/tools/effects/selected_effects_list_view.h"
#include "ui/tools/effects/selected_effects_presenter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <memory>

namespace ui::tools::effects {

namespace {

using ui::common::State;
using ui::common::VisualState;

} // namespace

// Being a QObject makes it the receiver of the connections, which therefore end with it. It has no
// Q_OBJECT macro, so its slots can be connected by member function pointer but not by name.
class SelectedEffectsView::Impl : public QObject, public ISelectedEffectsView
{
public:
    // The presenter receives this object while the widget pointers are still null: its constructor
    // may keep the pointer but must not call the view.
    Impl(SelectedEffectsView* owner, EffectManager* manager)
        : owner(owner), manager(manager), presenter(new SelectedEffectsPresenter(this, manager))
    {
        title = new controls::PlainText(nullptr);
        title->setObjectName(QStringLiteral("selectedEffectsTitle"));
        count = new controls::PlainText(nullptr);
        count->setObjectName(QStringLiteral("selectedEffectsCount"));
        list = new SelectedEffectsListView(presenter.get());
        menuButton = new controls::FlatButton(QStringLiteral("tools/effects/menu_button"), 0, QString(), nullptr,
                                              controls::FlatButton::Transparent);
        menuButton->setObjectName(QStringLiteral("selectedEffectsMenuButton"));
        // A hidden button keeps its place in the layout, so the header does not change its height
        // when setMenuButtonVisible(false) hides it.
        QSizePolicy policy = menuButton->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        menuButton->setSizePolicy(policy);
        // Queued, so the presenter is called from the event loop and not from inside the button's
        // own click handling.
        connect(menuButton, &controls::BaseButton::clicked, this, &Impl::onMenuButtonClicked, Qt::QueuedConnection);
        scroll = containers::scrolling::ScrollArea::createDefault(nullptr);
        scroll->setWidget(list);
        scroll->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

        // The layout belongs to owner, so the widgets added to it, directly or through the header,
        // become children of the pane. That gives the parentless widgets above their owner; Impl
        // deletes none of them.
        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        auto* const header = new QHBoxLayout;
        header->setContentsMargins(int(16_dpx), int(8_dpy), int(8_dpx), int(8_dpy));
        header->setSpacing(0);
        header->addWidget(title, 0, Qt::AlignVCenter);
        header->addSpacing(int(4_dpx));
        header->addWidget(count, 0, Qt::AlignVCenter);
        header->addStretch(1);
        menuButton->setFixedSize(int(30_dpx), int(30_dpy));
        header->addWidget(menuButton);
        column->addLayout(header, 0);
        // Stretch 1 against the header's 0 gives the list the height that the header does not
        // need.
        column->addWidget(scroll, 1);

        retranslateUI();
        if (ui::common::theme::ThemeManager* const themes = ui::common::themeManager())
            connect(themes, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        presenter->init();
    }

    void retranslateUI() { title->setText(QCoreApplication::translate("EffectTab", "Selected Effects")); }

    // Runs once during construction and again after each theme change. Without a current theme the
    // fonts and colours stay as they are; the repaint is requested either way, because
    // paintEvent() takes the background from the theme.
    void updateTheme()
    {
        if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
            title->setFont(theme->titleFont());
            count->setFont(theme->titleFont());
            title->setTextColor(theme->text().color(State(0, VisualState::hover)));
            count->setTextColor(theme->text().color(State(0, VisualState::disabled)));
        }
        owner->update();
    }

    // Zero clears the text instead of showing "(0)"; 3 gives "(3)".
    void setInstanceCount(int value) override
    {
        count->setText(value != 0 ? QStringLiteral("(%1)").arg(value) : QString());
    }

    void setMenuButtonVisible(bool visible) override { menuButton->setVisible(visible); }

    void setDragAndDropEnabled(bool enabled) override { list->setDragAndDropEnabled(enabled); }

    // The menu is built anew for each call and destroyed on return, so its texts, the check mark
    // and the state of the save entry are current each time and retranslateUI() need not touch
    // them.
    void showMenu(bool sortByZOrder) override
    {
        auto const menu = std::make_unique<controls::menu::Menu>();
        QAction* const save = menu->addAction(QCoreApplication::translate("SelectedEffects", "Save as Preset..."));
        save->setEnabled(presenter->canSaveEffectAsPreset());
        // The entries' connections are queued with Impl as receiver, so a chosen action is carried
        // out from the event loop, not inside the triggered signal of a menu that is about to be
        // destroyed.
        connect(save, &QAction::triggered, this, &Impl::onSaveAsPresetClicked, Qt::QueuedConnection);
        menu->addSeparator();
        QAction* const byName = menu->addAction(QCoreApplication::translate("EffectTab", "Sort by Name"));
        connect(byName, &QAction::triggered, this, &Impl::onSortByNameClicked, Qt::QueuedConnection);
        QAction* const byZOrder = menu->addAction(QCoreApplication::translate("EffectTab", "Sort by Z-Order"));
        connect(byZOrder, &QAction::triggered, this, &Impl::onSortByZOrderClicked, Qt::QueuedConnection);
        // Just the entry of the order in force is made checkable and ticked; the other stays a
        // plain entry.
        QAction* const current = sortByZOrder ? byZOrder : byName;
        current->setCheckable(true);
        current->setChecked(true);
        menu->addSeparator();
        QAction* const showHide =
            menu->addAction(QCoreApplication::translate("SelectedEffects", "Show/Hide all effects"));
        connect(showHide, &QAction::triggered, this, &Impl::onShowHideAllEffectClicked, Qt::QueuedConnection);
        QAction* const removeAll =
            menu->addAction(QCoreApplication::translate("SelectedEffects", "Remove all effects from list"));
        connect(removeAll, &QAction::triggered, this, &Impl::onRemoveAllEffectsFromListClicked, Qt::QueuedConnection);
        // Right-aligned with the pane, its top at the pane's top.
        int const width = menu->qMenu()->sizeHint().width();
        // A pane 300 wide and a menu 180 wide give x = 120. A menu wider than the pane gives a
        // negative x and reaches out over the pane's left edge.
        menu->exec(owner->mapToGlobal(QPoint(owner->width() - width, 0)));
    }

    void changeViewedInstances(std::vector<InstanceItemPtr> const& items) override
    {
        list->changeViewedInstances(items);
    }

    bool changeInstanceThumbnail(InstanceItemPtr const& item, QPixmap const& thumbnail) override
    {
        return list->changeInstanceThumbnail(item, thumbnail);
    }

    QSize thumbnailSize(InstanceItemPtr const&) override { return selectedEffectThumbnailSize(); }

    void onMenuButtonClicked() { presenter->menuRequested(); }
    void onSaveAsPresetClicked() { presenter->saveAsPreset(); }
    void onSortByNameClicked() { presenter->setSortByZOrder(false); }
    void onSortByZOrderClicked() { presenter->setSortByZOrder(true); }
    void onShowHideAllEffectClicked() { presenter->showHideAllInstances(); }
    void onRemoveAllEffectsFromListClicked() { presenter->removeAllInstances(); }

    SelectedEffectsView* const owner;
    EffectManager* const manager;
    controls::PlainText* title = nullptr;
    controls::PlainText* count = nullptr;
    controls::FlatButton* menuButton = nullptr;
    containers::scrolling::ScrollArea* scroll = nullptr;
    SelectedEffectsListView* list = nullptr;
    // Goes first, before the rows that call it.
    std::unique_ptr<SelectedEffectsPresenter> presenter;
};

// d stays null until Impl's constructor has returned, and that constructor already works on this
// widget. changeEvent() therefore tests d, while presenter() and list() need the finished pane.
SelectedEffectsView::SelectedEffectsView(EffectManager* manager) : d(nullptr)
{
    d = new Impl(this, manager);
}

// Impl and its presenter go while the child widgets still exist; those are deleted afterwards by
// QWidget's destructor.
SelectedEffectsView::~SelectedEffectsView()
{
    delete d;
}

SelectedEffectsPresenter* SelectedEffectsView::presenter() const
{
    return d->presenter.get();
}

SelectedEffectsListView* SelectedEffectsView::list() const
{
    return d->list;
}

void SelectedEffectsView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The test of d covers a language change that arrives while Impl is still being built; its
    // constructor sets the title's text itself.
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslateUI();
}

void SelectedEffectsView::paintEvent(QPaintEvent* event)
{
    // Fills just the exposed part, and paints nothing when there is no theme.
    QPainter painter(this);
    if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme())
        painter.fillRect(event->rect(), theme->backgroundLight());
}

} // namespace ui::tools::effects

#include "moc_selected_effects_view.cpp"
