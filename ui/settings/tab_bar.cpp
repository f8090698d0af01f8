/*
 * Builds the settings area as a sliding stack in which the list of entries is itself a page, filed
 * under ViewId::none beside the views given to addTab(). Clicks on an entry, activateTab() and
 * showTabSelector() all end in Impl::switchTo(), which picks the page to slide to. A view's
 * backRequested signal leads back to the list. The stack alone records which page is current; the
 * button map only finds an entry by its ID.
 */
#include "ui/settings/tab_bar.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/list.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/stacked_widget.h"
#include "ui/settings/tab_bar/tab_bar_button.h"
#include "ui/settings/tab_bar/tab_bar_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <map>
#include <stdexcept>

namespace ui::settings {

namespace {

int const settingsSlideMs = 300;

QString settingsTitle()
{
    // Translated anew on every call, which lets changeEvent() fetch the title in the new language.
    return QCoreApplication::translate("Mix", "Settings");
}

} // namespace

// A QObject so that it can be the context of the connections below: they end when it is destroyed,
// which happens before the QWidget base deletes the child widgets they use.
class TabBar::Impl : public QObject
{
public:
    // Members are initialised in declaration order, and the title and the list take the selector
    // as parent, so the selector must stay declared before both.
    explicit Impl(TabBar* owner)
        : owner(owner), stack(new ui::controls::StackedWidget(Qt::Horizontal, owner)),
          selector(new ui::controls::SimpleColoredWidget),
          title(new ui::controls::PlainText(settingsTitle(), selector)), list(new ui::controls::List(selector))
    {
        using namespace ui::common::types;
        stack->setContentsMargins(0, 0, 0, 0);
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(stack);

        selector->setMinimumWidth(180_dpx);
        title->setMinimumHeight(16_dpy);
        title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* const titleBox = new QVBoxLayout;
        titleBox->setContentsMargins(16_dpx, 15_dpy, 16_dpx, 15_dpy);
        titleBox->addWidget(title);
        list->setSelectionMode(ui::controls::SelectionMode::SingleSelection);
        list->setScrollMargin(2_dpx);
        list->setScrollWidth(6_dpx);
        auto* const column = new QVBoxLayout(selector);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addLayout(titleBox);
        column->addWidget(list, 1);
        // Filing the selector under this ID makes it the page that switchTo() falls back to.
        stack->addWidget(int(ViewId::none), selector);

        // The cast gives null for an item that is not a settings entry, and such a click does
        // nothing.
        connect(list, &ui::controls::List::itemClicked, this, [this](int index) {
            if (auto* const button = qobject_cast<Button*>(list->item(index)))
                switchTo(button->viewId());
        });
        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::onThemeChanged);
        // The signal reports later changes only, so the first styling needs a direct call. Without
        // a current theme the widgets keep the look they have.
        onThemeChanged();
    }

    void onThemeChanged()
    {
        using namespace ui::common::types;
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        selector->setColor(theme->backgroundLight());
        QFont font = theme->titleFont();
        font.setPixelSize(12_dpy);
        font.setWeight(57);
        title->setFont(font);
        title->setTextColor(theme->icon().normal(0));
    }

    void switchTo(ViewId id)
    {
        // A page that is not there (its id is a gap, or its tab was left out of this build) would leave the area
        // empty: the selector shows instead.
        int const target = stack->widgetById(int(id)) ? int(id) : int(ViewId::none);
        stack->setCurrentId(target, settingsSlideMs);
    }

    TabBar* const owner;
    ui::controls::StackedWidget* const stack;
    ui::controls::SimpleColoredWidget* const selector;
    ui::controls::PlainText* const title;
    ui::controls::List* const list;
    // Plain pointers to entries that were handed to the list. addTab() is the only place that
    // writes here and nothing removes an entry, so a button must not be deleted on its own.
    std::map<ViewId, Button*> buttons;
};

TabBar::TabBar(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

TabBar::~TabBar() = default;

void TabBar::addTab(QString const& iconName, QString const& text, ViewId id, tab_bar::View* view)
{
    if (!view)
        return;
    // The selector's own ID is refused like a used one. The view belongs to this class from the
    // call on, even when refused, so the caller must not touch it after a refusal.
    if (id == ViewId::none || d->stack->widgetById(int(id))) {
        delete view;
        return;
    }
    view->setParent(d->stack);
    d->stack->addWidget(int(id), view);
    auto* const button = new Button(iconName, text, id);
    button->setObjectName(QStringLiteral("settingsEntry_%1").arg(int(id)));
    d->list->addItem(button);
    d->buttons[id] = button;
    connect(view, &tab_bar::View::backRequested, this, &TabBar::showTabSelector);
}

void TabBar::activateTab(ViewId id)
{
    d->switchTo(id);
}

void TabBar::showTabSelector()
{
    d->switchTo(ViewId::none);
}

ViewId TabBar::currentActiveTab() const
{
    return ViewId(d->stack->currentId());
}

int TabBar::count() const
{
    return d->stack->count();
}

void TabBar::setTabButtonText(ViewId id, QString const& text)
{
    auto const found = d->buttons.find(id);
    if (found != d->buttons.end())
        found->second->setText(text);
}

TabBar::Button* TabBar::tabButton(ViewId id) const
{
    auto const found = d->buttons.find(id);
    return found == d->buttons.end() ? nullptr : found->second;
}

QList<TabBar::Button*> TabBar::tabButtons() const
{
    QList<Button*> rows;
    // Walks the list and not the map, because the map is sorted by ID while the list holds the
    // entries in the order they were added.
    for (int index = 0; index < d->list->count(); ++index)
        if (auto* const button = qobject_cast<Button*>(d->list->item(index)))
            rows.append(button);
    return rows;
}

QWidget* TabBar::selector() const
{
    return d->selector;
}

QWidget* TabBar::pageOf(ViewId id) const
{
    // ViewId::none gives the selector, as it is a page of the stack like the others.
    return d->stack->widgetById(int(id));
}

QString TabBar::title() const
{
    return d->title->text();
}

void TabBar::changeEvent(QEvent* event)
{
    // Only the title is renewed here; the entries' texts came from outside and are replaced
    // through setTabButtonText().
    if (event->type() == QEvent::LanguageChange)
        d->title->setText(settingsTitle());
    QWidget::changeEvent(event);
}

} // namespace ui::settings

#include "moc_tab_bar.cpp"
