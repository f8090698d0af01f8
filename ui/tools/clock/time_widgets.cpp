/*
 * Builds the collapsible pages of the time panel: a common page with a switch, skin, colour and
 * opacity, and on top of it a clock page and a counter page. Each class keeps its controls in a
 * private Impl; the derived pages append their rows to the column the base page has built, so the
 * base must be complete first. A user's action runs from a control to a signal of the page, and
 * state to be shown comes in through the setters. The counter's time passes through EditTime,
 * which turns the text of its field into seconds and back. On a language change each level renews
 * its own texts and then hands the event to its base class.
 */
#include "ui/tools/clock/time_widgets.h"

#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/color/color_combo_box.h"
#include "ui/controls/color/color_panel.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/number_edit.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/popup.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/tools/clock/time_style.h"
#include "ui/tools/tool_expander.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QRegExp>
#include <QRegExpValidator>
#include <QVBoxLayout>

#include <cmath>

namespace ui::tools::clock {

using namespace ui::common::types;

namespace {

// The lookup happens at the time of the call, so a returned string does not follow a later
// language change. That is why the retranslate() methods below ask for every text again.
QString translated(char const* context, char const* text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

// ---- TimeWidget

class TimeWidget::Impl : public QObject
{
public:
    // The controls are made without a parent and get one when they are placed in a layout or
    // handed to the section. The member pointers to them are therefore plain and delete nothing.
    Impl(TimeWidget* owner, bool expanded) : owner(owner)
    {
        active = new ui::controls::CheckBox(nullptr, false, ui::controls::CheckBox::SwitcherStyle);
        active->setObjectName(QStringLiteral("timePageSwitch"));
        active->setContentsMargins(0, 0, int(8_dpx), 0);
        style = new TimeStyle;
        style->setObjectName(QStringLiteral("timeSkinButton"));
        style->setFixedHeight(int(30_dpy));
        color = new ui::controls::ColorComboBox;
        color->setObjectName(QStringLiteral("timeColorButton"));
        // At most 192 points: in a 300-point panel the opacity beside it needs room for "100%" after its icon.
        color->setFixedHeight(int(30_dpy));
        color->setMaximumWidth(int(192_dpx));
        opacity = new ui::controls::NumberEdit;
        opacity->setObjectName(QStringLiteral("timeOpacityField"));
        opacity->setPrefixIcon(QStringLiteral("tools/layer_settings/transparency"));
        opacity->setNumberMode(ui::controls::NumberEditMode::Percent, true);
        opacity->setRange(0, 100);
        opacity->setMinimumWidth(int(84_dpx));
        opacity->setFixedHeight(int(30_dpy));
        frame = new ToolExpander(false);
        frame->setTitleContentIsHideable(false);

        connect(active, &ui::controls::CheckBox::clicked, this,
                [this] { emit this->owner->activate(active->isChecked()); });
        connect(style, &TimeStyle::requestStyleChoice, owner, &TimeWidget::requestStyleChoice);
        connect(style, &TimeStyle::styleChosen, owner, &TimeWidget::styleChosen);
        connect(color, &ui::controls::ColorComboBox::showContextContent, this, &Impl::colorClicked);
        // Queued, so opacityEdited() runs later from the event loop and reads the field and the
        // colour button as they stand then, not as they stood when the value changed.
        connect(opacity, &ui::controls::NumberEdit::valueChanged, this, &Impl::opacityEdited, Qt::QueuedConnection);
        connect(frame, &ToolExpander::changeExpand, owner, &TimeWidget::changeExpandState);

        auto* const content = new QWidget;
        layout = new QVBoxLayout(content);
        layout->setContentsMargins(int(16_dpx), int(1_dpy), int(16_dpx), int(16_dpy));
        layout->setSpacing(0);
        layout->addWidget(style);
        layout->addSpacing(int(8_dpy));
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(int(8_dpx));
        // The stretch of 1 gives the colour button the spare width of the row, up to its maximum;
        // the opacity field has no stretch and takes what its own size asks for.
        row->addWidget(color, 1);
        row->addWidget(opacity);
        layout->addLayout(row);
        // The switch goes to the section apart from the body, so it is not part of the column that
        // derived pages extend.
        frame->setContent(content, expanded, active);

        // Installing the layout on the page makes the page the parent of the section, which is
        // then deleted with the page.
        auto* const page = new QVBoxLayout(owner);
        page->setContentsMargins(0, 0, 0, 0);
        page->setSpacing(0);
        page->addWidget(frame);
        retranslate();
    }

    // Covers the tooltips only. The header title comes from the caller through setTitle(), so
    // whoever set it has to set it again after a language change.
    void retranslate()
    {
        style->setToolTip(translated("TimeTab", "Clock Style"), Qt::BottomEdge);
        color->setToolTip(translated("Mix", "Color"), Qt::BottomEdge);
        opacity->setToolTip(translated("Mix", "Opacity"));
    }

    // Opacity has no signal of its own: it travels as the alpha of the whole colour. With 40 in
    // the field, the button's red, green and blue go out with an alpha of 0.4. The button itself
    // is not touched here.
    void opacityEdited()
    {
        QColor made = color->color();
        made.setAlphaF(opacity->value() / 100.0);
        emit owner->changeColor(made);
    }

    // The colour panel opens under the colour button; the button itself changes only when the engine answers.
    void colorClicked()
    {
        // The popup and its panel are made on the first click and used again afterwards. The
        // connections belong inside this branch: made on each click, they would pile up and report
        // one choice several times.
        if (!popup) {
            popup = std::make_unique<ui::controls::Popup>(false, nullptr);
            panel = new ui::controls::ColorPanel(true);
            connect(panel, &ui::controls::ColorPanel::colorChanged, owner,
                    [this](QColor const& chosen, bool) { emit owner->changeColor(chosen); });
            // The button is told when the popup goes away, whatever closed it, so that it can end
            // its own open state.
            connect(popup.get(), &ui::controls::Popup::popupHidden, color,
                    &ui::controls::ColorComboBox::contextContentHidden);
        }
        // The present colour is passed at each opening because the panel is reused and would
        // otherwise know nothing of a colour set since the last time.
        panel->showInPopupUnderWidget(popup.get(), color, color, color->color());
    }

    TimeWidget* const owner;
    ui::controls::CheckBox* active = nullptr;
    TimeStyle* style = nullptr;
    ui::controls::ColorComboBox* color = nullptr;
    ui::controls::NumberEdit* opacity = nullptr;
    ToolExpander* frame = nullptr;
    // The column of the page's body, which derived pages reach through activeLayout().
    QVBoxLayout* layout = nullptr;
    // Created without a parent, so this pointer is what deletes it. Empty until the colour button
    // is first clicked.
    std::unique_ptr<ui::controls::Popup> popup;
    // Set together with popup, so it may be used only after the popup has been made.
    ui::controls::ColorPanel* panel = nullptr;
};

// Impl gets this page while it is still being constructed. The QWidget part is ready by then and
// can take a layout and children; nothing of a derived page exists yet.
TimeWidget::TimeWidget(bool expanded, QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this, expanded)) {}

// Defined here, where Impl is a complete type, as unique_ptr needs for the deletion. Impl goes
// before the QWidget destructor deletes the child controls, so connections with Impl as their
// context are already cut by then.
TimeWidget::~TimeWidget() = default;

void TimeWidget::setTitle(QString const& title)
{
    d->frame->setHeaderTitle(title);
}

void TimeWidget::setActive(bool active)
{
    d->active->setChecked(active);
}

void TimeWidget::setStyle(QString const& skinId, QImage const& preview)
{
    d->style->setStyle(skinId, preview);
}

void TimeWidget::activatedStyleChoice(QMap<QString, QImage> const& skins)
{
    d->style->activatedStyleChoice(skins);
}

// One colour feeds two controls, the button and the percent field, so they stay in step. An alpha
// of 128 of 255 is about 0.502 and shows as 50; an invalid colour shows as 100.
void TimeWidget::setColor(QColor const& color)
{
    d->color->setColor(color.isValid() ? color : QColor(Qt::white));
    // Rounded, not truncated: an alpha kept in 16 bits (0.15 as 9830 of 65535) comes back as the percent given.
    d->opacity->setValue(color.isValid() ? int(std::lround(color.alphaF() * 100.0)) : 100);
}

bool TimeWidget::isActive() const
{
    return d->active->isChecked();
}

QColor TimeWidget::color() const
{
    return d->color->color();
}

int TimeWidget::opacity() const
{
    return d->opacity->value();
}

QString TimeWidget::currentStyle() const
{
    return d->style->currentStyle();
}

// Rows added here land below the skin button and the row of colour and opacity, in the order they
// are added.
QVBoxLayout* TimeWidget::activeLayout() const
{
    return d->layout;
}

void TimeWidget::changeEvent(QEvent* event)
{
    // Only this class's own texts are renewed here. The derived pages pass their events on to this
    // method, so both levels are covered by one language change.
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

// ---- ClockWidget

class ClockWidget::Impl : public QObject
{
public:
    // Needs a finished TimeWidget, since activeLayout() reads the base page's Impl.
    explicit Impl(ClockWidget* owner) : owner(owner)
    {
        label = new ui::controls::PlainText;
        dates = new ui::controls::ComboBox(false, nullptr);
        dates->setObjectName(QStringLiteral("clockDateFormat"));
        dates->setFixedHeight(int(30_dpy));
        full = makeHourButton(ui::controls::FlatButton::Left, QStringLiteral("clock24Hours"));
        half = makeHourButton(ui::controls::FlatButton::Right, QStringLiteral("clock12Hours"));
        seconds = new ui::controls::CheckBox(nullptr, false, ui::controls::CheckBox::CheckMarkStyle);
        seconds->setObjectName(QStringLiteral("clockSeconds"));

        QVBoxLayout* const layout = owner->activeLayout();
        layout->addSpacing(int(16_dpy));
        layout->addWidget(label);
        layout->addSpacing(int(4_dpy));
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(dates);
        row->addSpacing(int(8_dpx));
        row->addWidget(full);
        row->addSpacing(int(1_dpx));
        row->addWidget(half);
        layout->addLayout(row);
        layout->addSpacing(int(8_dpy));
        // With an alignment the check box keeps its own width; without one the layout would
        // stretch it over the whole column.
        layout->addWidget(seconds, 0, Qt::AlignLeft);

        // The format is read from the row's data, not from its position, so rows can be reordered
        // without changing what is reported.
        connect(dates, &ui::controls::ComboBox::activated, this,
                [this](int index) { emit this->owner->changeDateFormat(DateRole(dates->itemData(index).toInt())); });
        // Nothing here ties the two hour buttons into an exclusive pair. Each click only reports a
        // period; setTimeFormat() is what lights one button and puts out the other.
        connect(
            full, &ui::controls::FlatButton::clicked, owner, [owner] { emit owner->changeTimeFormat(TwentyFourHour); },
            Qt::DirectConnection);
        connect(
            half, &ui::controls::FlatButton::clicked, owner, [owner] { emit owner->changeTimeFormat(TwelveHour); },
            Qt::DirectConnection);
        connect(seconds, &ui::controls::CheckBox::clicked, this,
                [this] { emit this->owner->changeSecondsVisible(seconds->isChecked()); });
        // There may be no theme manager; the page then keeps the look it gets from the call below.
        if (ui::common::theme::ThemeManager* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
        retranslate();
    }

    static ui::controls::FlatButton* makeHourButton(ui::controls::FlatButton::RoundingType rounding,
                                                    QString const& name)
    {
        auto* const button = new ui::controls::FlatButton(nullptr, ui::controls::FlatButton::Custom);
        button->setObjectName(name);
        // Wide enough for "24 hr" in the toggle's font.
        button->setFixedSize(int(52_dpx), int(30_dpy));
        button->setRoundingType(rounding);
        button->setStyle(ui::controls::FlatButton::Toggle);
        return button;
    }

    // Only the label is styled here. Without a current theme it keeps the font and colour it has.
    void updateTheme()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme();
        if (!theme)
            return;
        label->setFont(theme->titleFont());
        label->setTextColor(theme->text().hover(0));
    }

    // The list is made anew in the new language, with the row that showed before showing again.
    void retranslate()
    {
        label->setText(translated("TimeTab", "Date Format"));
        // Must be read before clear(), which drops the rows. The role is remembered, not the
        // index. On the first run the list is empty, so the value is invalid and no row is
        // restored below.
        QVariant const shown = dates->count() > 0 ? dates->itemData(dates->currentIndex()) : QVariant();
        dates->clear();
        dates->addItem(translated("TimeTab", "Do not show"), int(None), true, false, QFont());
        dates->addItem(translated("TimeTab", "DD/MM/YY"), int(DDMMYY), true, false, QFont());
        dates->addItem(translated("TimeTab", "MM/DD/YY"), int(MMDDYY), true, false, QFont());
        dates->addItem(translated("TimeTab", "DD/MM/YYYY"), int(DDMMYYYY), true, false, QFont());
        dates->addItem(translated("TimeTab", "MM/DD/YYYY"), int(MMDDYYYY), true, false, QFont());
        // If MM/DD/YY was showing, its role is looked up in the new list and found at index 2,
        // whatever the row is now called.
        if (shown.isValid())
            dates->setCurrentIndex(dates->findData(shown));
        dates->setToolTip(translated("TimeTab", "Date Format"), Qt::BottomEdge);
        full->setText(translated("TimeTab", "24 hr"));
        full->setToolTip(translated("TimeTab", "24-hour clock"), Qt::BottomEdge);
        half->setText(translated("TimeTab", "12 hr"));
        half->setToolTip(translated("TimeTab", "12-hour clock"), Qt::BottomEdge);
        seconds->setText(translated("TimeTab", "Seconds"));
        seconds->setToolTip(translated("TimeTab", "Show seconds"));
    }

    ClockWidget* const owner;
    ui::controls::PlainText* label = nullptr;
    ui::controls::ComboBox* dates = nullptr;
    ui::controls::FlatButton* full = nullptr;
    ui::controls::FlatButton* half = nullptr;
    ui::controls::CheckBox* seconds = nullptr;
};

// The base class is constructed before d, which is the order Impl relies on when it appends its
// rows.
ClockWidget::ClockWidget(bool expanded, QWidget* parent) : TimeWidget(expanded, parent), d(std::make_unique<Impl>(this))
{}

ClockWidget::~ClockWidget() = default;

// Looks the role up among the rows' data, so the enum's numbers need not match the row positions.
void ClockWidget::setDateFormat(DateRole const& role)
{
    d->dates->setCurrentIndex(d->dates->findData(int(role)));
}

// Both buttons are put out first, so at most one is lit afterwards. A period that is neither of
// the two leaves both dark, and timeFormat() then gives -1.
void ClockWidget::setTimeFormat(Period const& period)
{
    using State = ui::controls::FlatButton::StandardState;
    d->full->activate(State(0));
    d->half->activate(State(0));
    if (period == TwentyFourHour)
        d->full->activate(State(1));
    else if (period == TwelveHour)
        d->half->activate(State(1));
}

void ClockWidget::setSecondsVisible(bool visible)
{
    d->seconds->setChecked(visible);
}

DateRole ClockWidget::dateFormat() const
{
    return DateRole(d->dates->itemData(d->dates->currentIndex()).toInt());
}

// The answer is read back from the buttons; no period is stored. The 24-hour button is asked first
// and would win if both were lit. The return type is int to leave room for -1.
int ClockWidget::timeFormat() const
{
    if (d->full->activatedStateId() != 0)
        return TwentyFourHour;
    if (d->half->activatedStateId() != 0)
        return TwelveHour;
    return -1;
}

bool ClockWidget::secondsVisible() const
{
    return d->seconds->isChecked();
}

// The base call is needed as well: it renews the tooltips of the skin, colour and opacity
// controls.
void ClockWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    TimeWidget::changeEvent(event);
}

// ---- EditTime

namespace {

// Hours may be any two digits, minutes and seconds stop at 59. The largest time it accepts is
// 99:59:59, which is 359999 seconds.
QString const fieldPattern = QStringLiteral("\\d\\d:[0-5]\\d:[0-5]\\d");

} // namespace

class EditTime::Impl : public QObject
{
public:
    Impl(EditTime* owner, ArrowDirection direction) : owner(owner), validator(QRegExp(fieldPattern))
    {
        field = new ui::controls::LineEdit;
        field->setObjectName(QStringLiteral("counterTimeField"));
        field->setFixedHeight(int(30_dpy));
        field->enableInsertMode(true);
        field->setInputMask(QStringLiteral("99/:99/:99"));
        field->enableTextSelection(false);
        field->setValidator(&validator);
        // Set before the connection below, so building the field reports no edit. It agrees with
        // the initial value of 0.
        field->setText(QStringLiteral("00:00:00"));
        connect(field, &ui::controls::LineEdit::textChanged, this, &Impl::onTextEdited);
        // Any direction other than up or down leaves the field without a prefix.
        if (direction == Up || direction == Down) {
            auto* const arrow =
                new ui::controls::SvgIconWidget(direction == Up ? QStringLiteral("tools/common/arrow_up_time")
                                                                : QStringLiteral("tools/common/arrow_down_time"),
                                                owner);
            field->setPrefixWidget(arrow);
        }
        auto* const layout = new QHBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(field);
    }

    void onTextEdited()
    {
        // The whole text has to match: 01:02:03 gives 3600 + 120 + 3 = 3723, and a text with a
        // digit missing gives 0. This pattern does not check that minutes and seconds stay below
        // 60; that limit is in fieldPattern.
        QRegExp parts(QStringLiteral("(\\d{2}):(\\d{2}):(\\d{2})"));
        value = parts.exactMatch(field->text())
                    ? parts.cap(1).toInt() * 3600 + parts.cap(2).toInt() * 60 + parts.cap(3).toInt()
                    : 0;
        emit owner->edited(value);
    }

    EditTime* const owner;
    // The time in seconds last set or read from the text. After setTime() with a time the field
    // cannot show, it differs from the text.
    int value = 0;
    ui::controls::LineEdit* field = nullptr;
    // A member because the field is given only its address.
    QRegExpValidator validator;
};

EditTime::EditTime(ArrowDirection const& direction, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, direction))
{}

EditTime::~EditTime() = default;

void EditTime::setTime(int seconds)
{
    // An unchanged number leaves the text alone, so a value handed back after an edit does not
    // rewrite what the user is typing. It also means that setTime(0) does not replace an
    // incomplete text, which already counts as 0.
    if (seconds == d->value)
        return;
    d->value = seconds;
    // A time the field cannot show (100 hours or more, or below 0) is kept; the field keeps its text.
    if (seconds < 0 || seconds >= 360000)
        return;
    // For 3723 the parts are 3723 / 3600 = 1, 62 % 60 = 2 and 3723 % 60 = 3, written as 01:02:03.
    // The range check above keeps the hours to two digits.
    d->field->setText(QString::asprintf("%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60));
}

// Gives the stored number, not a fresh reading of the text: after setTime(360000) this is 360000
// while text() still shows the earlier time.
int EditTime::time() const
{
    return d->value;
}

QString EditTime::text() const
{
    return d->field->text();
}

ui::controls::LineEdit* EditTime::lineEdit() const
{
    return d->field;
}

// ---- TimerWidget

class TimerWidget::Impl : public QObject
{
public:
    // As with the clock page, the base page must be finished before this runs, since the row is
    // appended to its column.
    Impl(TimerWidget* owner, ArrowDirection direction) : owner(owner)
    {
        field = new EditTime(direction);
        field->setMinimumWidth(int(68_dpx));
        field->setFixedHeight(int(30_dpy));
        play = makeButton(QStringLiteral("tools/presets/play_pause"), ui::controls::FlatButton::Left,
                          QStringLiteral("counterPlayButton"));
        reset = makeButton(QStringLiteral("tools/common/reset_time"), ui::controls::FlatButton::Right,
                           QStringLiteral("counterResetButton"));
        QVBoxLayout* const layout = owner->activeLayout();
        layout->addSpacing(int(16_dpy));
        auto* const row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(field);
        row->addSpacing(int(8_dpx));
        row->addWidget(play);
        row->addSpacing(int(1_dpx));
        row->addWidget(reset);
        layout->addLayout(row);
        // One signal feeds the other directly, so the page reports the seconds just as EditTime
        // worked them out, including 0 for a text that is no time.
        connect(field, &EditTime::edited, owner, &TimerWidget::changeSeconds);
        // The signal carries no target state, so the receiver has to know whether the counter is
        // running to decide between start and stop.
        connect(play, &ui::controls::FlatButton::clicked, owner, [owner] { emit owner->changeState(); });
        connect(reset, &ui::controls::FlatButton::clicked, owner, [owner] { emit owner->resetState(); });
        // Comes after the buttons are made, because the tooltip depends on the state of the play
        // button.
        retranslate();
    }

    static ui::controls::FlatButton* makeButton(QString const& icon, ui::controls::FlatButton::RoundingType rounding,
                                                QString const& name)
    {
        auto* const button = new ui::controls::FlatButton(nullptr, ui::controls::FlatButton::Custom);
        button->setObjectName(name);
        button->setIconPath(icon);
        button->setFixedSize(int(36_dpx), int(30_dpy));
        button->setRoundingType(rounding);
        button->setStyle(ui::controls::FlatButton::Toggle);
        return button;
    }

    // The play button's tooltip names what a click would do: Stop while the button is lit, Start
    // otherwise. It therefore has to be renewed on a change of state as well as of language.
    void retranslate()
    {
        playTip = play->activatedStateId() != 0 ? translated("TimeTab", "Stop") : translated("TimeTab", "Start");
        play->setToolTip(playTip);
        reset->setToolTip(translated("Mix", "Reset"));
    }

    TimerWidget* const owner;
    EditTime* field = nullptr;
    ui::controls::FlatButton* play = nullptr;
    ui::controls::FlatButton* reset = nullptr;
    // A copy of the play button's tooltip text, kept for playToolTip().
    QString playTip;
};

TimerWidget::TimerWidget(ArrowDirection const& direction, bool expanded, QWidget* parent)
    : TimeWidget(expanded, parent), d(std::make_unique<Impl>(this, direction))
{}

TimerWidget::~TimerWidget() = default;

void TimerWidget::setSeconds(int seconds)
{
    d->field->setTime(seconds);
}

// The button is switched before the texts are renewed, since retranslate() reads the button's
// state. The other way round the tooltip would belong to the previous state.
void TimerWidget::setState(bool started)
{
    d->play->activateState(started ? 1 : 0);
    d->retranslate();
}

EditTime* TimerWidget::timeField() const
{
    return d->field;
}

// The lit button is the only record of the running state in this page; there is no separate flag
// to keep in step.
bool TimerWidget::isStarted() const
{
    return d->play->activatedStateId() != 0;
}

QString TimerWidget::playToolTip() const
{
    return d->playTip;
}

// Renews the tooltips of the two counter buttons, then lets the base page renew its own.
void TimerWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    TimeWidget::changeEvent(event);
}

} // namespace ui::tools::clock

#include "moc_time_widgets.cpp"
