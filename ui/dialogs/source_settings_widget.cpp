/*
 * Lets the user edit a layer's crop rectangle and apply or reset it, with a sharing switch and
 * further settings when the source is a camera. The constructor takes one snapshot of the layer's
 * crop source and builds the widgets from it. From then on the preview holds the rectangle being
 * edited: its change signal arms the buttons, and the buttons send the result to the layer through
 * the preview. Sharing bypasses the preview and goes straight to the Layers facade, whose signal
 * brings changes back. The camera widgets stay null for other sources, so code that touches them
 * checks first.
 */
#include "ui/dialogs/source_settings_widget.h"

#include "core/facade/cameras.h"
#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "ui/common/color_table.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/separator.h"
#include "ui/dialogs/camera_preview_widget.h"
#include "ui/dialogs/camera_settings_widget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <stdexcept>

namespace ui::dialogs {

namespace {

// Decides whether there is a crop to reset. The comparison is fuzzy, so that rounding in a nonzero
// coordinate does not make a full frame look cropped; a coordinate that is zero on one side
// matches only an exact zero on the other.
bool isWholeFrame(QRectF const& rect)
{
    QRectF const whole = CameraPreviewWidget::defaultCroppedRect();
    return qFuzzyCompare(rect.x(), whole.x()) && qFuzzyCompare(rect.y(), whole.y()) &&
           qFuzzyCompare(rect.width(), whole.width()) && qFuzzyCompare(rect.height(), whole.height());
}

} // namespace

class SourceSettingsWidget::Impl : public QObject
{
public:
    Impl(core::facade::Facades* core, int layerId, core::facade::CropSourceInfo const& source)
        : core(core), layerId(layerId), source(source)
    {}

    bool isCamera() const { return source.kind == core::video::source::info::Type::Camera; }

    // Shared by the Apply button and the reset, so both pass the same size check and leave the
    // button in the same state.
    void applyCropButtonClicked()
    {
        QRectF const rect = preview->croppedRect();
        // Written as a negated "greater than", which turns away zero and negative sizes and also
        // NaN, for which each comparison is false.
        if (!(rect.width() > 0) || !(rect.height() > 0))
            return;
        // A layer gone keeps the button enabled: nothing was applied.
        if (preview->applyCropRect())
            applyButton->setEnabled(false);
    }

    // A reset takes effect at once: the full rectangle is applied to the layer without a second
    // click on Apply Crop.
    void resetCropButtonClicked()
    {
        preview->resetCropArea();
        applyCropButtonClicked();
        // Hidden last, because a change signal from the preview during the steps above would show
        // the button again through onCropRectChanged.
        resetButton->hide();
    }

    // Runs for a change of the rectangle in the preview. It does not compare with the applied
    // crop, so dragging the rectangle back to where it was still leaves Apply enabled.
    void onCropRectChanged()
    {
        resetButton->show();
        applyButton->setEnabled(true);
    }

    // Sharing is passed on at once and does not wait for Apply Crop.
    void applyToAllCheckBoxClicked() { core->layers().setCropShared(layerId, applyToAll->isChecked()); }

    void updateApplyToAllCheckBox(bool shared)
    {
        if (applyToAll)
            applyToAll->setChecked(shared);
    }

    void retranslateUI()
    {
        resetButton->setText(QCoreApplication::translate("VideoWindow", "Reset Crop"));
        applyButton->setText(QCoreApplication::translate("VideoWindow", "Apply Crop"));
        if (applyToAll)
            applyToAll->setText(
                QCoreApplication::translate("VideoWindow", "Apply Crop to all layers containing this source"));
    }

    // The separator exists for a camera only, and there may be no current theme; in either case
    // nothing is painted anew.
    void updateTheme()
    {
        auto const theme = ui::common::currentTheme();
        if (separator && theme)
            separator->setFillColor(theme->controls().hover(0));
    }

    core::facade::Facades* const core;
    int const layerId;
    // The snapshot from construction. Its crop is not updated when a new rectangle is applied; the
    // preview has the current one.
    core::facade::CropSourceInfo const source;
    CameraPreviewWidget* preview = nullptr;
    ui::controls::FlatButton* resetButton = nullptr;
    ui::controls::FlatButton* applyButton = nullptr;
    ui::controls::CheckBox* applyToAll = nullptr;
    ui::controls::Separator* separator = nullptr;
    // A camera's own settings, its sync offset and capture format, below the separator.
    CameraSettingsWidget* cameraSettings = nullptr;
};

SourceSettingsWidget::SourceSettingsWidget(core::facade::Facades* core, int layerId, QWidget* parent) : QWidget(parent)
{
    // A null core is treated like a layer without a source and ends in the exception, so the code
    // after the check may use core freely.
    std::optional<core::facade::CropSourceInfo> const source = core ? core->layers().cropSource(layerId) : std::nullopt;
    if (!source)
        throw std::invalid_argument("SourceSettingsWidget: the layer plays no source");
    d = std::make_unique<Impl>(core, layerId, *source);

    if (d->isCamera()) {
        d->applyToAll = new ui::controls::CheckBox(nullptr, false, ui::controls::CheckBox::SwitcherStyle);
        connect(d->applyToAll, &ui::controls::CheckBox::clicked, d.get(), [this] { d->applyToAllCheckBoxClicked(); });
    }

    d->resetButton = new ui::controls::FlatButton(QStringLiteral("common_reset"), 8_dpx, QString(), nullptr,
                                                  ui::controls::FlatButton::Second);
    d->resetButton->setFixedHeight(32_dpy);
    d->resetButton->setMinimumWidth(102_dpx);
    connect(d->resetButton, &ui::controls::FlatButton::clicked, d.get(), [this] { d->resetCropButtonClicked(); });

    d->applyButton = ui::controls::createActionButton(QString());
    d->applyButton->setFixedHeight(32_dpy);
    d->applyButton->setMinimumWidth(102_dpx);
    connect(d->applyButton, &ui::controls::FlatButton::clicked, d.get(), [this] { d->applyCropButtonClicked(); });

    d->preview = new CameraPreviewWidget(core, layerId, nullptr);
    // A 16:9 area: 608 / 16 = 38 and 342 / 9 = 38. In a page 656 wide, the dialog's minimum,
    // centring leaves (656 - 608) / 2 = 24 on each side.
    d->preview->setPreviewSize(QSize(608_dpx, 342_dpy));
    d->preview->setCroppedRect(source->crop);
    // Connected after the stored crop has been set, so that loading it does not count as an edit.
    connect(d->preview, &CameraPreviewWidget::cropRectChanged, d.get(), [this] { d->onCropRectChanged(); });

    // A layer that already has a crop starts with Reset Crop visible, so the crop can be removed
    // without touching the rectangle first.
    if (isWholeFrame(source->crop))
        d->resetButton->hide();
    // The rectangle shown is the one the layer already has, so there is nothing to apply until it
    // changes.
    d->applyButton->setEnabled(false);

    auto* const layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(5_dpy);
    layout->addWidget(d->preview, 1, Qt::AlignHCenter);
    auto* const lower = new QVBoxLayout;
    lower->setContentsMargins(16_dpx, 15_dpy, 15_dpx, 15_dpy);
    lower->setSpacing(0);
    auto* const buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    if (d->applyToAll)
        buttons->addWidget(d->applyToAll, 0, Qt::AlignLeft);
    // The stretch keeps both buttons at the right edge, with or without the check box on the left.
    buttons->addStretch();
    buttons->addWidget(d->resetButton);
    buttons->addSpacing(6_dpx);
    buttons->addWidget(d->applyButton);
    lower->addLayout(buttons);
    if (d->isCamera()) {
        d->separator = new ui::controls::Separator(nullptr);
        d->separator->setFixedHeight(1_dpy);
        lower->addSpacing(15_dpy);
        lower->addWidget(d->separator);
        lower->addSpacing(16_dpy);
        d->cameraSettings = new CameraSettingsWidget(&core->cameras(), source->cameraName, this);
        lower->addWidget(d->cameraSettings);
    }
    layout->addLayout(lower);
    d->retranslateUI();

    if (d->applyToAll)
        d->applyToAll->setChecked(source->cropShared);
    // The signal reports on layers by ID, so other layers' changes are filtered out. Impl as the
    // context ends the connection before the check box is destroyed with the widget's other
    // children.
    connect(&core->layers(), &core::facade::Layers::cropSharedChanged, d.get(), [this](int id, bool shared) {
        if (id == d->layerId)
            d->updateApplyToAllCheckBox(shared);
    });
    if (auto* const manager = ui::common::themeManager())
        connect(manager, &ui::common::theme::ThemeManager::themeChanged, d.get(), [this] { d->updateTheme(); });
    d->updateTheme();
}

SourceSettingsWidget::~SourceSettingsWidget() = default;

bool SourceSettingsWidget::isEmpty() const
{
    // Only a camera has more than the crop to set, and only while it reports its formats.
    return !d->cameraSettings || d->cameraSettings->isEmpty();
}

core::video::source::info::Type SourceSettingsWidget::type() const
{
    return d->source.kind;
}

CameraPreviewWidget* SourceSettingsWidget::preview() const
{
    return d->preview;
}

// The base class gets the event in either case; a language change only replaces the texts, and the
// rectangle being edited is kept.
void SourceSettingsWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::dialogs

#include "moc_source_settings_widget.cpp"
