#include "ui/video/playlist_widget.h"

#include "libcore/video/player/i_player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/transition/transition.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/trans/duration.h"
#include "ui/dialogs/trans/type_list.h"
#include "ui/dialogs/trans/type_preview_combo_widget.h"
#include "ui/dialogs/trans/type_preview_selector.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QVBoxLayout>
#include <QVector>

#include <cstdint>

namespace ui::video {

namespace {

using Seconds = core::video::player::PlayList::Seconds;

QVector<int> const& presetDurations()
{
    static QVector<int> const presets{3, 5, 10, 20, 30, 60, 120, 180, 300, 600};
    return presets;
}

// Whole minutes from a minute on, the remainder dropped: 90 seconds read "1m".
QString durationLabel(std::uint32_t seconds)
{
    if (seconds < 60)
        return QString::number(seconds) + QCoreApplication::translate("Mix", "s");
    return QString::number(seconds / 60) + QCoreApplication::translate("Mix", "m");
}

} // namespace

class PlaylistWidget::Impl : public QObject
{
public:
    explicit Impl(QWidget* owner) : owner(owner) {}

    void retranslate()
    {
        itemsTitle->setText(QCoreApplication::translate("PlayListTab", "Items Duration"));
        transitionTitle->setText(QCoreApplication::translate("PlayListTab", "Transition"));
        speedTitle->setText(QCoreApplication::translate("TextTab", "Speed"));
    }

    void showCommonDuration()
    {
        std::int64_t const seconds = playlist->commonDuration().count();
        int const row = presetDurations().indexOf(int(seconds));
        if (row >= 0 && presetDurations()[row] == seconds)
            durationBox->setCurrentIndex(row);
        else {
            // The list cannot be left without a current row otherwise, and a row left current would claim a duration
            // the playlist no longer has; the rows come back with the wording they were built with.
            if (durationBox->currentIndex() >= 0)
                fillDurationBox();
            durationBox->setPlaceholderText(durationLabel(std::uint32_t(seconds)));
        }
    }

    void fillDurationBox()
    {
        if (rowTexts.isEmpty())
            for (int const seconds : presetDurations())
                rowTexts << durationLabel(std::uint32_t(seconds));
        durationBox->clear();
        for (int row = 0; row < presetDurations().size(); ++row)
            durationBox->addItem(rowTexts[row], QVariant(presetDurations()[row]), true, false, QFont());
    }

    void showTransitionDuration()
    {
        preview->setDuration(transition->duration());
        durationEditor->setDuration(transition->duration());
    }

    void showTransitionType()
    {
        typeList->setCurrentType(transition->type());
        preview->setType(transition->type());
    }

    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        for (auto* const caption : {itemsTitle, transitionTitle, speedTitle}) {
            caption->setTextColor(theme->text().normal(0));
            caption->setFont(theme->titleFont());
        }
        QPalette palette = owner->palette();
        palette.setBrush(QPalette::All, QPalette::Window, QBrush(theme->backgroundDark(), Qt::SolidPattern));
        owner->setPalette(palette);
        owner->update();
    }

    void onDurationSelected(int row)
    {
        if (!playlist)
            return;
        QVariant const data = durationBox->itemData(row);
        if (data.isValid())
            playlist->setCommonDuration(Seconds(data.toInt()));
    }

    void onTransitionTypeClicked(core::video::transition::Type type)
    {
        if (transition)
            transition->setType(type);
    }

    void onTransitionDurationEdited(std::chrono::milliseconds duration)
    {
        if (transition)
            transition->setDuration(duration);
    }

    void onCommonDurationChanged()
    {
        if (playlist)
            showCommonDuration();
    }

    void onTransitionDurationChanged()
    {
        if (transition)
            showTransitionDuration();
    }

    void onTransitionTypeChanged()
    {
        if (transition)
            showTransitionType();
    }

    QWidget* const owner;
    core::video::player::IPlayer* player = nullptr;
    QSharedPointer<core::video::player::PlayList> playlist;
    // Guarded: the player owns it, and a player that goes first must not leave the page a dangling pointer.
    QPointer<core::video::transition::Transition> transition;
    ui::controls::ComboBox* durationBox = nullptr;
    bool itemsFilled = false;
    QStringList rowTexts;
    ui::controls::PlainText* itemsTitle = nullptr;
    ui::controls::PlainText* transitionTitle = nullptr;
    ui::controls::PlainText* speedTitle = nullptr;
    ui::dialogs::trans::TypePreviewComboWidget* preview = nullptr;
    ui::dialogs::trans::Duration* durationEditor = nullptr;
    ui::dialogs::trans::TypeList* typeList = nullptr;
};

PlaylistWidget::PlaylistWidget(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this))
{
    d->itemsTitle = new ui::controls::PlainText(nullptr);
    d->transitionTitle = new ui::controls::PlainText(nullptr);
    d->speedTitle = new ui::controls::PlainText(nullptr);
    d->durationBox = new ui::controls::ComboBox(false, nullptr);
    d->durationBox->setFixedSize(268_dpx, 30_dpy);
    d->preview = new ui::dialogs::trans::TypePreviewComboWidget(nullptr);
    d->durationEditor = new ui::dialogs::trans::Duration(nullptr);
    d->typeList = new ui::dialogs::trans::TypeList(false, nullptr);

    connect(d->durationBox, &ui::controls::ComboBox::activated, d.get(),
            [this](int row, int) { d->onDurationSelected(row); });
    connect(d->preview->selector(), &ui::dialogs::trans::TypePreviewSelector::typeSelected, d.get(),
            [this](core::video::transition::Type type) { d->onTransitionTypeClicked(type); });
    connect(d->durationEditor, &ui::dialogs::trans::Duration::durationChanged, d.get(),
            [this](std::chrono::milliseconds duration) { d->onTransitionDurationEdited(duration); });
    connect(d->typeList, &ui::dialogs::trans::TypeList::typeClicked, d.get(),
            [this](core::video::transition::Type type) { d->onTransitionTypeClicked(type); });
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->onThemeChanged(); },
            Qt::QueuedConnection);

    auto* const root = new QVBoxLayout(this);
    root->setContentsMargins(6_dpx, 8_dpy, 6_dpx, 16_dpy);
    root->setSpacing(0);

    auto* const items = new QVBoxLayout;
    items->setContentsMargins(8_dpx, 0, 8_dpx, 0);
    items->setSpacing(0);
    items->addWidget(d->itemsTitle, 0, Qt::AlignLeft);
    items->addSpacing(13_dpy);
    items->addWidget(d->durationBox);
    items->addSpacing(12_dpy);
    root->addLayout(items);

    auto* const grid = new QGridLayout;
    grid->setContentsMargins(8_dpx, 0, 8_dpx, 0);
    grid->setSpacing(8_dpx);
    grid->addWidget(d->transitionTitle, 0, 0, Qt::AlignLeft);
    grid->addWidget(d->speedTitle, 0, 1, Qt::AlignLeft);
    grid->addWidget(d->typeList, 1, 0, Qt::AlignLeft);
    grid->addWidget(d->durationEditor, 1, 1, Qt::AlignLeft);
    root->addLayout(grid);

    root->addSpacing(10_dpy);

    auto* const previewRow = new QHBoxLayout;
    previewRow->setContentsMargins(0, 0, 0, 0);
    previewRow->setSpacing(0);
    previewRow->addStretch();
    previewRow->addWidget(d->preview);
    previewRow->addStretch();
    root->addLayout(previewRow);

    d->onThemeChanged();
    d->retranslate();
}

PlaylistWidget::~PlaylistWidget() = default;

void PlaylistWidget::setPlayer(core::video::player::IPlayer* player)
{
    if (!player || player == d->player)
        return;
    if (d->player)
        d->player->disconnect(d.get());
    if (d->playlist)
        d->playlist->disconnect(d.get());
    if (d->transition)
        d->transition->disconnect(d.get());

    d->player = player;
    d->playlist = player->playlist();
    d->transition = &player->transition();

    if (!d->itemsFilled) {
        d->itemsFilled = true;
        d->fillDurationBox();
    }

    if (d->playlist) {
        d->showCommonDuration();
        connect(
            d->playlist.data(), &core::video::player::PlayList::commonDurationChanged, d.get(),
            [this] { d->onCommonDurationChanged(); }, Qt::QueuedConnection);
    }
    if (d->transition) {
        connect(
            d->transition.data(), &core::video::transition::Transition::durationChanged, d.get(),
            [this] { d->onTransitionDurationChanged(); }, Qt::QueuedConnection);
        d->showTransitionDuration();
        connect(
            d->transition.data(), &core::video::transition::Transition::typeChanged, d.get(),
            [this] { d->onTransitionTypeChanged(); }, Qt::QueuedConnection);
        d->showTransitionType();
    }
}

void PlaylistWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

void PlaylistWidget::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (auto const theme = ui::common::currentTheme()) {
        QPainter painter(this);
        painter.fillRect(rect(), theme->backgroundLight());
    }
}

} // namespace ui::video

#include "moc_playlist_widget.cpp"
