/*
 * Builds the time panel, a header above a scrolled column of clock, stopwatch and timer pages, and
 * carries messages both ways between the pages and a TimePresenter. The constructor makes the Impl
 * first and hands it to the presenter as its ITimeView; init creates the widgets, so it has to run
 * before any other view call. User actions leave through the signals joined in connectPage and
 * connectCounter, and values come back through the set functions. Which pages are open stays out
 * of the presenter: the view stores that itself, per scene.
 */
#include "ui/tools/clock/time_view.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/separator.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/tools/clock/time_presenter.h"
#include "ui/tools/clock/time_widgets.h"
#include "ui/tools/common/back_button.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QStringList>
#include <QVBoxLayout>

namespace ui::tools::clock {

using namespace ui::common::types;

namespace {

// These names are written to the settings by record and looked up again in init, so changing one
// makes lists stored earlier miss that page.
QString const clockName = QStringLiteral("clock");
QString const stopwatchName = QStringLiteral("stopwatch");
QString const timerName = QStringLiteral("timer");

} // namespace

class TimeView::Impl : public QObject, public ITimeView
{
public:
    // Without settings the map starts empty and record changes it in memory only. With settings it
    // is a snapshot taken once, here; later changes go from this map to the settings, not back.
    Impl(TimeView* owner, ui::settings::PropertyWidgetSettings* settings)
        : owner(owner), settings(settings), states(settings ? settings->timePanelPresets() : QMap<QString, QVariant>())
    {}

    void init(int boxId) override
    {
        // An empty key marks a panel with no stored state: the pages then open by their defaults
        // and record returns at once.
        key = boxId >= 0 ? QString::number(boxId) : QString();
        main = new ui::controls::SimpleColoredWidget;
        scroll = ui::containers::scrolling::ScrollArea::createDefault(owner);
        auto* const content = new QWidget;
        scroll->setWidget(content);

        header = new ui::controls::SimpleColoredWidget(owner);
        header->setFixedHeight(int(46_dpy));
        back = new ui::tools::common::BackButton;
        back->setObjectName(QStringLiteral("timeBackButton"));
        connect(back, &ui::tools::common::BackButton::clicked, this, [this] {
            // The presenter pointer is still null while the presenter's own constructor runs,
            // since it is assigned only afterwards. Whatever a page signals during that time is
            // dropped by this test, here and in the connections below.
            if (presenter)
                presenter->stopEdit();
        });
        title = new ui::controls::PlainText;
        title->setObjectName(QStringLiteral("timeTitle"));
        headerLine = new ui::controls::Separator;
        headerLine->setFixedHeight(int(1_dpy));
        auto* const headerRow = new QHBoxLayout(header);
        headerRow->setSpacing(0);
        headerRow->setContentsMargins(int(8_dpx), 0, int(16_dpx), 0);
        headerRow->addWidget(back, 0, Qt::AlignVCenter);
        headerRow->addSpacing(int(8_dpx));
        headerRow->addWidget(title, 1, Qt::AlignVCenter);

        // A stored list decides for all three pages, even when it is empty; the defaults count
        // only for a scene without an entry. If the list holds just the timer's name, the timer
        // opens and the clock stays closed, though its default is open.
        bool const known = !key.isEmpty() && states.contains(key);
        auto const expanded = [&](QString const& name, bool otherwise) {
            return known ? states.value(key).toStringList().contains(name) : otherwise;
        };
        clockLine = makeLine();
        clock = new ClockWidget(expanded(clockName, true));
        clock->setObjectName(QStringLiteral("clockPage"));
        connectPage(clock, Clock, clockName);
        connect(clock, &ClockWidget::changeDateFormat, this, [this](DateRole const& role) {
            if (presenter)
                presenter->changeClockDateFormat(role);
        });
        connect(clock, &ClockWidget::changeTimeFormat, this, [this](Period const& period) {
            if (presenter)
                presenter->changeClockTimeFormat(period);
        });
        connect(clock, &ClockWidget::changeSecondsVisible, this, [this](bool visible) {
            if (presenter)
                presenter->changeClockSecondsVisible(visible);
        });
        timerLine = makeLine();
        timer = new TimerWidget(Down, expanded(timerName, false));
        timer->setObjectName(QStringLiteral("timerPage"));
        connectPage(timer, Timer, timerName);
        connectCounter(timer, Timer);
        stopwatchLine = makeLine();
        stopwatch = new TimerWidget(Up, expanded(stopwatchName, false));
        stopwatch->setObjectName(QStringLiteral("stopwatchPage"));
        connectPage(stopwatch, Stopwatch, stopwatchName);
        connectCounter(stopwatch, Stopwatch);
        if (!key.isEmpty() && !known)
            for (QString const& name : {timerName, clockName, stopwatchName})
                record(name, true);

        // The order on screen is set here, not by the order of creation above. Each separator sits
        // below its page, and the stretch at the end takes the spare height, so closed pages stay
        // together at the top.
        auto* const column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(clock);
        column->addWidget(clockLine);
        column->addWidget(stopwatch);
        column->addWidget(stopwatchLine);
        column->addWidget(timer);
        column->addWidget(timerLine);
        column->addStretch(1);
        auto* const mainColumn = new QVBoxLayout(main);
        mainColumn->setContentsMargins(0, 0, 0, 0);
        mainColumn->setSpacing(0);
        mainColumn->addWidget(scroll);
        auto* const view = new QVBoxLayout(owner);
        view->setContentsMargins(0, 0, 0, 0);
        view->setSpacing(0);
        view->addWidget(header);
        view->addWidget(headerLine);
        view->addWidget(main, 1);

        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        // The first call is direct and comes after all widgets exist, because updateTheme uses the
        // header, the title and the separators without a null test. Later calls arrive queued from
        // the theme manager, if there is one.
        updateTheme();
        title->setText(QCoreApplication::translate("Mix", "Time"));
        clock->setTitle(QCoreApplication::translate("TimeTab", "Clock"));
        stopwatch->setTitle(QCoreApplication::translate("TimeTab", "Stopwatch"));
        timer->setTitle(QCoreApplication::translate("TimeTab", "Timer"));
    }

    static ui::controls::Separator* makeLine()
    {
        auto* const line = new ui::controls::Separator;
        line->setFixedHeight(int(1_dpy));
        return line;
    }

    // The type is captured by value in the connections, so one function serves all three pages and
    // the presenter learns which page spoke. Four signals go to the presenter; changeExpandState
    // goes to record, because an open or closed page is no property of the time object.
    void connectPage(TimeWidget* page, TimeType type, QString const& name)
    {
        connect(page, &TimeWidget::activate, this, [this, type](bool on) {
            if (presenter)
                presenter->changeVisible(type, on);
        });
        connect(page, &TimeWidget::requestStyleChoice, this, [this, type] {
            if (presenter)
                presenter->requestStyleChoice(type);
        });
        connect(page, &TimeWidget::styleChosen, this, [this, type](QString const& skin) {
            if (presenter)
                presenter->styleChosen(type, skin);
        });
        connect(page, &TimeWidget::changeColor, this, [this, type](QColor const& color) {
            if (presenter)
                presenter->changeColor(type, color);
        });
        connect(page, &TimeWidget::changeExpandState, this, [this, name](bool open) { record(name, open); });
    }

    // Comes on top of connectPage for the two counting pages. changeState carries no target value:
    // the presenter chooses between start and stop, so the page need not say which one it means.
    void connectCounter(TimerWidget* page, TimeType type)
    {
        connect(page, &TimerWidget::changeSeconds, this, [this, type](int seconds) {
            if (presenter)
                presenter->changeTimerSeconds(type, seconds);
        });
        connect(page, &TimerWidget::changeState, this, [this, type] {
            if (presenter)
                presenter->changeTimerState(type);
        });
        connect(page, &TimerWidget::resetState, this, [this, type] {
            if (presenter)
                presenter->resetTimerState(type);
        });
    }

    // A page opened joins the scene's list, one closed leaves it; the whole map is stored at once.
    void record(QString const& name, bool open)
    {
        if (key.isEmpty())
            return;
        QStringList pages = states.value(key).toStringList();
        // Appending does not look for a name already there, so a page may be listed twice;
        // removeAll takes out every copy, where removing one could leave the page open next time.
        if (open)
            pages.append(name);
        else
            pages.removeAll(name);
        states.insert(key, QVariant(pages));
        if (settings)
            settings->setTimePanelPresets(states);
    }

    void updateTheme()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return;
        header->setColor(theme->backgroundLight());
        header->update();
        title->setFont(theme->titleFont());
        headerLine->setFillColor(theme->backgroundDark());
        main->setColor(theme->backgroundLight());
        main->update();
        for (ui::controls::Separator* const line : {clockLine, stopwatchLine, timerLine})
            line->setFillColor(theme->backgroundDark());
        title->setTextColor(theme->text().hover(0));
    }

    // Gives null for a type outside the three, which makes the setters that look up their page
    // here do nothing.
    TimeWidget* page(TimeType const& type) const
    {
        switch (type) {
        case Clock:
            return clock;
        case Timer:
            return timer;
        case Stopwatch:
            return stopwatch;
        }
        return nullptr;
    }

    // Gives null for Clock as well, so setSeconds with Clock and 90 changes nothing, while Timer
    // and 90 reaches the timer page.
    TimerWidget* counter(TimeType const& type) const
    {
        return type == Timer ? timer : type == Stopwatch ? stopwatch : nullptr;
    }

    void setActive(TimeType const& type, bool active) override
    {
        if (TimeWidget* const found = page(type))
            found->setActive(active);
    }
    void activatedStyleChoice(TimeType const& type, QMap<QString, QImage> const& skins) override
    {
        if (TimeWidget* const found = page(type))
            found->activatedStyleChoice(skins);
    }
    void setStyle(TimeType const& type, QString const& skinId, QImage const& thumbnail) override
    {
        if (TimeWidget* const found = page(type))
            found->setStyle(skinId, thumbnail);
    }
    void setColor(TimeType const& type, QColor const& color) override
    {
        if (TimeWidget* const found = page(type))
            found->setColor(color);
    }
    void setDateFormat(DateRole const& role) override { clock->setDateFormat(role); }
    void setTimeFormat(Period const& period) override { clock->setTimeFormat(period); }
    void setSecondsVisible(bool visible) override { clock->setSecondsVisible(visible); }
    void setSeconds(TimeType const& type, int seconds) override
    {
        if (TimerWidget* const found = counter(type))
            found->setSeconds(seconds);
    }
    void setState(TimeType const& type, bool started) override
    {
        if (TimerWidget* const found = counter(type))
            found->setState(started);
    }
    // Hides only the scrolled pages; the header stays, and with it the back button. Nothing in the
    // Impl shows the pages again or clears the flag.
    void objectRemoved() override
    {
        emptied = true;
        scroll->hide();
    }

    TimeView* const owner;
    ui::settings::PropertyWidgetSettings* const settings;
    std::unique_ptr<TimePresenter> presenter;
    ui::controls::SimpleColoredWidget* main = nullptr;
    ui::containers::scrolling::ScrollArea* scroll = nullptr;
    ui::controls::SimpleColoredWidget* header = nullptr;
    ui::tools::common::BackButton* back = nullptr;
    ui::controls::PlainText* title = nullptr;
    ui::controls::Separator* headerLine = nullptr;
    ClockWidget* clock = nullptr;
    TimerWidget* stopwatch = nullptr;
    TimerWidget* timer = nullptr;
    ui::controls::Separator* clockLine = nullptr;
    ui::controls::Separator* stopwatchLine = nullptr;
    ui::controls::Separator* timerLine = nullptr;
    QMap<QString, QVariant> states;
    QString key;
    bool emptied = false;
};

TimeView::TimeView(core::facade::Facades* core, int objectId, ui::settings::PropertyWidgetSettings* settings,
                   QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, settings))
{
    // The presenter takes the Impl as its view and fills it with the object's state at the start,
    // so the Impl has to be complete before this line.
    d->presenter = std::make_unique<TimePresenter>(d.get(), core, objectId);
}

TimeView::~TimeView()
{
    // The presenter goes first, while the Impl is whole. Left to the Impl's destructor, it would
    // be destroyed after states and key, which are declared below it, and a late call into the
    // view could find them gone.
    d->presenter.reset();
}

ClockWidget* TimeView::clockPage() const
{
    return d->clock;
}

TimerWidget* TimeView::timerPage() const
{
    return d->timer;
}

TimerWidget* TimeView::stopwatchPage() const
{
    return d->stopwatch;
}

bool TimeView::isEmptied() const
{
    return d->emptied;
}

} // namespace ui::tools::clock

#include "moc_time_view.cpp"
