/*
 * Builds a shadowed bar of three equal cells and ties its controls to one render settings object
 * in both directions. A click calls a setter on the settings, and the change signal that comes
 * back brings the control into line, so a change made elsewhere reaches the bar by the same path.
 * The source button opens a balloon around the source list, which works on the same settings; when
 * the balloon reports that it has hidden, the button is reset and listeners are told. With null
 * settings the bar still builds and paints, but clicks on the view switch and the background box
 * change no model.
 */
#include "ui/dialogs/video_overlay/overlay_toolbar.h"

#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/balloon.h"
#include "ui/controls/check_box.h"
#include "ui/controls/plain_text.h"
#include "ui/dialogs/video_overlay/render_settings.h"
#include "ui/dialogs/video_overlay/view_type/preset_selection_button.h"
#include "ui/dialogs/video_overlay/view_type/preset_selection_list.h"
#include "ui/dialogs/video_overlay/view_type/view_switcher.h"
#include "ui/helpers/dpi.h"
#include "ui/helpers/painting/mask_blur.h"
#include "ui/helpers/painting/shadow_box.h"
#include "ui/helpers/widget_impl_base.h"

#include <QBrush>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMargins>
#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

#include <algorithm>

namespace ui::dialogs::video_overlay {

namespace {

// The bar's shadow: blurred by 3 design points, dropped 2 points down.
int toolbarShadowBlur()
{
    return ui::helpers::considerDpiX(3);
}

QMargins toolbarShadowMargins()
{
    // Half the blur window is the reach of the shadow on each side, and the offset moves that
    // reach down. With a half of 4 and an offset of (0, 2) the margins are left 4, top 2, right 4,
    // bottom 6. The clamp to 0 keeps an offset larger than the reach from giving a negative
    // margin.
    int const half = ui::helpers::gauss_window_width(toolbarShadowBlur()) / 2;
    QPoint const offset = ui::helpers::considerDpi(QPoint(0, 2));
    return QMargins(std::max(0, half - offset.x()), std::max(0, half - offset.y()), std::max(0, half + offset.x()),
                    std::max(0, half + offset.y()));
}

// Maps the model's source kind to the picture shown on the source button; the caller passes the
// button's current picture as the fallback.
view_type::SelectionType selectionFor(VideoSourceType type, view_type::SelectionType otherwise)
{
    switch (type) {
    case VideoSourceType::LiveSource:
        return view_type::SelectionType::Live;
    case VideoSourceType::PresetSource:
        return view_type::SelectionType::Presets;
    case VideoSourceType::CameraSource:
        return view_type::SelectionType::Webcam;
    }
    // Reached only by a value outside the three cases. The switch has no default label, so a
    // compiler can warn when an enumerator is added and not handled.
    return otherwise;
}

} // namespace

// Holds the bar's widgets and all its slots. The owner lives longer than this object, which it
// deletes through its unique_ptr, so the raw back pointer stays valid here.
class OverlayToolbar::Impl : public ui::WidgetImplBase
{
public:
    // The child widgets are made without a parent; the layouts below hand them to the bar or to
    // its cells. The list is the exception: it goes into the balloon and is deleted by hand in the
    // destructor.
    Impl(OverlayToolbar* owner, RenderSettings* settings, core::facade::Facades* facades)
        : owner(owner), settings(settings), sourceButton(new view_type::PresetSelectionButton),
          backgroundLabel(new ui::controls::PlainText), viewLabel(new ui::controls::PlainText),
          switcher(new view_type::ViewSwitcher),
          checkBox(new ui::controls::CheckBox(nullptr, false, ui::controls::CheckBox::Style(0))),
          balloon(std::make_shared<ui::controls::Balloon>(false)),
          list(new view_type::PresetSelectionList(facades, settings))
    {
        checkBox->setFixedSize(58_dpx, 22_dpy);
        balloon->setContentWidget(list);
        connect(balloon.get(), &ui::controls::Balloon::hided, this, &Impl::onBalloonHidden);

        // Needed before the layout, the fixed size and the painting, which all have to use the
        // same values for the drawn body to sit exactly behind the cells.
        margins = toolbarShadowMargins();
        auto* const layout = new QHBoxLayout(owner);
        layout->setSpacing(0);
        layout->setContentsMargins(margins);

        auto* const sourceCell = new QVBoxLayout;
        sourceCell->setContentsMargins(0, 0, 0, 0);
        sourceCell->setSpacing(0);
        sourceButton->setFixedSize(76_dpx, 58_dpy);
        sourceCell->addWidget(sourceButton);
        layout->addLayout(sourceCell);

        // The cell gets its parent when it is added to the bar's layout. Its fixed size equals the
        // source button's, so the three cells share the width evenly.
        auto* const viewCell = new QWidget;
        viewCell->setFixedSize(76_dpx, 58_dpy);
        auto* const viewLayout = new QVBoxLayout(viewCell);
        viewLayout->setContentsMargins(0, 0, 0, 0);
        viewLayout->setSpacing(0);
        // This stretch and the one at the end take equal shares of the spare height and so centre
        // the switch and its label as a group.
        viewLayout->addStretch();
        viewLayout->addWidget(switcher, 0, Qt::AlignHCenter | Qt::AlignTop);
        viewLayout->addSpacing(2_dpy);
        viewLayout->addWidget(viewLabel, 0, Qt::AlignHCenter | Qt::AlignTop);
        viewLayout->addStretch();
        layout->addWidget(viewCell);

        auto* const backgroundCell = new QWidget;
        backgroundCell->setFixedSize(76_dpx, 58_dpy);
        auto* const backgroundLayout = new QVBoxLayout(backgroundCell);
        backgroundLayout->setContentsMargins(0, 0, 0, 0);
        backgroundLayout->setSpacing(0);
        backgroundLayout->addStretch();
        backgroundLayout->addSpacing(3_dpy);
        backgroundLayout->addWidget(checkBox, 0, Qt::AlignHCenter | Qt::AlignTop);
        backgroundLayout->addSpacing(5_dpy);
        backgroundLayout->addWidget(backgroundLabel, 0, Qt::AlignHCenter | Qt::AlignTop);
        backgroundLayout->addStretch();
        layout->addWidget(backgroundCell);

        shadow.setBlurStrength(toolbarShadowBlur());
        shadow.setColor(QColor(0, 0, 0, 80));
        // The content is three cells of 76 points, 228 in all, by 58. The shadow margins come on
        // top: with margins of 4, 2, 4, 6 at scale 1 the bar is 236 by 66 pixels.
        owner->setFixedSize(int(228_dpx) + margins.left() + margins.right(),
                            int(58_dpy) + margins.top() + margins.bottom());

        // Both calls touch the labels, the balloon and the owner, so they come after all of these
        // have been built.
        retranslateUI();
        updateTheme();

        connect(switcher, &view_type::ViewSwitcher::viewTypeClicked, this, &Impl::onViewTypeClicked);
        // Queued, so the slot reads isChecked() after the box has finished handling the click.
        connect(checkBox, &ui::controls::BaseButton::clicked, this, &Impl::onBackgroundCheckboxClicked,
                Qt::QueuedConnection);
        connect(sourceButton, &view_type::PresetSelectionButton::clicked, this, &Impl::onPresetSelectionClicked);
        if (settings) {
            connect(settings, &RenderSettings::viewTypeChanged, this, &Impl::onViewTypeChanged);
            connect(settings, &RenderSettings::replaceBGEnabledChanged, this, &Impl::onReplaceBGChanged);
            connect(settings, &RenderSettings::videoSourceChanged, this, &Impl::onVideoSourceChanged);
            // Signals report only later changes, so the view and the source already held by the
            // settings are fetched once here.
            onViewTypeChanged();
            onVideoSourceChanged();
        }
    }

    ~Impl() override
    {
        // The list belongs to the balloon's window while it is its content; it goes with the bar.
        balloon->setContentWidget(nullptr);
        delete list;
    }

    void retranslateUI() override
    {
        viewLabel->setText(QCoreApplication::translate("VideoOverlay", "View"));
        backgroundLabel->setText(QCoreApplication::translate("VideoOverlay", "Background"));
    }

    // Without a theme the labels and the balloon keep the look they have.
    void updateTheme() override
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        if (!theme)
            return;
        // A copy, so that the pixel size set here does not alter the theme's own font.
        QFont font = theme->textFont();
        font.setPixelSize(12_dpy);
        for (ui::controls::PlainText* const label : {viewLabel, backgroundLabel}) {
            label->setFont(font);
            label->setTextColor(theme->text().hover(0));
        }
        balloon->setBackground(QBrush(theme->header().normal(0)));
        owner->update();
    }

    // The switch is not touched here: a real change comes back through onViewTypeChanged(), and
    // choosing the current type again emits nothing.
    void onViewTypeClicked(ViewType type)
    {
        if (settings)
            settings->setViewType(type);
    }

    void onBackgroundCheckboxClicked()
    {
        if (!settings)
            return;
        settings->setReplaceBGEnabled(checkBox->isChecked());
        // The box never drifts from what the settings hold.
        checkBox->setChecked(settings->isReplaceBGEnabled());
    }

    // Brings the list up to date before the balloon shows it. State 1 marks the button as open
    // until onBalloonHidden() puts it back to 0.
    void onPresetSelectionClicked()
    {
        balloonOpen = true;
        list->updateList();
        sourceButton->activateState(1);
        balloon->show(sourceButton, Qt::TopEdge, QRect(), false);
    }

    // This slot and the next two use the settings without a null check, because they are connected
    // or called only when there are settings.
    void onViewTypeChanged() { switcher->setViewType(settings->viewType()); }

    void onReplaceBGChanged() { checkBox->setChecked(settings->isReplaceBGEnabled()); }

    void onVideoSourceChanged()
    {
        // Passing the button's present type as the fallback leaves its picture unchanged for an
        // unknown source kind.
        sourceButton->setSelectionType(selectionFor(settings->videoSourceType(), sourceButton->currentSelectionType()));
    }

    // The flag and the button are reset before the signal goes out, so a listener that asks
    // isBalloonOpened() already gets false.
    void onBalloonHidden()
    {
        balloonOpen = false;
        sourceButton->activateState(0);
        emit owner->balloonClosed();
    }

    // The shadow goes first so that the body covers its middle. Without a theme there are no
    // colours for the body and only the shadow is drawn.
    void paint()
    {
        std::shared_ptr<ui::common::theme::Theme> const theme = currentTheme();
        QPainter painter(owner);
        painter.setRenderHint(QPainter::Antialiasing);
        shadow.drawShadow(&painter, owner->rect());
        if (!theme)
            return;
        QColor stroke = theme->windowStrokeColor();
        stroke.setAlphaF(0.3);
        painter.setPen(QPen(stroke, 1_dpx, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.setBrush(theme->backgroundLight());
        // The widget less its shadow margins: 236 by 66 with margins 4, 2, 4, 6 gives a body of
        // 228 by 58 at (4, 2).
        QRect const body(margins.left(), margins.top(), owner->width() - margins.left() - margins.right(),
                         owner->height() - margins.top() - margins.bottom());
        painter.drawRoundedRect(body, 8_dpx, 8_dpx);
    }

    OverlayToolbar* const owner;
    RenderSettings* const settings;
    view_type::PresetSelectionButton* const sourceButton;
    ui::controls::PlainText* const backgroundLabel;
    ui::controls::PlainText* const viewLabel;
    view_type::ViewSwitcher* const switcher;
    ui::controls::CheckBox* const checkBox;
    std::shared_ptr<ui::controls::Balloon> const balloon;
    // Stays valid for the bar's whole life, whether the balloon is open or closed.
    view_type::PresetSelectionList* const list;
    ui::helpers::ShadowBox shadow;
    QMargins margins;
    // Set by the click on the source button and cleared by the balloon's hiding signal; the
    // balloon itself is not asked.
    bool balloonOpen = false;
};

OverlayToolbar::OverlayToolbar(RenderSettings* settings, core::facade::Facades* facades, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(this, settings, facades))
{}

// Defaulted here and not in the header, because unique_ptr needs the complete Impl to delete it.
OverlayToolbar::~OverlayToolbar() = default;

bool OverlayToolbar::backgroundEnabled() const
{
    return d->checkBox->isChecked();
}

void OverlayToolbar::setBackgroundEnabled(bool enabled)
{
    d->checkBox->setChecked(enabled);
}

bool OverlayToolbar::isBalloonOpened() const
{
    return d->balloonOpen;
}

view_type::PresetSelectionButton* OverlayToolbar::sourceButton() const
{
    return d->sourceButton;
}

view_type::ViewSwitcher* OverlayToolbar::viewSwitcher() const
{
    return d->switcher;
}

view_type::PresetSelectionList* OverlayToolbar::sourceList() const
{
    return d->list;
}

QWidget* OverlayToolbar::backgroundCheckBox() const
{
    return d->checkBox;
}

QMargins OverlayToolbar::shadowMargins() const
{
    return d->margins;
}

// Only asks the balloon to hide. The flag, the button state and balloonClosed() are left to
// onBalloonHidden(), so closing from code and closing by the user end the same way.
void OverlayToolbar::closeBalloon()
{
    d->balloon->hide();
}

void OverlayToolbar::paintEvent(QPaintEvent*)
{
    d->paint();
}

// The widget texts are set by hand, so a language change has to set them again; the event still
// goes on to QWidget.
void OverlayToolbar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::dialogs::video_overlay

#include "moc_overlay_toolbar.cpp"
