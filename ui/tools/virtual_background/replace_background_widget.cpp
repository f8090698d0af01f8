/*
 * Builds the controls of the background-replacement panel, lays them out in one column and links
 * them to the widget's public interface. Values come in through the setters, which pass them to
 * the control that holds them, and the getters read them back from that control, so no second copy
 * has to be kept in step. User actions go out as signals forwarded from the controls, except that
 * a click on a check box is first undone. Whether the chroma-key controls exist is settled once,
 * at construction, and null pointers mark their absence from then on.
 */
#include "ui/tools/virtual_background/replace_background_widget.h"

#include "libcore/feature/feature_manager.h"
#include "libcore/feature/hidden_features.h"
#include "libcore/feature/ui_feature_manager.h"
#include "ui/common/color_table.h"
#include "ui/common/state.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/check_box.h"
#include "ui/controls/plain_text.h"
#include "ui/helpers/widget_impl_base.h"
#include "ui/tools/common/section_header.h"
#include "ui/tools/virtual_background/background_preview.h"
#include "ui/tools/virtual_background/chromakey/settings.h"
#include "ui/tools/virtual_background/chromakey/setup_control.h"
#include "ui/tools/virtual_background/portrait_matting/settings.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace ui::tools::virtual_background {

using ui::common::types::DPIX;
using ui::common::types::DPIY;

namespace {

// Any missing link in the chain of managers counts as "not disabled", so chroma key is left out
// only when the hidden features say so outright.
bool chromakeyDisabled()
{
    core::feature::FeatureManager* const features = core::feature::manager();
    auto const ui = features ? features->uiFeatureManager() : nullptr;
    core::feature::IHiddenFeatures const* const hidden = ui ? ui->hiddenFeatures() : nullptr;
    return hidden && hidden->disableChromakey();
}

ui::controls::CheckBox* makeCheckBox(QWidget* parent)
{
    auto* const box = new ui::controls::CheckBox(parent, false, ui::controls::CheckBox::SwitcherStyle);
    box->setWordWrap(true);
    return box;
}

constexpr int hintWidth = 268;

} // namespace

// The controls are children of the owner, which deletes them in the QWidget destructor. That runs
// after the owner's member d is gone, so the pointers here stay valid for the whole life of Impl.
class ReplaceBackgroundWidget::Impl : public ui::WidgetImplBase
{
public:
    Impl(ReplaceBackgroundWidget* owner, Config const& config)
        : owner(owner), config(config), preview(new BackgroundPreview(owner)), blur(makeCheckBox(owner)),
          advancedHeader(new ui::tools::common::SectionHeader), advanced(new QWidget(owner)),
          matting(new portrait_matting::Settings(advanced))
    {
        // The four chroma-key parts are made together or not at all, so a test of any one pointer
        // answers for the other three.
        if (!chromakeyDisabled()) {
            greenScreen = makeCheckBox(owner);
            hint = new ui::controls::PlainText(owner);
            hint->setWordWrap(true);
            hint->setAlignment(Qt::AlignLeft);
            setup = new chromakey::SetupControl(owner);
            chromakeySettings = new chromakey::Settings(advanced);
        }
        // A hidden preview still exists and keeps its place in the layout, so the name and
        // thumbnail setters need no check.
        preview->setVisible(config.showBackgroundPreview);
        // The header was made without a parent; this gives it an owner that will delete it.
        advancedHeader->setParent(owner);
        advanced->setVisible(false);

        auto* const top = new QVBoxLayout;
        top->setContentsMargins(DPIX(16), DPIY(16), DPIX(16), DPIY(16));
        top->setSpacing(DPIY(16));
        top->addWidget(preview);
        top->addWidget(blur, 0, Qt::AlignLeft);
        if (greenScreen) {
            top->addWidget(greenScreen, 0, Qt::AlignLeft);
            top->addWidget(hint);
            top->addWidget(setup);
        }
        auto* const column = new QVBoxLayout(owner);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addLayout(top);
        column->addWidget(advancedHeader);
        column->addWidget(advanced);
        // The stretch takes up the spare height, so the parts stay at the top while the advanced
        // container is hidden.
        column->addStretch(1);
        auto* const advancedColumn = new QVBoxLayout(advanced);
        advancedColumn->setContentsMargins(0, 0, 0, 0);
        advancedColumn->setSpacing(0);
        // Both groups of settings share one container: the header shows or hides the container,
        // and setIHaveGreenScreen chooses the group inside it.
        advancedColumn->addWidget(matting);
        if (chromakeySettings)
            advancedColumn->addWidget(chromakeySettings);

        connect(preview, &BackgroundPreview::clicked, owner, &ReplaceBackgroundWidget::selectBackgroundClicked);
        // The matting signals carry no value; a receiver reads the new one through the matching
        // getter, such as portraitMattingQuality().
        connect(matting, &portrait_matting::Settings::qualityPicked, owner,
                &ReplaceBackgroundWidget::portraitMattingQualityPicked);
        connect(matting, &portrait_matting::Settings::blurPowerChanged, owner,
                &ReplaceBackgroundWidget::portraitMattingBlurPowerChanged);
        connect(matting, &portrait_matting::Settings::foregroundAreaChanged, owner,
                &ReplaceBackgroundWidget::portraitMattingForegroundAreaChanged);
        // Listens for clicks rather than for changes of state, because revertClick and the setters
        // change the state themselves.
        connect(blur, &ui::controls::CheckBox::clicked, this,
                [this] { emit this->owner->blurSelectedImageChangeRequest(revertClick(blur)); });
        if (greenScreen) {
            connect(greenScreen, &ui::controls::CheckBox::clicked, this,
                    [this] { emit this->owner->iHaveGreenScreenChangeRequest(revertClick(greenScreen)); });
            connect(setup, &chromakey::SetupControl::setupPicked, owner,
                    &ReplaceBackgroundWidget::chromakeySetupPicked);
            connect(setup, &chromakey::SetupControl::resetClicked, owner,
                    &ReplaceBackgroundWidget::resetChromakeyClicked);
            connect(chromakeySettings, &chromakey::Settings::blurContourChanged, owner,
                    &ReplaceBackgroundWidget::chromakeyBlurContourChanged);
            connect(chromakeySettings, &chromakey::Settings::algorithmPicked, owner,
                    &ReplaceBackgroundWidget::chromakeyAlgorithmPicked);
            connect(chromakeySettings, &chromakey::Settings::hslSettingsChanged, owner,
                    &ReplaceBackgroundWidget::chromakeyHSLSettingsChanged);
            connect(chromakeySettings, &chromakey::Settings::yuvSettingsChanged, owner,
                    &ReplaceBackgroundWidget::chromakeyYUVSettingsChanged);
        }
        // Queued, so the container is shown or hidden on a later turn of the event loop, after the
        // header has finished handling its own change.
        connect(advancedHeader, &ui::tools::common::SectionHeader::expandedChanged, this,
                &Impl::onAdvancedExpandedChanged, Qt::QueuedConnection);

        // These virtual calls have to be made here: during the base class constructor they would
        // not reach the overrides of Impl. The theme comes second, so the hint's final size is
        // measured with both its text and its font in place.
        retranslateUI();
        updateTheme();
    }

    // A click has already flipped the box: it goes back until the presenter confirms, and the flipped state is
    // what the user asked for.
    static bool revertClick(ui::controls::CheckBox* box)
    {
        bool const wanted = box->isChecked();
        // Runs before the caller emits its request, so a receiver that confirms at once through
        // the setter has the last word. Example: a box that is off is clicked and reads true; it
        // is set back to false, and the request carries true.
        box->setChecked(!wanted);
        return wanted;
    }

    void onAdvancedExpandedChanged()
    {
        // Reads the state now instead of relying on the signal: after two quick toggles both
        // queued calls see the final state.
        bool const expanded = advancedHeader->isExpanded();
        advanced->setVisible(expanded);
        // The request follows setVisible, so the container is no longer hidden when a scroll area
        // is asked to bring it into view. Collapsing asks for nothing.
        if (expanded)
            emit owner->revealWidgetRequested(advanced);
    }

    // The set-up row with the box, and the hint while the key colours are picked by hand.
    void updateSetupVisibility()
    {
        // Needs the chroma-key parts, so callers check for them first. The result depends only on
        // what the box and the set-up control hold now: box on with ColorPicker shows row and
        // hint, box on with another mode shows the row alone, box off hides both.
        bool const keyed = greenScreen->isChecked();
        setup->setVisible(keyed);
        hint->setVisible(keyed && setup->setup() == chromakey::SetupMode::ColorPicker);
    }

    void retranslateUI() override
    {
        // The source strings are also the lookup keys within their contexts, so editing one, even
        // by a space, detaches it from its existing translations.
        blur->setText(QCoreApplication::translate("VirtualBackground", "Blur selected image"));
        advancedHeader->setText(QCoreApplication::translate("Chromakey", "Advanced Settings"));
        if (!greenScreen)
            return;
        greenScreen->setText(QCoreApplication::translate("VirtualBackground", "I have a green screen (Chroma Key)"));
        hint->setText(QCoreApplication::translate(
            "Chromakey", "Pick one or more background colors to be removed,if they are not removed automatically."));
        // A translation may wrap to a different number of lines, so the height is measured again
        // for the fixed width, after the new text is set. Both arguments must use the same scaled
        // width, or the text could be cut off.
        hint->setFixedSize(DPIX(hintWidth), hint->heightForWidth(DPIX(hintWidth)));
    }

    void updateTheme() override
    {
        if (!hint)
            return;
        // Without a theme the hint keeps its font and the size that retranslateUI gave it.
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        if (!theme)
            return;
        hint->setFont(theme->textFont());
        hint->setTextColor(theme->text().color(ui::common::State(0, ui::common::VisualState::hover)));
        // A new font changes where the lines wrap, so the size is worked out again after setFont.
        hint->setFixedSize(DPIX(hintWidth), hint->heightForWidth(DPIX(hintWidth)));
    }

    ReplaceBackgroundWidget* const owner;
    Config const config;
    BackgroundPreview* const preview;
    ui::controls::CheckBox* const blur;
    // Not const, unlike the controls around it, because the constructor body assigns it only when
    // chroma key is available; the same goes for the hint, the set-up control and the chroma-key
    // settings.
    ui::controls::CheckBox* greenScreen = nullptr;
    ui::controls::PlainText* hint = nullptr;
    chromakey::SetupControl* setup = nullptr;
    ui::tools::common::SectionHeader* const advancedHeader;
    // Must stay declared before the matting settings: members are initialised in this order, and
    // the container is passed to them as their parent.
    QWidget* const advanced;
    portrait_matting::Settings* const matting;
    chromakey::Settings* chromakeySettings = nullptr;
};

// While Impl is being constructed d is still null, so the Impl constructor must work on its own
// members and not call the owner's setters or getters.
ReplaceBackgroundWidget::ReplaceBackgroundWidget(Config const& config, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, config))
{}

// Defined here because unique_ptr needs the complete Impl type to delete it.
ReplaceBackgroundWidget::~ReplaceBackgroundWidget() = default;

void ReplaceBackgroundWidget::setBackgroundName(QString const& name)
{
    d->preview->setBackgroundName(name);
}

void ReplaceBackgroundWidget::setThumbnail(QPixmap const& thumbnail)
{
    d->preview->setBackgroundThumbnail(thumbnail);
}

QSize ReplaceBackgroundWidget::thumbnailSize() const
{
    return d->preview->thumbnailSize();
}

void ReplaceBackgroundWidget::setPortraitMattingQuality(portrait_matting::ModelType quality)
{
    d->matting->setPortraitMattingQuality(quality);
}

portrait_matting::ModelType ReplaceBackgroundWidget::portraitMattingQuality() const
{
    return portrait_matting::ModelType(d->matting->portraitMattingQuality());
}

void ReplaceBackgroundWidget::setPortraitMattingBlurPower(int power)
{
    d->matting->setBlurPower(power);
}

int ReplaceBackgroundWidget::portraitMattingBlurPower() const
{
    return d->matting->blurPower();
}

void ReplaceBackgroundWidget::setPortraitMattingBlurPowerRange(int minimum, int maximum)
{
    d->matting->setBlurPowerRange(minimum, maximum);
}

void ReplaceBackgroundWidget::setPortraitMattingBlurPowerVisible(bool visible)
{
    d->matting->setBlurPowerVisible(visible);
}

void ReplaceBackgroundWidget::setPortraitMattingForegroundArea(int area)
{
    d->matting->setForegroundArea(area);
}

int ReplaceBackgroundWidget::portraitMattingForegroundArea() const
{
    return d->matting->foregroundArea();
}

void ReplaceBackgroundWidget::setPortraitMattingForegroundAreaRange(int minimum, int maximum)
{
    d->matting->setForegroundAreaRange(minimum, maximum);
}

void ReplaceBackgroundWidget::setBlurSelectedImageEnabled(bool enabled)
{
    // Does not send out a change request, since that signal is tied to the user's click.
    d->blur->setChecked(enabled);
}

bool ReplaceBackgroundWidget::isBlurSelectedImageEnabled() const
{
    return d->blur->isChecked();
}

void ReplaceBackgroundWidget::setBlurSelectedImageVisible(bool visible)
{
    d->blur->setEnabled(visible);
}

void ReplaceBackgroundWidget::setIHaveGreenScreen(bool enabled)
{
    // Without the chroma-key parts there is nothing to switch to, so the matting settings stay as
    // they are.
    if (!d->greenScreen)
        return;
    d->greenScreen->setChecked(enabled);
    // Must follow setChecked, because it reads the box to decide what to show.
    d->updateSetupVisibility();
    d->chromakeySettings->setVisible(enabled);
    d->matting->setVisible(!enabled);
    // An open advanced section has just swapped its contents, so it is revealed whichever way the
    // box went. When it is collapsed, only turning the box on opens something, namely the set-up
    // row; turning it off asks for nothing.
    if (d->advancedHeader->isExpanded())
        emit revealWidgetRequested(d->advanced);
    else if (enabled)
        emit revealWidgetRequested(d->setup);
}

bool ReplaceBackgroundWidget::isIHaveGreenScreen() const
{
    return d->greenScreen && d->greenScreen->isChecked();
}

void ReplaceBackgroundWidget::setIHaveGreenScreenVisible(bool visible)
{
    if (d->greenScreen)
        d->greenScreen->setEnabled(visible);
}

void ReplaceBackgroundWidget::setChromakeySetup(chromakey::SetupMode mode)
{
    if (!d->setup)
        return;
    // Set before the visibility update, which reads the mode back to decide on the hint. With the
    // box off the mode is still stored, and the hint follows once the box is turned on.
    d->setup->setSetup(mode);
    d->updateSetupVisibility();
}

void ReplaceBackgroundWidget::setChromakeyBlurContour(int radius)
{
    if (d->chromakeySettings)
        d->chromakeySettings->setBlurContour(radius);
}

int ReplaceBackgroundWidget::chromakeyBlurContour() const
{
    // Without chroma key the getters answer with a neutral value, here 0, so a caller cannot tell
    // that apart from a real radius of 0.
    return d->chromakeySettings ? d->chromakeySettings->blurContour() : 0;
}

void ReplaceBackgroundWidget::setChromakeyAlgorithm(chromakey::AlgorithmType algorithm)
{
    if (!d->chromakeySettings)
        return;
    d->chromakeySettings->setAlgorithm(algorithm);
    // While the section is collapsed the container is hidden, and there is nothing to bring into
    // view.
    if (d->advancedHeader->isExpanded())
        emit revealWidgetRequested(d->advanced);
}

chromakey::AlgorithmType ReplaceBackgroundWidget::chromakeyAlgorithm() const
{
    return d->chromakeySettings ? d->chromakeySettings->algorithm() : chromakey::defaultAlgorithmType();
}

void ReplaceBackgroundWidget::setChromakeyHSLSettings(chromakey::hsl::Settings const& settings)
{
    if (d->chromakeySettings)
        d->chromakeySettings->setHSLSettings(settings);
}

chromakey::hsl::Settings ReplaceBackgroundWidget::chromakeyHSLSettings() const
{
    return d->chromakeySettings ? d->chromakeySettings->hslSettings() : chromakey::hsl::Settings{};
}

void ReplaceBackgroundWidget::setChromakeyYUVSettings(chromakey::yuv::Settings const& settings)
{
    if (d->chromakeySettings)
        d->chromakeySettings->setYUVSettings(settings);
}

chromakey::yuv::Settings ReplaceBackgroundWidget::chromakeyYUVSettings() const
{
    return d->chromakeySettings ? d->chromakeySettings->yuvSettings() : chromakey::yuv::Settings{};
}

BackgroundPreview* ReplaceBackgroundWidget::preview() const
{
    return d->preview;
}

ui::controls::CheckBox* ReplaceBackgroundWidget::blurCheckBox() const
{
    return d->blur;
}

ui::controls::CheckBox* ReplaceBackgroundWidget::greenScreenCheckBox() const
{
    return d->greenScreen;
}

ui::controls::PlainText* ReplaceBackgroundWidget::hint() const
{
    return d->hint;
}

chromakey::SetupControl* ReplaceBackgroundWidget::setupControl() const
{
    return d->setup;
}

ui::tools::common::SectionHeader* ReplaceBackgroundWidget::advancedHeader() const
{
    return d->advancedHeader;
}

QWidget* ReplaceBackgroundWidget::advancedContainer() const
{
    return d->advanced;
}

portrait_matting::Settings* ReplaceBackgroundWidget::mattingSettings() const
{
    return d->matting;
}

chromakey::Settings* ReplaceBackgroundWidget::chromakeySettings() const
{
    return d->chromakeySettings;
}

} // namespace ui::tools::virtual_background

#include "moc_replace_background_widget.cpp"
