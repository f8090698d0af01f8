/*
 * Shows and edits the duration, transition type and transition speed of one layer's playlist. The
 * constructor builds the controls and wires them to Impl, but edits do nothing until setLayer
 * binds a facade and a layer. An edit goes straight to the facade and does not touch the stored
 * settings; the facade's queued playlistSettingsChanged report brings the new values to show,
 * which updates only the controls whose value differs. So the facade holds the truth, and Impl's
 * copy records just what the controls display.
 */
#include "ui/video/playlist_widget.h"

#include "core/facade/layers.h"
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
#include <QStringList>
#include <QVBoxLayout>
#include <QVector>

#include <cstdint>
#include <optional>

namespace ui::video {

namespace {

// The position in this list is the row in the duration box: 30 is at index 4 and so is row 4.
// fillDurationBox and showCommonDuration both rely on that, so the order may change only here.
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

// A QObject so that it can be the context of the connections: they end with it, and setLayer can
// cut the facade's by naming it as receiver.
class PlaylistWidget::Impl : public QObject
{
public:
    explicit Impl(QWidget* owner) : owner(owner) {}

    // Rewords the three captions only; the row texts stay in rowTexts as first made.
    void retranslate()
    {
        itemsTitle->setText(QCoreApplication::translate("PlayListTab", "Items Duration"));
        transitionTitle->setText(QCoreApplication::translate("PlayListTab", "Transition"));
        speedTitle->setText(QCoreApplication::translate("TextTab", "Speed"));
    }

    // Selects the preset row, or shows any other duration as placeholder text: 30 selects row 4,
    // while 45 is not in the list and reads "45s".
    void showCommonDuration(std::int64_t seconds)
    {
        int const row = presetDurations().indexOf(int(seconds));
        // Compares again at full width, because the cast to int may have cut the value. On a
        // 32-bit int 4294967301 becomes 5 and finds row 1, but 5 is not 4294967301, so no wrong
        // row is selected.
        if (row >= 0 && presetDurations()[row] == seconds)
            durationBox->setCurrentIndex(row);
        else {
            // The list cannot be left without a current row otherwise, and a row left current would claim a duration
            // the playlist no longer has; the rows come back with the wording they were built with.
            if (durationBox->currentIndex() >= 0)
                fillDurationBox();
            // Uses the same wording as the rows, so 90 shows as "1m".
            durationBox->setPlaceholderText(durationLabel(std::uint32_t(seconds)));
        }
    }

    void fillDurationBox()
    {
        // The texts are made on the first fill and used again on later ones, so a refill never
        // mixes two languages in the list.
        if (rowTexts.isEmpty())
            for (int const seconds : presetDurations())
                rowTexts << durationLabel(std::uint32_t(seconds));
        durationBox->clear();
        // The seconds go along as item data, which onDurationSelected sends to the facade; the
        // text is only for reading.
        for (int row = 0; row < presetDurations().size(); ++row)
            durationBox->addItem(rowTexts[row], QVariant(presetDurations()[row]), true, false, QFont());
    }

    // The preview gets the same duration as the editor, so it plays at the speed that is set.
    void showTransitionDuration(std::chrono::milliseconds duration)
    {
        preview->setDuration(duration);
        durationEditor->setDuration(duration);
    }

    void showTransitionType(core::video::transition::Type type)
    {
        typeList->setCurrentType(type);
        preview->setType(type);
    }

    // Each control is set again only when its value changed, as each engine object told of its own change.
    void show(core::facade::PlaylistSettings const& settings)
    {
        // shown is empty after a new binding, so each of the three tests passes and every control
        // is set.
        if (!shown || shown->itemsDurationSeconds != settings.itemsDurationSeconds)
            showCommonDuration(settings.itemsDurationSeconds);
        if (!shown || shown->transitionDuration != settings.transitionDuration)
            showTransitionDuration(settings.transitionDuration);
        if (!shown || shown->transition != settings.transition)
            showTransitionType(settings.transition);
        // Stored last, as the tests above need the previous values.
        shown = settings;
    }

    // Runs from the constructor and again on each theme change. Without a theme it leaves colours
    // and fonts as they are.
    void onThemeChanged()
    {
        auto const theme = ui::common::currentTheme();
        if (!theme)
            return;
        // Needs the three captions to exist, so the constructor calls this only after making them.
        for (auto* const caption : {itemsTitle, transitionTitle, speedTitle}) {
            caption->setTextColor(theme->text().normal(0));
            caption->setFont(theme->titleFont());
        }
        QPalette palette = owner->palette();
        palette.setBrush(QPalette::All, QPalette::Window, QBrush(theme->backgroundDark(), Qt::SolidPattern));
        owner->setPalette(palette);
        owner->update();
    }

    // A row without data gives an invalid QVariant and is ignored, as is a choice made before a
    // layer is bound.
    void onDurationSelected(int row)
    {
        QVariant const data = durationBox->itemData(row);
        if (layers && data.isValid())
            layers->setItemsDuration(layerId, data.toInt());
    }

    // Serves both the type list and the preview's selector. Neither sets the other directly; both
    // follow when the facade reports the change.
    void onTransitionTypeClicked(core::video::transition::Type type)
    {
        if (layers)
            layers->setTransitionType(layerId, type);
    }

    void onTransitionDurationEdited(std::chrono::milliseconds duration)
    {
        if (layers)
            layers->setTransitionDuration(layerId, duration);
    }

    // The facade reports for all its layers, so others are dropped here. This also drops a report
    // that was queued for the previous layer and arrives after setLayer has moved on.
    void onSettingsChanged(int changedLayer, core::facade::PlaylistSettings const& settings)
    {
        if (changedLayer == layerId)
            show(settings);
    }

    QWidget* const owner;
    // Guarded: a facade that goes first must not leave the page a dangling pointer.
    QPointer<core::facade::Layers> layers;
    // Has a meaning only while layers is set.
    int layerId = 0;
    // What the controls show now; nothing before the first layer is bound.
    std::optional<core::facade::PlaylistSettings> shown;
    // The controls are created by the widget's constructor and owned by the widget once its layout
    // takes them in; Impl only points to them.
    ui::controls::ComboBox* durationBox = nullptr;
    // Set by the first successful setLayer, so that binding another layer does not fill the box
    // again.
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
    // Created without a parent: the layouts below hand them to this widget.
    d->itemsTitle = new ui::controls::PlainText(nullptr);
    d->transitionTitle = new ui::controls::PlainText(nullptr);
    d->speedTitle = new ui::controls::PlainText(nullptr);
    d->durationBox = new ui::controls::ComboBox(false, nullptr);
    d->durationBox->setFixedSize(268_dpx, 30_dpy);
    d->preview = new ui::dialogs::trans::TypePreviewComboWidget(nullptr);
    d->durationEditor = new ui::dialogs::trans::Duration(nullptr);
    d->typeList = new ui::dialogs::trans::TypeList(false, nullptr);

    // Impl is the context of these connections, so none of the lambdas runs once d is destroyed,
    // although the controls live a little longer.
    connect(d->durationBox, &ui::controls::ComboBox::activated, d.get(),
            [this](int row, int) { d->onDurationSelected(row); });
    connect(d->preview->selector(), &ui::dialogs::trans::TypePreviewSelector::typeSelected, d.get(),
            [this](core::video::transition::Type type) { d->onTransitionTypeClicked(type); });
    connect(d->durationEditor, &ui::dialogs::trans::Duration::durationChanged, d.get(),
            [this](std::chrono::milliseconds duration) { d->onTransitionDurationEdited(duration); });
    connect(d->typeList, &ui::dialogs::trans::TypeList::typeClicked, d.get(),
            [this](core::video::transition::Type type) { d->onTransitionTypeClicked(type); });
    // Queued, so the page restyles itself from the event loop after the theme manager has finished
    // sending its signal.
    if (auto* const manager = ui::common::themeManager())
        connect(
            manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->onThemeChanged(); },
            Qt::QueuedConnection);

    // Installed on the widget first, so the layouts added to it pass their controls on to the
    // widget as children.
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

    // Both calls use the captions and must stay after their creation.
    d->onThemeChanged();
    d->retranslate();
}

// d goes before the QWidget base deletes the child controls, and its end cuts the connections from
// them.
PlaylistWidget::~PlaylistWidget() = default;

void PlaylistWidget::setLayer(core::facade::Layers* layers, int layerId)
{
    if (!layers || (layers == d->layers && layerId == d->layerId))
        return;
    // Read before anything is changed: if the new layer has gone, the page stays bound to the one
    // it showed.
    std::optional<core::facade::PlaylistSettings> const settings = layers->playlistSettings(layerId);
    if (!settings)
        return;
    // Without this, moving between two layers of one facade would add a second connection, and
    // each report would be handled twice.
    if (d->layers)
        d->layers->disconnect(d.get());

    d->layers = layers;
    d->layerId = layerId;

    // The rows must be in place before show below, which may select one of them by index.
    if (!d->itemsFilled) {
        d->itemsFilled = true;
        d->fillDurationBox();
    }
    // A page bound anew shows every value of its new layer.
    d->shown.reset();
    d->show(*settings);
    // Queued, with the settings carried by value, so the lambda works on its own copy and not on
    // data the sender may have changed since.
    connect(
        layers, &core::facade::Layers::playlistSettingsChanged, d.get(),
        [this](int changedLayer, core::facade::PlaylistSettings settings) {
            d->onSettingsChanged(changedLayer, settings);
        },
        Qt::QueuedConnection);
}

void PlaylistWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslate();
    QWidget::changeEvent(event);
}

// Fills the whole page with the light background; without a theme only the base class's painting
// remains.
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
