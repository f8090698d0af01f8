#include "ui/controls/tabs/tab_bar.h"

#include "ui/application.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/tabs/preferred_size.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/helpers/animation/number.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace ui::controls::tabs {

namespace {

int const underlineSlideMs = 120;
// How much of the underline a disabled bar keeps, so that it fades with the tabs' icons.
double const disabledUnderlineOpacity = 0.4;

// The selected tab is marked in the theme's accent, as every other selection of the program is.
QColor underlineColor()
{
    Application const* const application = app();
    std::shared_ptr<common::theme::Theme> const theme =
        application && application->themeManager() ? application->themeManager()->currentTheme() : nullptr;
    return theme ? theme->accent().normal(0) : QColor(QStringLiteral("#4094F7"));
}

QSize leastSize(QWidget const* widget)
{
    QSize const minimumHint = widget->minimumSizeHint();
    QSize const minimum = widget->minimumSize();
    return QSize(std::max(std::max(minimumHint.width(), 0), minimum.width()),
                 std::max(std::max(minimumHint.height(), 0), minimum.height()));
}

} // namespace

class TabBar::Impl : public QObject
{
public:
    enum class Kind
    {
        Tab,
        Push,
    };

    struct Entry
    {
        TabButton* button;
        Kind kind;
        TabAlign align;
        int id;
    };

    Impl(TabBar* bar, Qt::Orientation orientation)
        : bar(bar), orientation(orientation),
          underlineSpace(orientation == Qt::Horizontal ? static_cast<int>(common::types::DPIX(2)) : 0)
    {
        connect(&indicator, &helpers::animation::Number::valueChanged, this, &Impl::animationValueChanged);
        if (Application const* application = app()) {
            if (common::theme::ThemeManager* themes = application->themeManager())
                connect(themes, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                        Qt::QueuedConnection);
        }
        updateTheme();
    }

    bool horizontal() const { return orientation == Qt::Horizontal; }

    void animationValueChanged() { bar->update(); }

    void updateTheme()
    {
        Application const* application = app();
        if (!application || !application->themeManager())
            return;
        if (std::shared_ptr<common::theme::Theme> const theme = application->themeManager()->currentTheme())
            backgroundColor = theme->backgroundMiddle();
    }

    Entry const* entryById(int id) const
    {
        auto const it = std::find_if(entries.begin(), entries.end(), [id](Entry const& e) { return e.id == id; });
        return it == entries.end() ? nullptr : &*it;
    }

    Entry const* entryByButton(QObject const* button) const
    {
        auto const it =
            std::find_if(entries.begin(), entries.end(), [button](Entry const& e) { return e.button == button; });
        return it == entries.end() ? nullptr : &*it;
    }

    Entry const* selectedEntry() const
    {
        auto const it = std::find_if(entries.begin(), entries.end(),
                                     [](Entry const& e) { return e.kind == Kind::Tab && e.button->isSelected(); });
        return it == entries.end() ? nullptr : &*it;
    }

    int add(TabButton* button, Kind kind, TabAlign align)
    {
        if (!button)
            return -1;
        int const id = entries.size();
        button->setParent(bar);
        connect(button, &BaseButton::clicked, this, [this, button] { itemClicked(button); });
        entries.push_back(Entry{button, kind, align, id});
        if (geometryManagement)
            layout();
        bar->update();
        return id;
    }

    void itemClicked(TabButton const* sender)
    {
        Entry const* const entry = entryByButton(sender);
        if (!entry)
            return;
        int const id = entry->id;
        if (entry->kind == Kind::Push) {
            bar->pushTabClickedEvent(id);
            emit bar->pushTabClicked(id);
        } else if (entry->button->isSelected()) {
            bar->selectedTabClickedEvent(id);
            emit bar->selectedTabClicked(id);
        } else {
            select(*entry, false);
        }
        bar->update();
    }

    void select(Entry const& entry, bool silent)
    {
        if (entry.kind == Kind::Push || entry.button->isSelected())
            return;
        // Copies: the hooks below may add buttons, which moves the entries.
        TabButton* const button = entry.button;
        int const id = entry.id;
        Entry const* const current = selectedEntry();
        int const old = current ? current->id : -1;
        for (Entry const& e : entries)
            if (e.kind == Kind::Tab)
                e.button->deselect();
        button->select();
        previousTab = old;
        indicator.setValue(0.0);
        indicator.transToValue(1.0, underlineSlideMs);
        bar->tabChangedEvent(old, id);
        if (!silent)
            emit bar->changedTab(old, id);
    }

    void clearSelection(bool silent)
    {
        Entry const* const current = selectedEntry();
        if (!current)
            return;
        int const old = current->id;
        for (Entry const& e : entries)
            if (e.kind == Kind::Tab)
                e.button->deselect();
        previousTab = old;
        bar->tabChangedEvent(old, -1);
        if (!silent)
            emit bar->changedTab(old, -1);
        bar->update();
    }

    // The length of a size along the bar and across it.
    int along(QSize const& size) const { return horizontal() ? size.width() : size.height(); }
    int across(QSize const& size) const { return horizontal() ? size.height() : size.width(); }

    QRect placed(int position, QSize const& size) const
    {
        return horizontal() ? QRect(QPoint(position, 0), size) : QRect(QPoint(0, position), size);
    }

    QRect geometryFor(TabButton const* button) const
    {
        auto const it =
            std::find_if(entries.begin(), entries.end(), [button](Entry const& e) { return e.button == button; });
        if (it == entries.end())
            return QRect();
        QSize const size = preferredSize(button);
        if (it->align == TabAlign::TopLeft) {
            int position = 0;
            for (auto before = entries.begin(); before != it; ++before)
                if (before->align == TabAlign::TopLeft)
                    position += along(preferredSize(before->button));
            return placed(position, size);
        }
        int position = along(bar->size());
        for (auto after = it; after != entries.end(); ++after)
            if (after->align == TabAlign::BottomRight)
                position -= along(preferredSize(after->button));
        return placed(position, size);
    }

    void layout()
    {
        int position = 0;
        for (Entry const& e : entries) {
            if (e.align != TabAlign::TopLeft)
                continue;
            QSize const size = preferredSize(e.button);
            e.button->setGeometry(placed(position, size));
            position += along(size);
        }
        position = along(bar->size());
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            if (it->align != TabAlign::BottomRight)
                continue;
            QSize const size = preferredSize(it->button);
            position -= along(size);
            it->button->setGeometry(placed(position, size));
        }
    }

    // Sums along the bar and the largest across it, over the buttons that are not hidden.
    QSize hintOver(QSize (*sizeOf)(QWidget const*)) const
    {
        int sum = 0;
        int largest = 0;
        for (Entry const& e : entries) {
            if (e.button->isHidden())
                continue;
            QSize const size = sizeOf(e.button);
            sum += along(size);
            largest = std::max(largest, across(size));
        }
        return horizontal() ? QSize(sum, largest + underlineSpace) : QSize(largest, sum);
    }

    QRect underlineRect(Entry const& selected) const
    {
        QRect const to = selected.button->geometry();
        int left = to.x();
        int width = to.width();
        if (indicator.isAnimationRunning()) {
            Entry const* fromEntry = previousTab >= 0 ? entryById(previousTab) : nullptr;
            if (!fromEntry && !entries.empty())
                fromEntry = &entries.front();
            QRect const from = fromEntry->button->geometry();
            double const v = indicator.currentValue();
            left = static_cast<int>(from.x() + (to.x() - from.x()) * v);
            width = static_cast<int>(from.width() + (to.width() - from.width()) * v);
        }
        return QRect(left, bar->height() - underlineSpace, width, underlineSpace);
    }

    TabBar* bar;
    Qt::Orientation const orientation;
    int const underlineSpace;
    double underlineOpacity = 1.0;
    std::vector<Entry> entries;
    QColor backgroundColor;
    helpers::animation::Number indicator{0.0};
    int previousTab = -1;
    bool geometryManagement = true;
};

TabBar::TabBar(Qt::Orientation orientation) : QWidget(nullptr), d(std::make_unique<Impl>(this, orientation)) {}

TabBar::~TabBar() = default;

int TabBar::addTab(TabButton* button, TabAlign align)
{
    return d->add(button, Impl::Kind::Tab, align);
}

int TabBar::addPush(TabButton* button, TabAlign align)
{
    return d->add(button, Impl::Kind::Push, align);
}

void TabBar::selectTab(int id, bool silent)
{
    if (id < 0) {
        d->clearSelection(silent);
        return;
    }
    if (Impl::Entry const* const entry = d->entryById(id))
        d->select(*entry, silent);
}

void TabBar::selectFirstTab()
{
    auto const it = std::find_if(d->entries.begin(), d->entries.end(),
                                 [](Impl::Entry const& e) { return e.kind == Impl::Kind::Tab; });
    if (it != d->entries.end())
        d->select(*it, false);
}

int TabBar::selectedTab() const
{
    Impl::Entry const* const entry = d->selectedEntry();
    return entry ? entry->id : -1;
}

void TabBar::selectPrevioslyTab()
{
    if (d->previousTab >= 0)
        selectTab(d->previousTab, false);
}

void TabBar::setTabCheck(int id, bool checked)
{
    if (Impl::Entry const* const entry = d->entryById(id))
        entry->button->setChecked(checked);
}

bool TabBar::isTabChecked(int id) const
{
    Impl::Entry const* const entry = d->entryById(id);
    return entry && entry->button->isChecked();
}

QVector<TabButton*> TabBar::tabButtons() const
{
    QVector<TabButton*> buttons;
    for (Impl::Entry const& e : d->entries)
        buttons.append(e.button);
    return buttons;
}

QVector<TabButton*> TabBar::topLeftTabButtons() const
{
    QVector<TabButton*> buttons;
    for (Impl::Entry const& e : d->entries)
        if (e.align == TabAlign::TopLeft)
            buttons.append(e.button);
    return buttons;
}

void TabBar::setActiveGeometryManagment(bool active)
{
    d->geometryManagement = active;
    if (active)
        d->layout();
}

QRect TabBar::geometryForTab(TabButton* button) const
{
    return d->geometryFor(button);
}

QRect TabBar::rectForContent() const
{
    if (d->horizontal())
        return QRect(0, 0, width(), height() - d->underlineSpace);
    return QRect(0, 0, width() - d->underlineSpace, height());
}

void TabBar::setUnderlineOpacity(double opacity)
{
    d->underlineOpacity = opacity;
    update();
}

void TabBar::setBackgroundColor(QColor const& color)
{
    d->backgroundColor = color;
    update();
}

QSize TabBar::sizeHint() const
{
    return d->hintOver(&preferredSize);
}

QSize TabBar::minimumSizeHint() const
{
    return d->hintOver(&leastSize);
}

void TabBar::tabChangedEvent(int, int) {}

void TabBar::selectedTabClickedEvent(int) {}

void TabBar::pushTabClickedEvent(int) {}

void TabBar::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    QRect background = contentsRect();
    if (d->horizontal())
        // The strip under the buttons is the underline's, whatever the DPI.
        background.setBottom(background.bottom() - 2);
    painter.fillRect(event->rect() & background, d->backgroundColor);

    if (!d->horizontal())
        return;
    if (Impl::Entry const* const selected = d->selectedEntry()) {
        painter.setOpacity(d->underlineOpacity * (isEnabled() ? 1.0 : disabledUnderlineOpacity));
        painter.fillRect(d->underlineRect(*selected), underlineColor());
    }
}

void TabBar::resizeEvent(QResizeEvent* event)
{
    if (d->geometryManagement)
        d->layout();
    QWidget::resizeEvent(event);
}

} // namespace ui::controls::tabs

#include "moc_tab_bar.cpp"
