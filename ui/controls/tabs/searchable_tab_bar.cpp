/*
 * Runs search mode from one flag and one progress number that moves between 0 and 1.
 * activateSearching() and deactivateSearching() flip the flag at once and start the number moving;
 * animationChanged() derives the search button's geometry, the underline and the field's rolling
 * from it, and animationFinished() brings the real tabs back after the way out. During the
 * animation the tabs themselves are hidden and paintEvent() fades pictures of them. Either
 * direction can be reversed mid-way, so the steps read the current flag and value rather than
 * assume a full run.
 */
#include "ui/controls/tabs/searchable_tab_bar.h"

#include "ui/common/color_table.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/roll_frame/roll_frame.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/tabs/preferred_size.h"
#include "ui/controls/tabs/rotate_tab_button.h"
#include "ui/controls/tabs/tab_button.h"
#include "ui/helpers/animation/number.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShortcut>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui::controls::tabs {

using common::types::DPIX;
using common::types::DPIY;

namespace {

// The field's roll takes half the mode time, as it has only one half of the mode animation to
// itself.
int const modeMs = 300;
int const rollMs = 150;

} // namespace

class SearchableTabBar::Impl : public QObject
{
public:
    explicit Impl(SearchableTabBar* bar)
        : bar(bar), searchButton(new TabButton(QStringLiteral(":images/tab_bar/search"), Qt::LeftEdge)),
          closeButton(new RotateTabButton(QStringLiteral(":images/different/rotating_add_icon"), Qt::LeftEdge)),
          roller(new containers::RollFrame(containers::RollOrientation::Horizontal, bar)),
          searchField(new LineEdit(nullptr)),
          openShortcut(new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_F), bar, nullptr, nullptr, Qt::WindowShortcut)),
          closeShortcut(new QShortcut(QKeySequence(Qt::Key_Escape), bar, nullptr, nullptr, Qt::WindowShortcut))
    {
        bar->addPush(searchButton, TabAlign::BottomRight);
        bar->setUnderlineOpacity(0.0);

        // Field and focus frame are see-through so that the stretched search button shows behind
        // the text.
        common::ColorTable const transparent{QColor(Qt::transparent)};
        searchField->setBackgroundColors(transparent);
        searchField->setFocusFrameColors(transparent);
        searchField->setFixedSize(DPIX(100), DPIY(16));
        connect(searchField, &LineEdit::textChanged, this, &Impl::searchTextChanged);

        auto* const fieldHolder = new QWidget();
        auto* const fieldLayout = new QHBoxLayout(fieldHolder);
        fieldLayout->setContentsMargins(0, 0, 0, 0);
        fieldLayout->setAlignment(Qt::AlignLeft);
        fieldLayout->addWidget(searchField);
        roller->setWidget(fieldHolder);
        roller->setRollingDuration(rollMs);
        roller->rollIn();
        connect(roller, &containers::RollFrame::rolledIn, this, &Impl::searchLineEditRolledIn);
        connect(roller, &containers::RollFrame::rolledOut, this, &Impl::searchLineEditRolledOut);
        connect(roller, &containers::RollFrame::needResize, this, &Impl::searchEditRollerNeedResize);

        // A plain child of the bar, not added with addPush(), so showing, placing and hiding it is
        // done by hand here.
        closeButton->setParent(bar);
        closeButton->hide();

        // Escape is taken only while there is a search to leave; otherwise it stays the window's.
        closeShortcut->setEnabled(false);
        // Queued so that the mode changes after the shortcut's event is dealt with; leaving search
        // mode disables the very shortcut that asked for it.
        connect(openShortcut, &QShortcut::activated, this, &Impl::activateSearching, Qt::QueuedConnection);
        connect(closeShortcut, &QShortcut::activated, this, &Impl::deactivateSearching, Qt::QueuedConnection);
        // With several searchable bars in one window the keys match each of them, which Qt calls ambiguous and
        // runs none of; the bar the user works in takes them.
        connect(openShortcut, &QShortcut::activatedAmbiguously, this, [this] {
            // The signalled shortcut may belong to a bar other than the one in use, so the call
            // goes to the target's own Impl.
            if (SearchableTabBar* const target = workedInBar())
                QMetaObject::invokeMethod(target->d.get(), &Impl::activateSearching, Qt::QueuedConnection);
        });
        connect(closeShortcut, &QShortcut::activatedAmbiguously, this, [this] {
            if (SearchableTabBar* const target = workedInBar())
                QMetaObject::invokeMethod(target->d.get(), &Impl::deactivateSearching, Qt::QueuedConnection);
        });

        connect(searchButton, &BaseButton::clicked, this, &Impl::searchButtonClicked);
        connect(closeButton, &BaseButton::clicked, this, &Impl::searchButtonClicked);

        connect(&modeProgress, &helpers::animation::Number::valueChanged, this, &Impl::animationChanged);
        connect(&modeProgress, &helpers::animation::Number::finished, this, &Impl::animationFinished);

        setTexts();
    }

    // Of the visible searchable bars in this bar's window, the one holding the keyboard focus, else the one under
    // the pointer; none when the user is in neither.
    SearchableTabBar* workedInBar() const
    {
        QWidget* const window = bar->window();
        // findChildren() leaves out the window itself, so a bar that is its own window is added by
        // hand.
        QList<SearchableTabBar*> bars = window->findChildren<SearchableTabBar*>();
        if (auto* const windowBar = qobject_cast<SearchableTabBar*>(window))
            bars.prepend(windowBar);
        QWidget* const focus = QApplication::focusWidget();
        for (SearchableTabBar* const candidate : bars)
            if (candidate->isVisible() && focus && (candidate == focus || candidate->isAncestorOf(focus)))
                return candidate;
        QPoint const pointer = QCursor::pos();
        for (SearchableTabBar* const candidate : bars)
            if (candidate->isVisible() && candidate->rect().contains(candidate->mapFromGlobal(pointer)))
                return candidate;
        return nullptr;
    }

    void setTexts()
    {
        QString const search = QCoreApplication::translate("Mix", "Search");
        searchButton->setToolTip(search);
        searchField->setPlaceholderText(search);
    }

    // The tabs' own part of the mode animation: 1 at rest, 0 from half-way into search mode.
    double tabsOpacity() const { return 1.0 - std::min(2.0 * modeProgress.currentValue(), 1.0); }

    void searchButtonClicked()
    {
        // Clicks during the animation or the roll are dropped; the shortcuts and finishSearching()
        // skip this check and can turn the animation round.
        if (modeProgress.isAnimationRunning() || roller->isRolling())
            return;
        if (searchMode)
            deactivateSearching();
        else
            activateSearching();
    }

    // Called on entry before the tabs are hidden, and again on leaving while they still are, so
    // changes made to a tab during the search show in the fade back.
    void takeSnapshots()
    {
        snapshots.clear();
        for (TabButton* const button : bar->topLeftTabButtons())
            if (button != searchButton && !keptHidden.contains(button))
                snapshots.emplace_back(button->grab(), button->geometry());
    }

    void activateSearching()
    {
        if (searchMode)
            return;
        searchMode = true;
        closeShortcut->setEnabled(true);
        // Runs before the hidden tabs are listed and the pictures taken, so when a search starts
        // from rest an override can still show or hide tabs and have that count.
        bar->searchingBeganEvent();

        // Tabs the owner had hidden stay hidden: they are neither pictured nor shown again afterwards. Only a
        // search that starts from rest decides that; one that turns back mid-way keeps the earlier list.
        if (!modeProgress.isAnimationRunning() && modeProgress.currentValue() == 0.0) {
            keptHidden.clear();
            for (TabButton* const button : bar->tabButtons())
                if (button != searchButton && button->isHidden())
                    keptHidden.append(button);
        }
        takeSnapshots();
        // Asked of the bar, as the button's own geometry is still stretched when a search restarts
        // mid-way.
        searchButtonStart = bar->geometryForTab(searchButton);
        searchButton->select();
        modeProgress.transToValue(1.0, modeMs);

        QRect const content = bar->rectForContent();
        closeButton->show();
        // A square at the right end: with content from 0 to 39 high and right edge 299, the left
        // edge is 299 - 39 = 260, giving 40 by 40 pixels with both corners included.
        closeButton->setGeometry(QRect(QPoint(content.right() - (content.bottom() - content.top()), content.top()),
                                       QPoint(content.right(), content.bottom())));
        closeButton->select();

        for (TabButton* const button : bar->tabButtons())
            if (button != searchButton)
                button->hide();
        // The animation sets the search button's geometry from here on, so the bar's own layout
        // must not move it.
        bar->setActiveGeometryManagment(false);
        roller->raise();
        emit bar->searchingBegan();
    }

    void deactivateSearching()
    {
        // Outside search mode nothing happens, so hideEvent() and finishSearching() can call this
        // at any time without a stray searchingFinished().
        if (!searchMode)
            return;
        searchMode = false;
        closeShortcut->setEnabled(false);
        searchButton->deselect();
        takeSnapshots();
        closeButton->deselect();
        modeProgress.transToValue(0.0, modeMs);
        // Emitted as the way back begins; the real tabs stay hidden until animationFinished().
        emit bar->searchingFinished();
    }

    void animationChanged()
    {
        double const p = modeProgress.currentValue();
        // The field comes out in the second half of the way in and goes in the first half of the way back.
        if (p > 0.5 && searchMode)
            roller->rollOut(false);
        else
            roller->rollIn();
        // t completes in the first half: with the button's left edge at 200, p = 0.25 gives t =
        // 0.5 and left 100, and from p = 0.5 on it is 0. setLeft() keeps the right edge, so the
        // button grows leftwards.
        double const t = std::min(2.0 * p, 1.0);
        QRect geometry = searchButtonStart;
        geometry.setLeft(static_cast<int>(searchButtonStart.left() - searchButtonStart.left() * t));
        searchButton->setGeometry(geometry);
        if (underlineFollows)
            bar->setUnderlineOpacity(1.0 - t);
        bar->update();
    }

    // Only the end of the way back has work left: the real tabs return and the bar lays them out again.
    void animationFinished()
    {
        if (searchMode)
            return;
        for (TabButton* const button : bar->tabButtons())
            if (button != searchButton && !keptHidden.contains(button))
                button->show();
        keptHidden.clear();
        bar->setActiveGeometryManagment(true);
        snapshots.clear();
        closeButton->hide();
        bar->update();
    }

    void searchEditRollerNeedResize()
    {
        QSize const size = preferredSize(roller);
        // Starts one unstretched search button's width from the left, centred in height: a 16
        // pixel roller in a 40 pixel bar sits at 20 - 8 = 12.
        roller->setGeometry(searchButtonStart.width(), bar->height() / 2 - size.height() / 2, size.width(),
                            size.height());
    }

    // After a search is left the flag is already false, so this clearing does not reach
    // searchingTextChanged().
    void searchLineEditRolledIn() { searchField->clear(); }
    void searchLineEditRolledOut() { searchField->setFocus(Qt::OtherFocusReason); }

    void searchTextChanged()
    {
        if (searchMode)
            emit bar->searchingTextChanged(searchField->text());
    }

    SearchableTabBar* bar;
    TabButton* searchButton;
    RotateTabButton* closeButton;
    containers::RollFrame* roller;
    LineEdit* searchField;
    bool searchMode = false;
    QShortcut* openShortcut;
    QShortcut* closeShortcut;
    std::vector<std::pair<QPixmap, QRect>> snapshots;
    helpers::animation::Number modeProgress{0.0};
    bool pressedInSearch = false;
    bool underlineFollows = false;
    QRect searchButtonStart;
    // Only compared with the bar's buttons, never dereferenced.
    QVector<TabButton*> keptHidden;
};

SearchableTabBar::SearchableTabBar() : TabBar(Qt::Horizontal), d(std::make_unique<Impl>(this)) {}

SearchableTabBar::~SearchableTabBar() = default;

void SearchableTabBar::setSearchTabButtonSize(QSize const& size)
{
    d->searchButton->setFixedSize(size);
}

// Follows the flag, not the animation: true from the start of the way in, false from the start of
// the way back.
bool SearchableTabBar::searchModeIsActivated() const
{
    return d->searchMode;
}

void SearchableTabBar::finishSearching()
{
    d->deactivateSearching();
}

void SearchableTabBar::enableUnderlineElements(bool enable)
{
    if (enable == d->underlineFollows)
        return;
    d->underlineFollows = enable;
    // Taken from the present progress, so switching it on mid-animation joins the fade at the
    // right strength.
    setUnderlineOpacity(enable ? d->tabsOpacity() : 0.0);
    update();
}

void SearchableTabBar::searchingBeganEvent() {}

void SearchableTabBar::mousePressEvent(QMouseEvent* event)
{
    if (d->searchMode)
        d->pressedInSearch = true;
    QWidget::mousePressEvent(event);
}

void SearchableTabBar::mouseReleaseEvent(QMouseEvent* event)
{
    QPoint const position = event->localPos().toPoint();
    // The press must also have come in search mode, so a release whose press came before the mode
    // began moves no focus.
    if (d->searchMode && d->pressedInSearch && position.x() <= width() && position.y() <= height())
        d->searchField->setFocus(Qt::OtherFocusReason);
    d->pressedInSearch = false;
    QWidget::mouseReleaseEvent(event);
}

void SearchableTabBar::paintEvent(QPaintEvent* event)
{
    // Children paint after their parent, so the pictures lie over the bar's own drawing and under
    // the growing search button.
    TabBar::paintEvent(event);
    if (d->snapshots.empty())
        return;
    QPainter painter(this);
    painter.setOpacity(d->tabsOpacity());
    for (auto const& [picture, rect] : d->snapshots)
        painter.drawPixmap(rect, picture);
}

void SearchableTabBar::hideEvent(QHideEvent* event)
{
    // A bar that is hidden always comes back in normal mode.
    d->deactivateSearching();
    TabBar::hideEvent(event);
}

void SearchableTabBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->setTexts();
    TabBar::changeEvent(event);
}

} // namespace ui::controls::tabs

#include "moc_searchable_tab_bar.cpp"
