/*
 * Builds the bar and acts as the view for LiteBottomBarPresenter. The presenter's constructor
 * calls back into Impl to make the buttons and set the microphone state; after that a click on the
 * microphone button goes to the presenter, which answers with showMicrophonesMenu, and a chosen
 * item goes back to it as a device ID. The scenes-panel button bypasses the presenter and emits a
 * signal of the bar. Colours come from the current theme, at the start and after each theme
 * change.
 */
#include "ui/video/lite_bottom_bar.h"

#include "core/facade/facades.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/menu/menu.h"
#include "ui/controls/menu/text_action.h"
#include "ui/controls/simple_colored_widget.h"
#include "ui/controls/tabs/combo_tab_button.h"
#include "ui/video/i_lite_bottom_bar.h"
#include "ui/video/lite_bottom_bar_presenter.h"

#include <QAction>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPointer>

namespace ui::video {

namespace {

using ui::common::State;
using ui::common::VisualState;
using ui::common::types::DPIX;
using ui::common::types::DPIY;
using ui::controls::tabs::ArrowDirection;
using ui::controls::tabs::ComboTabButtonIcon;

} // namespace

class LiteBottomBar::Impl : public QObject, public ILiteBottomBar
{
public:
    Impl(LiteBottomBar* owner) : owner(owner), background(new ui::controls::SimpleColoredWidget(owner)) {}

    ~Impl() override
    {
        // The presenter goes first: it may still speak to the view while it lets go of the mixer.
        delete presenter;
        presenter = nullptr;
    }

    // Runs inside the presenter's constructor, while the presenter member is still null; the click
    // handlers test it for that reason. If the microphone button is not wanted, microphoneButton
    // stays null and the other methods skip it.
    void initButtons(bool showMicrophoneButton) override
    {
        if (showMicrophoneButton) {
            microphoneButton = new ComboTabButtonIcon(QStringLiteral("microphone"), false, Qt::Edge(2));
            microphoneButton->setFixedSize(int(DPIX(56)), int(DPIY(46)));
            microphoneButton->rotateContext(ArrowDirection::Up);
            connect(microphoneButton, &ComboTabButtonIcon::showContextContent, this,
                    &Impl::contextMicrophonesButtonClicked);
        }
        scenePanelButton = new ComboTabButtonIcon(QStringLiteral("scene_panel"), false, Qt::Edge(2));
        scenePanelButton->setFixedSize(int(DPIX(56)), int(DPIY(46)));
        connect(scenePanelButton, &ComboTabButtonIcon::showContextContent, this, &Impl::contextScenePanelButtonClicked);

        auto* const barLayout = new QHBoxLayout(owner);
        barLayout->setContentsMargins(0, 0, 0, 0);
        barLayout->setSpacing(0);
        barLayout->addWidget(background);

        auto* const backgroundLayout = new QHBoxLayout(background);
        backgroundLayout->setContentsMargins(0, 0, 0, 0);
        backgroundLayout->setSpacing(0);
        auto* const buttons = new QHBoxLayout();
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(0);
        // The buttons were made without a parent; once this layout joins the background's layout,
        // Qt makes the background their parent and so their owner.
        buttons->addWidget(scenePanelButton, 0, Qt::AlignVCenter);
        if (microphoneButton)
            buttons->addWidget(microphoneButton, 0, Qt::AlignVCenter);
        backgroundLayout->addLayout(buttons);
        backgroundLayout->addStretch(1);
        auto* const trailing = new QHBoxLayout();
        trailing->setContentsMargins(0, 0, 0, 0);
        trailing->setSpacing(0);
        backgroundLayout->addLayout(trailing);

        if (auto* const manager = ui::common::themeManager())
            connect(manager, &ui::common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
    }

    void showMicrophonesMenu(QStringList const& available, QStringList const& inMix,
                             QString const& systemSoundName) override
    {
        if (!microphoneButton)
            return;
        ui::controls::menu::Menu menu;
        // Guarded, since the button may be destroyed while the menu is open, and the handler would
        // then touch a dead object.
        QPointer<ComboTabButtonIcon> const button = microphoneButton;
        auto const hidden = [button] {
            if (button)
                emit button->contextContentHidden();
        };
        connect(&menu, &ui::controls::menu::Menu::hidenByMouseClick, this, hidden);
        connect(&menu, &ui::controls::menu::Menu::triggered, this, hidden);
        for (QString const& name : available) {
            QString const text =
                name == systemSoundName ? QCoreApplication::translate("AudioDevices", "System sound") : name;
            auto* const action = new ui::controls::menu::TextAction(text, QString(), nullptr);
            // The ID travels with the action because the shown text may be a translation;
            // microphoneMenuItemTriggered reads it back.
            action->setData(name);
            menu.addAction(action);
            if (inMix.contains(name, Qt::CaseSensitive))
                action->setLeftIcon(QStringLiteral("menu_check"), 0);
            connect(action, &QAction::triggered, this, &Impl::microphoneMenuItemTriggered);
        }
        menuOpen = &menu;
        int const height = menu.qMenu() ? menu.qMenu()->sizeHint().height() : 0;
        // Shifts the menu up by its own height so that it ends where the button begins: with the
        // button at a global y of 900 and a menu 120 high, it opens at 780.
        menu.exec(microphoneButton->mapToGlobal(QPoint(0, -height)));
        menuOpen = nullptr;
    }

    void setMicrophonesActive(bool active) override
    {
        // State 0 stands for active and 1 for inactive; updateTheme gives state 1 its own colours,
        // taken from the accent.
        if (microphoneButton)
            microphoneButton->setIconState(State(active ? 0 : 1, VisualState::normal));
        microphonesActive = active;
    }

    void contextMicrophonesButtonClicked()
    {
        if (presenter)
            presenter->activateMicrophonesChoice();
    }

    void contextScenePanelButtonClicked()
    {
        emit owner->changeScenePanelVisibility();
        // No menu opens here, so the end of the button's content is signalled at once, whereas the
        // microphone button waits for its menu's signals.
        if (scenePanelButton)
            emit scenePanelButton->contextContentHidden();
    }

    void microphoneMenuItemTriggered()
    {
        // sender() is the action only while this runs as a slot of its triggered signal; called
        // outside a slot it would be null and nothing would happen.
        auto* const action = qobject_cast<QAction*>(sender());
        if (action && presenter)
            presenter->activateMicrophone(action->data().toString());
    }

    void updateTheme()
    {
        // With no current theme the previous colours stay.
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        background->setColor(theme->backgroundMiddle());
        ui::common::ColorTable colors(theme->backgroundMiddle(), theme->controls().hover(0),
                                      theme->controls().pressed(0), theme->backgroundDark());
        colors.setStateColors(1, theme->accent().normal(0));
        if (microphoneButton)
            microphoneButton->setBackgroundColors(colors);
        if (scenePanelButton)
            scenePanelButton->setBackgroundColors(colors);
    }

    LiteBottomBar* const owner;
    LiteBottomBarPresenter* presenter = nullptr;
    ui::controls::SimpleColoredWidget* const background;
    ComboTabButtonIcon* microphoneButton = nullptr;
    ComboTabButtonIcon* scenePanelButton = nullptr;
    ui::controls::menu::Menu* menuOpen = nullptr;
    bool microphonesActive = false;
};

LiteBottomBar::LiteBottomBar(core::facade::Facades* core, core::feature::IHiddenFeatures const* hiddenFeatures,
                             QWidget* parent)
    : QWidget(parent), d(new Impl(this))
{
    // Impl has to exist first: the presenter calls initButtons and setMicrophonesActive on it
    // before its own constructor returns.
    d->presenter = new LiteBottomBarPresenter(d, core, hiddenFeatures);
}

LiteBottomBar::~LiteBottomBar()
{
    // Deleted here, before the QWidget base destroys the child widgets, so that the buttons still
    // exist while the presenter goes.
    delete d;
    d = nullptr;
}

void LiteBottomBar::setVisibilityScenePanel(bool shown)
{
    if (d->scenePanelButton)
        d->scenePanelButton->rotateContext(shown ? ArrowDirection::Up : ArrowDirection::Down);
}

} // namespace ui::video

#include "moc_lite_bottom_bar.cpp"
