/*
 * Builds the row of transport buttons and links it to the presenter. A click goes to the
 * presenter, which acts on the layers facade; the answer comes back through the view interface
 * that the nested Impl implements, and there the button states are set. The looping mode is the
 * one piece of player state kept here, because the repeat button's tool tip must be rebuilt from
 * it when the language changes. Nothing reaches a layer until setLayer has named one.
 */
#include "ui/tools/player_settings/control_panel.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/flat_button.h"
#include "ui/dialogs/playlist_settings_dialog.h"
#include "ui/helpers/dpi.h"
#include "ui/tools/player_settings/control_panel_presenter.h"
#include "ui/tools/player_settings/i_control_panel_view.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>

namespace ui::tools::player_settings {

namespace {

using controls::FlatButton;

FlatButton* makeTransportButton(QString const& name, QString const& icon, FlatButton::Style style,
                                FlatButton::RoundingType rounding)
{
    // Made without a parent: adding the button to the row's layout hands it to the panel, which
    // then owns it.
    auto* const button = new FlatButton(nullptr, style);
    button->setObjectName(name);
    button->setIconPath(icon);
    button->setRoundingType(rounding);
    button->setFixedSize(ui::helpers::considerDpi(QSize(50, 30)));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// What the next press of the repeat button selects, by the mode in force.
QString repeatToolTip(int mode)
{
    // The text runs one step ahead of the button: in mode 1, where the list repeats, it reads
    // "Item Repeat", because the next press leads to mode 2. A mode outside 0 to 2 gives an empty
    // text, hence no tool tip.
    switch (mode) {
    case 0:
        return QCoreApplication::translate("Mix", "Repeat");
    case 1:
        return QCoreApplication::translate("VideoPlaylist", "Item Repeat");
    case 2:
        return QCoreApplication::translate("VideoPlaylist", "Don't repeat");
    default:
        return QString();
    }
}

} // namespace

// A QObject so that it can be the context of the click connections, which end with it. The buttons
// belong to the panel and are still there while this object is destroyed.
class ControlPanel::Impl : public QObject, public IControlPanelView
{
public:
    Impl(ControlPanel* owner, core::facade::Facades* core) : owner(owner), core(core)
    {
        // No rounded corners on the middle one: the three form one group.
        previousButton = makeTransportButton(QStringLiteral("playerPrevious"), QStringLiteral("common_play_prev"),
                                             FlatButton::Controls, FlatButton::Left);
        playButton = makeTransportButton(QStringLiteral("playerPlayPause"), QStringLiteral("common_play_pause"),
                                         FlatButton::Controls, FlatButton::RoundingType(5));
        nextButton = makeTransportButton(QStringLiteral("playerNext"), QStringLiteral("common_play_next"),
                                         FlatButton::Controls, FlatButton::Right);
        repeatButton = makeTransportButton(QStringLiteral("playerRepeat"), QStringLiteral("common_repeat_accent"),
                                           FlatButton::Toggle, FlatButton::Left);
        shuffleButton = makeTransportButton(QStringLiteral("playerShuffle"), QStringLiteral("common_shuffle_accent"),
                                            FlatButton::Toggle, FlatButton::Right);
        // The same state that setPlaybackMode(true) selects; it stands until the presenter first
        // reports a mode.
        playButton->activateState(1);
        // The lambdas read the presenter when a click arrives, not now, so they can be connected
        // before it is made at the end of this constructor.
        connect(previousButton, &controls::BaseButton::clicked, this, [this] { presenter->previous(); });
        connect(playButton, &controls::BaseButton::clicked, this, [this] { presenter->playPause(); });
        connect(nextButton, &controls::BaseButton::clicked, this, [this] { presenter->next(); });
        connect(repeatButton, &controls::BaseButton::clicked, this, [this] { presenter->setNextLoopingMode(); });
        connect(shuffleButton, &controls::BaseButton::clicked, this, [this] { presenter->switchShuffle(); });

        auto* const row = new QHBoxLayout(owner);
        row->setContentsMargins(int(16_dpx), 0, int(16_dpx), int(10_dpy));
        row->setSpacing(0);
        row->addWidget(previousButton, 0, Qt::AlignLeft);
        row->addWidget(playButton, 0, Qt::AlignLeft);
        row->addWidget(nextButton, 0, Qt::AlignLeft);
        row->addStretch(1);
        row->addWidget(repeatButton);
        row->addSpacing(int(2_dpx));
        row->addWidget(shuffleButton);

        retranslate();
        // Made last, since it is handed this object as its view and the view's methods use the
        // buttons.
        presenter = std::make_unique<ControlPanelPresenter>(this, core);
    }

    void retranslate() { repeatButton->setToolTip(repeatToolTip(loopingMode)); }

    void setPlaybackMode(bool playing) override { playButton->activateState(playing ? 1 : 0); }

    void setShuffleMode(bool shuffled) override
    {
        shuffleButton->activate(FlatButton::StandardState(shuffled ? 1 : 0));
    }

    void setLoopingMode(int mode) override
    {
        // Stored before retranslate, which reads it to choose the tool tip.
        loopingMode = mode;
        // Modes 1 and 2 map to the states of the same number and anything else to state 0, so an
        // unexpected 7 shows as no repeat.
        repeatButton->activate(FlatButton::StandardState(mode == 2 ? 2 : mode == 1 ? 1 : 0));
        retranslate();
    }

    void showPlaylistSettings(int layerId) override { ui::dialogs::PlaylistSettingsDialog::showFor(core, layerId); }

    ControlPanel* const owner;
    core::facade::Facades* const core;
    FlatButton* previousButton = nullptr;
    FlatButton* playButton = nullptr;
    FlatButton* nextButton = nullptr;
    FlatButton* repeatButton = nullptr;
    FlatButton* shuffleButton = nullptr;
    int loopingMode = 0;
    // Declared last and so destroyed first, while the view it points to is still whole.
    std::unique_ptr<ControlPanelPresenter> presenter;
};

ControlPanel::ControlPanel(core::facade::Facades* core, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, core))
{}

ControlPanel::~ControlPanel() = default;

void ControlPanel::setLayer(int layerId)
{
    d->presenter->setLayer(layerId);
}

void ControlPanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

} // namespace ui::tools::player_settings

#include "moc_control_panel.cpp"
