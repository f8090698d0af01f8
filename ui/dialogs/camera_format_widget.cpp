/*
 * Lets the user leave a camera's video format automatic or choose pixel format, size and frame
 * rate. The constructor reads the offers and the stored format through the facade, and
 * showFormat() turns one format into the state of the controls. A choice in the bars or the list
 * is matched to an offer, stored, shown, and followed by reopening the camera; actualFormatChanged
 * brings back what the camera really runs in. New choices stay close to displayedFormat, the
 * format shown last. The automatic button decides whether such a report is just shown or may also
 * be stored.
 */
#include "ui/dialogs/camera_format_widget.h"

#include "core/facade/cameras.h"
#include "libcore/media/pixel_format.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/radio_button.h"
#include "ui/dialogs/camera_field_look.h"
#include "ui/dialogs/item_selector_button_bar.h"
#include "ui/fonts.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace ui::dialogs {

namespace {

using core::facade::CameraFormat;
using core::facade::CameraOffer;
using core::media::PixelFormat;

// A frame rate cut toward zero to a whole number; rates that are not numbers or beyond an int give 0 or the end of
// the range, never an overflow.
int wholeFrameRate(double fps)
{
    // Only a NaN differs from itself. It has to be caught first, as it would fail both range
    // checks and reach the cast, which is undefined for it.
    if (!(fps == fps))
        return 0;
    if (fps >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (fps <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(fps);
}

// The element of the set nearest to the reference; -1 for an empty set. Ties go to the lower rate.
int nearestRate(QSet<int> const& rates, int reference)
{
    int best = -1;
    std::int64_t bestDistance = std::numeric_limits<std::int64_t>::max();
    for (int const rate : rates) {
        // Widened to 64 bits because the difference of two ints at opposite ends of their range
        // does not fit an int.
        std::int64_t const distance = std::llabs(std::int64_t(rate) - reference);
        // QSet has no fixed order, so the tie rule keeps the result the same from run to run. With
        // rates 15 and 30, a camera at 29.97 gives the reference 29, the distances 14 and 1, and
        // so 30; rates 20 and 30 with the reference 25 tie and give 20.
        if (distance < bestDistance || (distance == bestDistance && rate < best)) {
            best = rate;
            bestDistance = distance;
        }
    }
    return best;
}

QString resolutionText(QSize const& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

} // namespace

// Works without a facade too: the offers stay empty, the handlers store nothing, and the controls
// can still be built and translated.
class CameraFormatWidget::Impl : public ui::WidgetImplBase
{
public:
    Impl(CameraFormatWidget* widget, core::facade::Cameras* facade, QString const& name)
        : owner(widget), cameras(facade), cameraName(name)
    {
        // The controls must exist before anything below, since the texts, selections and colours
        // are all set on them through plain pointers.
        buildControls();
        retranslateUI();
        if (cameras)
            offers = cameras->offers(cameraName);
        CameraFormat const configured = cameras ? cameras->storedFormat(cameraName) : CameraFormat();
        // A stored format that none of the offers accepts is remembered, so that its parts can
        // still be shown, but disabled, among the ones on offer.
        if (configured.isValid() && std::none_of(offers.begin(), offers.end(),
                                                 [&](CameraOffer const& offer) { return offer.accepts(configured); }))
            unlistedFormat = configured;

        QSet<int> pixelFormats;
        for (CameraOffer const& offer : offers)
            pixelFormats.insert(int(offer.pixelFormat));
        bool const unlistedPixelFormat =
            unlistedFormat.isValid() && !pixelFormats.contains(int(unlistedFormat.pixelFormat));
        // The foreign pixel format joins the set first, so that the bar has an element for it to
        // disable.
        if (unlistedPixelFormat)
            pixelFormats.insert(int(unlistedFormat.pixelFormat));
        formatBar->setElements(pixelFormats);
        if (unlistedPixelFormat)
            formatBar->disableElement(int(unlistedFormat.pixelFormat));

        if (configured.isValid()) {
            // The mode is set before updateEnabled(), which reads it from the automatic button.
            customButton->setChecked(true);
            updateEnabled();
            showFormat(configured);
        } else {
            autoButton->setChecked(true);
            updateEnabled();
            showFormat(cameras ? cameras->actualFormat(cameraName) : CameraFormat());
        }
        if (cameras)
            connect(cameras, &core::facade::Cameras::actualFormatChanged, this, &Impl::onCurrentCameraFormatChanged);
        updateTheme();
    }

    void buildControls()
    {
        title = new ui::controls::PlainText(owner);
        // Both buttons share this one relater. The rest of the class asks only autoButton for the
        // mode and takes custom to be its opposite.
        auto const relater = std::make_shared<ui::controls::RadioButtonRelater>();
        // Controls made without a parent become children of the owner when their layout is added
        // to the owner's layout.
        autoButton = new ui::controls::RadioButton(QString(), relater);
        customButton = new ui::controls::RadioButton(QString(), relater);
        formatLabel = new ui::controls::PlainText(owner);
        formatBar = new ui::dialogs6::ItemSelectorButtonBar(
            [](int format) { return core::media::formatToString(static_cast<PixelFormat>(format)); });
        formatBar->setButtonWidth(72_dpx);
        resolutionLabel = new ui::controls::PlainText(owner);
        resolutionBox = new ui::controls::ComboBox(false);
        resolutionBox->setFixedSize(270_dpx, 30_dpy);
        fpsLabel = new ui::controls::PlainText(owner);
        fpsBar = new ui::dialogs6::ItemSelectorButtonBar([](int rate) { return QString::number(rate); });
        fpsBar->setButtonWidth(40_dpx);
        lockBox = new ui::controls::CheckBox;
        lockBox->setFont(ui::fonts::mediumPx(12_dpy));
        // Named for the views and tests that look for them.
        autoButton->setObjectName(QStringLiteral("autoFormat"));
        customButton->setObjectName(QStringLiteral("customFormat"));
        formatBar->setObjectName(QStringLiteral("pixelFormats"));
        resolutionBox->setObjectName(QStringLiteral("resolutions"));
        fpsBar->setObjectName(QStringLiteral("frameRates"));
        lockBox->setObjectName(QStringLiteral("forceFormat"));

        connect(autoButton, &ui::controls::RadioButton::clicked, this, &Impl::onUseAutoFormatClicked);
        connect(customButton, &ui::controls::RadioButton::clicked, this, &Impl::onUseSelectedFormatClicked);
        connect(lockBox, &ui::controls::CheckBox::clicked, this, &Impl::onLockFormatCheckBoxClicked);
        connect(formatBar, &ui::dialogs6::ItemSelectorButtonBar::elementActivated, this, &Impl::onFormatActivated);
        connect(resolutionBox, &ui::controls::ComboBox::activated, this,
                [this](int index, int) { onResolutionActivated(index); });
        connect(fpsBar, &ui::dialogs6::ItemSelectorButtonBar::elementActivated, this, &Impl::onFpsActivated);

        auto* const layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(title);
        layout->addSpacing(16_dpy);
        auto* const modes = new QHBoxLayout;
        modes->setContentsMargins(0, 0, 0, 0);
        modes->setSpacing(0);
        modes->addWidget(autoButton);
        modes->addSpacing(24_dpx);
        modes->addWidget(customButton);
        modes->addStretch();
        layout->addLayout(modes);
        layout->addSpacing(16_dpy);
        layout->addWidget(formatLabel);
        layout->addSpacing(8_dpy);
        layout->addWidget(formatBar);
        layout->addSpacing(16_dpy);
        layout->addWidget(resolutionLabel);
        layout->addSpacing(4_dpy);
        layout->addWidget(resolutionBox);
        layout->addSpacing(16_dpy);
        layout->addWidget(fpsLabel);
        layout->addSpacing(8_dpy);
        layout->addWidget(fpsBar);
        layout->addSpacing(16_dpy);
        layout->addWidget(lockBox, 0, Qt::AlignLeft);
    }

    void retranslateUI() override
    {
        title->setText(QCoreApplication::translate("VideoWindow", "Video Format"));
        formatLabel->setText(QCoreApplication::translate("VideoWindow", "Image Format"));
        resolutionLabel->setText(QCoreApplication::translate("ImageTab", "Resolution"));
        fpsLabel->setText(QCoreApplication::translate("ImageTab", "Frames per second (FPS)"));
        autoButton->setText(QCoreApplication::translate("Mix", "Auto"));
        customButton->setText(QCoreApplication::translate("VideoWindow", "Custom"));
        lockBox->setText(
            QCoreApplication::translate("VideoWindow", "Allow Vezmora to force video format for this camera"));
        lockBox->setToolTip(QCoreApplication::translate(
            "VideoWindow", "Note that enabling this option may prevent other apps from accessing this camera as "
                           "they won't be able to change video format while Vezmora is on."));
    }

    void updateTheme() override
    {
        auto const theme = currentTheme();
        // Without a theme the labels keep the font and colour they have.
        if (!theme)
            return;
        CameraFieldLook const look = cameraFieldLook(*theme);
        for (ui::controls::PlainText* const label : {title, formatLabel, resolutionLabel, fpsLabel}) {
            label->setTextColor(look.colour);
            label->setFont(look.font);
        }
    }

    // Call this after each change of mode. The controls for format, size and rate work in custom
    // mode only, while the lock check box is left out because it applies to both modes.
    void updateEnabled()
    {
        bool const custom = !autoButton->checked();
        for (QWidget* const control :
             std::initializer_list<QWidget*>{formatBar, formatLabel, resolutionBox, resolutionLabel, fpsBar, fpsLabel})
            control->setEnabled(custom);
    }

    // Looks for an exact match and returns the first in the order of the offers, or a default
    // offer, which callers detect with isValid().
    CameraOffer findCompatibility(PixelFormat pixelFormat, QSize const& size) const
    {
        for (CameraOffer const& offer : offers) {
            if (offer.pixelFormat == pixelFormat && offer.resolution == size)
                return offer;
        }
        return CameraOffer();
    }

    // Unknown stands for any pixel format and a negative width or height for any size. Among the
    // offers left, the one closest in width to displayedFormat wins, and height decides between
    // equal widths. From 1280x720, both 1920x1080 and 640x480 are 640 away in width, but 360 and
    // 240 in height, so 640x480 is taken. With a definite size all candidates are equally far, and
    // the first one wins.
    CameraOffer findNearestCompatibility(PixelFormat pixelFormat, QSize const& size) const
    {
        bool const anySize = size.width() < 0 || size.height() < 0;
        CameraOffer const* best = nullptr;
        std::int64_t bestWidth = 0;
        std::int64_t bestHeight = 0;
        QSize const reference = displayedFormat.resolution;
        for (CameraOffer const& offer : offers) {
            if (pixelFormat != PixelFormat::Unknown && offer.pixelFormat != pixelFormat)
                continue;
            if (!anySize && offer.resolution != size)
                continue;
            std::int64_t const width = std::llabs(std::int64_t(offer.resolution.width()) - reference.width());
            std::int64_t const height = std::llabs(std::int64_t(offer.resolution.height()) - reference.height());
            if (!best || width < bestWidth || (width == bestWidth && height < bestHeight)) {
                best = &offer;
                bestWidth = width;
                bestHeight = height;
            }
        }
        return best ? *best : CameraOffer();
    }

    // Sets all controls from one format and stores nothing. Without an exact offer, the search
    // below can still help when the pixel format or size is left open; if it finds none either, no
    // pixel format is selected and the resolution list stays empty.
    void showFormat(CameraFormat const& format)
    {
        CameraOffer offer = findCompatibility(format.pixelFormat, format.resolution);
        if (!offer.isValid())
            offer = findNearestCompatibility(format.pixelFormat, format.resolution);
        formatBar->selectElement(offer.isValid() ? int(offer.pixelFormat) : -1);

        std::vector<QSize> resolutions;
        for (CameraOffer const& candidate : offers) {
            // Several offers may share a size, and each size is listed once.
            if (offer.isValid() && candidate.pixelFormat == offer.pixelFormat &&
                std::find(resolutions.begin(), resolutions.end(), candidate.resolution) == resolutions.end())
                resolutions.push_back(candidate.resolution);
        }
        // Largest picture first, by pixel count: 1920x1080 has 2073600 pixels and precedes
        // 1280x720 with 921600. The product is taken in 64 bits so that it cannot overflow, and
        // equal counts keep the order of the offers.
        std::stable_sort(resolutions.begin(), resolutions.end(), [](QSize const& a, QSize const& b) {
            return std::int64_t(a.width()) * a.height() > std::int64_t(b.width()) * b.height();
        });
        resolutionBox->clear();
        for (QSize const& size : resolutions)
            resolutionBox->addItem(resolutionText(size), size, true);
        // The unlisted size is added only under its own pixel format, after the sorted ones.
        if (unlistedFormat.isValid() && offer.isValid() && unlistedFormat.pixelFormat == offer.pixelFormat &&
            std::find(resolutions.begin(), resolutions.end(), unlistedFormat.resolution) == resolutions.end())
            resolutionBox->addItem(resolutionText(unlistedFormat.resolution), unlistedFormat.resolution, false);
        // Looks up the size of the format itself, not of the offer found, so a size outside the
        // list selects nothing.
        resolutionBox->setCurrentIndex(resolutionBox->findData(format.resolution));

        QSet<int> rates = offer.rates;
        int disabledRate = -1;
        int const unlistedRate = wholeFrameRate(unlistedFormat.fps);
        // The unlisted rate appears only with exactly its own pixel format and size. If the offer
        // has 15 and 30 and the stored rate is 60, the bar shows 15, 30 and 60, with 60 disabled
        // yet selected as the nearest to itself.
        if (unlistedFormat.isValid() && !rates.contains(unlistedRate) &&
            format.pixelFormat == unlistedFormat.pixelFormat && format.resolution == unlistedFormat.resolution) {
            rates.insert(unlistedRate);
            disabledRate = unlistedRate;
        }
        fpsBar->setElements(rates);
        fpsBar->disableElement(disabledRate);
        // An empty set gives -1, which stands for no selection.
        fpsBar->selectElement(nearestRate(rates, wholeFrameRate(format.fps)));

        lockBox->setChecked(format.forceFormatLock);
        // Set last, because the search above measures its distances from the format shown before.
        displayedFormat = format;
    }

    // A format of the offer's size and pixel format at the given rate, with the check box's lock flag.
    CameraFormat formatOf(CameraOffer const& offer, int rate) const
    {
        CameraFormat format;
        format.resolution = offer.resolution;
        format.pixelFormat = offer.pixelFormat;
        format.fps = double(rate);
        format.forceFormatLock = lockBox->isChecked();
        return format;
    }

    // The format is stored before the camera is reopened, and shown before it too, so that a
    // report arriving during the reopening meets complete selections and does not replace the
    // choice.
    void storeShowAndReopen(CameraFormat const& format)
    {
        if (!cameras)
            return;
        cameras->storeFormat(cameraName, format);
        showFormat(format);
        cameras->reopen(cameraName);
    }

    // The selections are left alone here; they follow once the camera reports its format, as the
    // automatic button is then checked.
    void onUseAutoFormatClicked()
    {
        if (cameras) {
            cameras->storeFormat(cameraName, CameraFormat::automatic(lockBox->isChecked()));
            cameras->reopen(cameraName);
        }
        // Outside the check for the facade, so the controls follow the mode even without one.
        updateEnabled();
    }

    void onUseSelectedFormatClicked()
    {
        // The camera already runs in the format it reports, so it is not reopened.
        if (cameras)
            cameras->storeFormat(cameraName, cameras->actualFormat(cameraName));
        updateEnabled();
    }

    void onFormatActivated(int pixelFormat)
    {
        // The size is left open, so a new pixel format keeps the picture as close as it can. From
        // 1280x720 at 30, offers of 1920x1080 and 1024x768 give the latter, 256 away in width and
        // not 640; if its rates are 15 and 25, 25 is chosen.
        CameraOffer const offer = findNearestCompatibility(static_cast<PixelFormat>(pixelFormat), QSize(-1, -1));
        storeShowAndReopen(formatOf(offer, nearestRate(offer.rates, wholeFrameRate(displayedFormat.fps))));
    }

    void onResolutionActivated(int index)
    {
        QVariant const data = resolutionBox->itemData(index);
        // Here -1 by -1 is not a wildcard, since findCompatibility() compares sizes exactly. An
        // item without a size, or the unlisted size, matches no offer and the choice is ignored.
        QSize const size = data.canConvert<QSize>() ? data.toSize() : QSize(-1, -1);
        CameraOffer const offer = findCompatibility(static_cast<PixelFormat>(formatBar->selectedElement()), size);
        if (offer.isValid())
            storeShowAndReopen(formatOf(offer, nearestRate(offer.rates, wholeFrameRate(displayedFormat.fps))));
    }

    void onFpsActivated(int rate)
    {
        QVariant const data = resolutionBox->itemData(resolutionBox->currentIndex());
        QSize const size = data.canConvert<QSize>() ? data.toSize() : QSize(-1, -1);
        CameraOffer const offer = findCompatibility(static_cast<PixelFormat>(formatBar->selectedElement()), size);
        // The rate is taken as clicked, without a search for the nearest, because the user picked
        // it from the bar.
        if (offer.isValid())
            storeShowAndReopen(formatOf(offer, rate));
    }

    void onLockFormatCheckBoxClicked()
    {
        if (!cameras)
            return;
        // Automatic mode stays automatic, and custom mode takes the format the camera runs in. The
        // flag passed here has no effect, as the next line replaces it with the state of the check
        // box.
        CameraFormat format = autoButton->checked() ? CameraFormat::automatic(true) : cameras->actualFormat(cameraName);
        format.forceFormatLock = lockBox->isChecked();
        storeShowAndReopen(format);
    }

    void onCurrentCameraFormatChanged(QString const& name)
    {
        // The signal names the camera it is about, and reports about other cameras are ignored.
        if (name != cameraName || !cameras)
            return;
        if (autoButton->checked()) {
            showFormat(cameras->actualFormat(cameraName));
            return;
        }
        // In custom mode a complete choice by the user stands, whatever the camera reports. If
        // pixel format, size or rate has no selection, the actual format fills the gap and is
        // stored as the new choice.
        if (formatBar->selectedElement() != -1 && resolutionBox->currentIndex() != -1 &&
            fpsBar->selectedElement() != -1)
            return;
        CameraFormat const actual = cameras->actualFormat(cameraName);
        cameras->storeFormat(cameraName, actual);
        showFormat(actual);
    }

    CameraFormatWidget* const owner;
    // May be null, and is not deleted here.
    core::facade::Cameras* const cameras;
    QString const cameraName;
    // Read once in the constructor, so a change in what the camera offers shows only in a new
    // widget.
    std::vector<CameraOffer> offers;
    // The stored format that no offer accepted at construction, otherwise a default one; it is not
    // updated after later choices.
    CameraFormat unlistedFormat;
    // The format last given to showFormat(), and the reference for the nearest size and rate.
    CameraFormat displayedFormat;

    ui::controls::PlainText* title = nullptr;
    ui::controls::RadioButton* autoButton = nullptr;
    ui::controls::RadioButton* customButton = nullptr;
    ui::controls::PlainText* formatLabel = nullptr;
    ui::dialogs6::ItemSelectorButtonBar* formatBar = nullptr;
    ui::controls::PlainText* resolutionLabel = nullptr;
    ui::controls::ComboBox* resolutionBox = nullptr;
    ui::controls::PlainText* fpsLabel = nullptr;
    ui::dialogs6::ItemSelectorButtonBar* fpsBar = nullptr;
    ui::controls::CheckBox* lockBox = nullptr;
};

CameraFormatWidget::CameraFormatWidget(core::facade::Cameras* cameras, QString const& cameraName, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, cameras, cameraName))
{}

CameraFormatWidget::~CameraFormatWidget() = default;

// True when the camera offers no formats and also when there is no facade to ask.
bool CameraFormatWidget::isEmpty() const
{
    return d->offers.empty();
}

} // namespace ui::dialogs

#include "moc_camera_format_widget.cpp"
