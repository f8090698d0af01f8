/*
 * Lays out the bar's buttons, title and search field in one row and turns what the user does there
 * into signals, without acting on it. The row has two looks, and beginSearch and endSearch switch
 * between them by hiding and showing widgets; whether a search is on is read back from that
 * visibility, with no separate flag. The owner answers the signals by calling the setters, so a
 * click on the search button does not open the field until beginSearch is called. The help balloon
 * is built at its first showing, the add menu anew at each opening.
 */
#include "ui/tools/effects/effects_top_bar.h"

#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/balloon.h"
#include "ui/controls/dropout_balloon.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/helpers/language_change_watch.h"
#include "ui/tools/common/back_button.h"
#include "ui/tools/effects/help_tooltip_widget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>

namespace ui::tools::effects {

namespace {

using ui::common::State;
using ui::common::VisualState;

// The button comes back without a parent, so the caller must put it into the bar's layout, which
// then makes it a child of the bar. The size is worked out here once and stays fixed.
controls::FlatButton* makeBarButton(QString const& icon, controls::FlatButton::Style style, QString const& name)
{
    auto* const button = new controls::FlatButton(icon, 0, QString(), nullptr, style);
    button->setFixedSize(int(30_dpx), int(30_dpy));
    button->setObjectName(name);
    return button;
}

} // namespace

// Holds the bar's parts under two kinds of ownership: the raw pointers are widgets that the
// layouts hand to the Qt parent tree, while the unique_ptr members belong to this object. It is
// destroyed before the bar's QWidget base deletes the children, so the help button still exists
// when the watcher made for it goes.
class EffectsTopBar::Impl
{
public:
    explicit Impl(EffectsTopBar* owner) : owner(owner) {}

    ~Impl()
    {
        // The content is this bar's, not the balloon window's.
        if (balloon)
            balloon->setContentWidget(nullptr);
        // The order matters: the balloon lets go of the content above, then goes itself, and the
        // content is deleted after it.
        balloon.reset();
        helpContent.reset();
        helpWatcher.reset();
    }

    EffectsTopBar* const owner;
    tools::common::BackButton* back = nullptr;
    controls::PlainText* title = nullptr;
    controls::FlatButton* search = nullptr;
    controls::IconedButton* clear = nullptr;
    controls::SvgIconWidget* searchIcon = nullptr;
    controls::LineEdit* field = nullptr;
    QWidget* searchContainer = nullptr;
    controls::FlatButton* favourite = nullptr;
    controls::FlatButton* moveEffects = nullptr;
    controls::FlatButton* add = nullptr;
    controls::FlatButton* help = nullptr;
    std::unique_ptr<controls::helpers::DropoutBalloon> helpWatcher;
    // Null together with the balloon until the first help request; showHelpTooltip makes both in
    // one step.
    std::unique_ptr<HelpTooltipWidget> helpContent;
    std::unique_ptr<controls::Balloon> balloon;
    std::unique_ptr<LanguageChangeWatch> language;
};

// The widgets are made without parents and are adopted when they are added to a layout, so a new
// one must be added to a layout too or nothing will own it.
EffectsTopBar::EffectsTopBar(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    d->back = new tools::common::BackButton(nullptr);
    d->back->setObjectName(QStringLiteral("effectsBackButton"));
    d->title = new controls::PlainText(nullptr);
    d->title->setObjectName(QStringLiteral("effectsTitle"));
    d->title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    d->title->setElidedText(true);

    d->field = new controls::LineEdit(nullptr);
    d->field->setObjectName(QStringLiteral("effectsSearchField"));
    d->searchIcon = new controls::SvgIconWidget(QStringLiteral("tools/virtual_background/search"), nullptr);
    d->field->setPrefixWidget(d->searchIcon);
    d->search = makeBarButton(QStringLiteral("tools/virtual_background/search"), controls::FlatButton::Transparent,
                              QStringLiteral("effectsSearchButton"));
    d->clear = new controls::IconedButton(QStringLiteral("draw_tools/remove_item"), nullptr);
    d->clear->setObjectName(QStringLiteral("effectsSearchClearButton"));
    d->clear->setFixedSize(int(16_dpx), int(16_dpy));
    d->clear->setIconSize(QSize(int(16_dpx), int(16_dpy)));
    d->clear->setBackgroundColor(ui::common::ColorTable(QColor(Qt::transparent)));
    d->searchContainer = new QWidget(nullptr);
    d->searchContainer->setObjectName(QStringLiteral("effectsSearchContainer"));

    d->favourite = makeBarButton(QStringLiteral("tools/effects/header_favourite"),
                                 controls::FlatButton::TransparentToggle, QStringLiteral("effectsFavouriteButton"));
    d->moveEffects = makeBarButton(QStringLiteral("tools/effects/header_move_effects_button"),
                                   controls::FlatButton::Transparent, QStringLiteral("effectsMoveEffectsButton"));
    d->add = makeBarButton(QStringLiteral("tools/effects/add"), controls::FlatButton::Transparent,
                           QStringLiteral("effectsAddButton"));
    d->help = makeBarButton(QStringLiteral("tools/effects/header_help_button"), controls::FlatButton::Transparent,
                            QStringLiteral("effectsHelpButton"));

    d->helpWatcher = std::make_unique<controls::helpers::DropoutBalloon>(d->help);
    // Queued, so the balloon is built and shown from the event loop and not inside the watcher's
    // own handler.
    connect(d->helpWatcher.get(), &controls::helpers::DropoutBalloon::showBalloonIsNeeded, this,
            &EffectsTopBar::showHelpTooltip, Qt::QueuedConnection);

    auto* const bar = new QHBoxLayout(this);
    bar->setContentsMargins(int(8_dpx), int(8_dpy), int(8_dpx), int(8_dpy));
    bar->setSpacing(0);
    bar->addWidget(d->back);
    bar->addSpacing(int(8_dpx));
    // Title and search container both have stretch 1, but one of them is hidden at any time and
    // takes no room, so the other gets the whole free width.
    bar->addWidget(d->title, 1, Qt::AlignVCenter);
    bar->addWidget(d->search);
    bar->addWidget(d->searchContainer, 1);
    bar->addWidget(d->favourite);
    bar->addWidget(d->moveEffects);
    bar->addWidget(d->add);
    bar->addWidget(d->help);

    auto* const container = new QGridLayout(d->searchContainer);
    container->setContentsMargins(int(8_dpx), 0, 0, 0);
    container->setSpacing(0);
    // Field and clear button share cell (0, 0), so the button lies over the right end of the
    // field. The field goes in first: the widget adopted last is stacked on top, and the button
    // has to be there to get its clicks.
    container->addWidget(d->field, 0, 0);
    auto* const clearRow = new QHBoxLayout;
    clearRow->setContentsMargins(0, 0, int(8_dpx), 0);
    clearRow->setSpacing(0);
    clearRow->addWidget(d->clear, 0, Qt::AlignRight | Qt::AlignVCenter);
    container->addLayout(clearRow, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    d->searchContainer->hide();

    // Passed on at once, unlike the clicks below: a slot connected directly to backClicked runs
    // inside the button's own click handling.
    connect(d->back, &controls::BaseButton::clicked, this, &EffectsTopBar::backClicked);
    connect(d->favourite, &controls::BaseButton::clicked, this, &EffectsTopBar::favouriteClicked, Qt::QueuedConnection);
    connect(d->moveEffects, &controls::BaseButton::clicked, this, &EffectsTopBar::moveEffectsClicked,
            Qt::QueuedConnection);
    connect(d->add, &controls::BaseButton::clicked, this, &EffectsTopBar::addClicked, Qt::QueuedConnection);
    connect(d->search, &controls::BaseButton::clicked, this, &EffectsTopBar::beginSearchRequest, Qt::QueuedConnection);
    connect(d->clear, &controls::BaseButton::clicked, this, &EffectsTopBar::endSearchRequest, Qt::QueuedConnection);
    // The text is read when the queued call runs, not when the change happened. If "a" becomes
    // "ab" before the event loop turns, both signals carry "ab".
    connect(
        d->field, &controls::LineEdit::textChanged, this, [this] { emit searchTextChanged(d->field->text()); },
        Qt::QueuedConnection);

    // Without a theme manager the bar keeps the look it gets from the direct call below.
    if (ui::common::theme::ThemeManager* const themes = ui::common::themeManager())
        connect(themes, &ui::common::theme::ThemeManager::themeChanged, this, &EffectsTopBar::updateTheme,
                Qt::QueuedConnection);
    updateTheme();
    d->language = std::make_unique<LanguageChangeWatch>([this] { retranslateUI(); });
    retranslateUI();
}

EffectsTopBar::~EffectsTopBar() = default;

// Runs from the constructor, on theme changes and before each showing of the balloon. With no
// current theme the old colours and font stay.
void EffectsTopBar::updateTheme()
{
    if (std::shared_ptr<ui::common::theme::Theme> const theme = ui::common::currentTheme()) {
        d->title->setTextColor(theme->text().color(State(0, VisualState::hover)));
        d->title->setFont(theme->titleFont());
        if (d->balloon)
            d->balloon->setBackground(QBrush(theme->header().color(State(0, VisualState::normal)), Qt::SolidPattern));
    }
}

void EffectsTopBar::showHelpTooltip()
{
    // The bounding widget is the parent the bar has at this moment; later showings do not set it
    // again.
    if (!d->balloon) {
        d->helpContent = std::make_unique<HelpTooltipWidget>();
        d->balloon = std::make_unique<controls::Balloon>(true);
        d->balloon->setContentWidget(d->helpContent.get());
        d->balloon->setBoundWidget(parentWidget(), QMargins());
    }
    // Theme changes that came before the balloon existed could not reach it, so the background is
    // set here before it shows. The width is renewed as well, because the bar may have been
    // resized since the last time.
    updateTheme();
    d->helpContent->setFixedWidth(width());
    d->balloon->show(d->help, Qt::BottomEdge, QRect(), true);
}

HelpTooltipWidget* EffectsTopBar::helpContent() const
{
    return d->helpContent.get();
}

// Only the tooltip is kept translated here. The menu's texts are looked up at each opening, and
// the title and the placeholder come from the owner, who has to set them again after a language
// change.
void EffectsTopBar::retranslateUI()
{
    d->moveEffects->setToolTip(QCoreApplication::translate("EffectTab", "Move Effects"), Qt::BottomEdge);
}

void EffectsTopBar::setTitle(QString const& title)
{
    d->title->setText(title);
}

QString EffectsTopBar::title() const
{
    return d->title->text();
}

void EffectsTopBar::setBackVisible(bool visible)
{
    d->back->setVisible(visible);
    // The spacer behind the back button stays in the row when the button is hidden. At scale 1 the
    // title's text then starts at 8 (bar margin) + 8 (spacer) + 8 (this margin) = 24.
    d->title->setContentsMargins(visible ? 0 : int(8_dpx), 0, 0, 0);
}

void EffectsTopBar::setFavouriteVisible(bool visible)
{
    d->favourite->setVisible(visible);
}

void EffectsTopBar::setFavouriteActive(bool active)
{
    // The toggle has two states, 0 for off and 1 for on.
    d->favourite->activateState(active ? 1 : 0);
}

void EffectsTopBar::setMoveEffectsButtonVisible(bool visible)
{
    d->moveEffects->setVisible(visible);
}

void EffectsTopBar::setHelpButtonVisible(bool visible)
{
    d->help->setVisible(visible);
}

void EffectsTopBar::setSearchPlaceholder(QString const& text)
{
    d->field->setPlaceholderText(text);
}

void EffectsTopBar::beginSearch()
{
    d->title->hide();
    d->search->hide();
    d->searchContainer->show();
    // Focus comes after show(), since a field in a hidden container cannot take it yet.
    d->field->setFocus(Qt::OtherFocusReason);
}

void EffectsTopBar::endSearch()
{
    d->searchContainer->hide();
    d->search->show();
    d->title->show();
    // A textChanged raised by this is delivered queued, so searchTextChanged can still arrive,
    // with an empty text, after the search has closed.
    d->field->clear();
}

bool EffectsTopBar::isSearching() const
{
    // isHidden() tells whether the container itself was hidden, so the answer is right even while
    // the bar or its window is not on screen; isVisible() would be false then.
    return !d->searchContainer->isHidden();
}

void EffectsTopBar::showAddMenu(bool withCreateFolder)
{
    controls::menu::Menu menu;
    QAction* const store = menu.addAction(QStringLiteral("tools/effects/asset_store_icon"),
                                          QCoreApplication::translate("EffectTab", "Upload From Asset Store"));
    // The menu and its actions live only for this call. A queued signal is held for the bar and
    // does not need its sender any more, so the choice still arrives after the menu is gone.
    connect(store, &QAction::triggered, this, &EffectsTopBar::uploadFromAssetStore, Qt::QueuedConnection);
    QAction* const computer = menu.addAction(QCoreApplication::translate("EffectTab", "Upload From Computer"));
    connect(computer, &QAction::triggered, this, &EffectsTopBar::uploadFromComputer, Qt::QueuedConnection);
    if (withCreateFolder) {
        menu.addSeparator();
        QAction* const folder = menu.addAction(QCoreApplication::translate("EffectTab", "Create New Folder"));
        connect(folder, &QAction::triggered, this, &EffectsTopBar::createNewFolder, Qt::QueuedConnection);
    }
    // Worked out in the bar's coordinates. At scale 1, with a bar 300 wide and a menu 180 wide, x
    // = 300 - 10 - 180 = 110, which leaves the 10 points at the right.
    int const x = width() - int(10_dpx) - menu.qMenu()->sizeHint().width();
    int const y = d->add->y() + d->add->height();
    // The second argument is the middle of the add button measured from the menu's left edge. In
    // the same example, with the help button shown, the add button starts at 300 - 8 - 30 - 30 =
    // 232, which gives 232 - 110 + 15 = 137.
    menu.execWithOrigin(mapToGlobal(QPoint(x, y)), d->add->x() - x + d->add->width() / 2);
}

// This and the accessors below lend pointers to the bar's own children; they are valid as long as
// the bar and must not be deleted.
controls::FlatButton* EffectsTopBar::searchButton() const
{
    return d->search;
}

controls::FlatButton* EffectsTopBar::favouriteButton() const
{
    return d->favourite;
}

controls::FlatButton* EffectsTopBar::moveEffectsButton() const
{
    return d->moveEffects;
}

controls::FlatButton* EffectsTopBar::addButton() const
{
    return d->add;
}

controls::FlatButton* EffectsTopBar::helpButton() const
{
    return d->help;
}

QWidget* EffectsTopBar::backButton() const
{
    return d->back;
}

QWidget* EffectsTopBar::clearButton() const
{
    return d->clear;
}

controls::LineEdit* EffectsTopBar::searchField() const
{
    return d->field;
}

controls::PlainText* EffectsTopBar::titleText() const
{
    return d->title;
}

} // namespace ui::tools::effects

#include "moc_effects_top_bar.cpp"
