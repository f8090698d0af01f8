#include "ui/controls/color/color_panel.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/color/color_channel.h"
#include "ui/controls/color/color_store.h"
#include "ui/controls/color/hsv_panel.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/popup.h"
#include "ui/controls/separator.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <array>

namespace ui::controls {

namespace {

// One list of user colours for every colour panel.
QString const userColorsKey = QStringLiteral("ui/tools/text/color_store/");

} // namespace

class ColorPanel::Impl : public QObject
{
public:
    Impl(ColorPanel* owner, bool margins) : owner(owner), margins(margins)
    {
        hsvPanel = new HSVPanel;
        connect(hsvPanel, &HSVPanel::colorChanged, this, &Impl::onColorSelected);

        opacitySlider = new ColorChannel(ColorChannelType::Alpha, owner);
        connect(opacitySlider, &ColorChannel::colorChanged, this, &Impl::onColorSelected);

        defaultStore = new ColorStore(owner);
        defaultStore->defaultStore();
        connect(defaultStore, &ColorStore::colorClicked, this, &Impl::onColorClickedInStore);

        userStore = new ColorStore(owner);
        userStore->loadFromSettings(userColorsKey);
        connect(userStore, &ColorStore::colorClicked, this, &Impl::onColorClickedInStore);

        for (auto& separator : separators) {
            separator = new Separator(nullptr);
            separator->setFixedHeight(1_dpy);
        }

        addButton =
            new FlatButton(QStringLiteral("draw_tools/add_item"), 8,
                           QCoreApplication::translate("ColorPanel", "Add new color"), nullptr, FlatButton::Custom);
        addButton->setEnabledBackground(false);
        addButton->setEnabledBorder(false);
        addButton->setRoundingType(FlatButton::RoundingType(5));
        addButton->setStyle(FlatButton::Custom);
        connect(addButton, &BaseButton::clicked, this, &Impl::saveCurrentColor);

        auto* layout = new QVBoxLayout(owner);
        if (margins)
            layout->setContentsMargins(8_dpx, 8_dpy, 8_dpx, 8_dpy);
        else
            layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(hsvPanel);
        layout->addSpacing(10_dpy);
        layout->addWidget(opacitySlider);
        layout->addSpacing(16_dpy);
        layout->addWidget(separators[0]);
        layout->addSpacing(8_dpy);
        layout->addWidget(defaultStore);
        layout->addSpacing(8_dpy);
        layout->addWidget(separators[1]);
        layout->addSpacing(6_dpy);
        layout->addWidget(userStore);
        layout->addSpacing(6_dpy);
        layout->addWidget(separators[2]);
        layout->addSpacing(8_dpy);
        layout->addWidget(addButton, 0, Qt::AlignLeft);

        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        retranslateUI();
        updateTheme();
    }

    // Runs while the child widgets still exist: the panel's own destructor has not reached QWidget's yet. Only
    // this panel's own additions and removals are written, into the list as it is stored now, so that another
    // panel open at the same time keeps what it stored when it closed first.
    ~Impl() override { userStore->saveChanges(userColorsKey); }

    void onColorSelected(QColor const& colour, bool intermediate)
    {
        hsvPanel->setCurrentColor(colour);
        opacitySlider->setCurrentColor(colour);
        emit owner->colorChanged(colour, intermediate);
    }

    void onColorClickedInStore(QColor const& colour) { onColorSelected(colour, false); }

    void saveCurrentColor() { userStore->addColor(hsvPanel->currentColor(), true); }

    // The tooltip is a fixed word; the button's text is translated once, when the panel is made.
    void retranslateUI() { opacitySlider->setToolTip(QStringLiteral("Opacity")); }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        for (auto* separator : separators)
            separator->setFillColor(theme->backgroundLight());
        // As the colour's name in the hue panel: the muted accent text where it reads on the grounds the panel is
        // shown on (popups and menus), the theme's ordinary text where it does not.
        addButton->setTextColors(common::ColorTable(
            common::firstReadableOn({theme->backgroundMiddle(), theme->backgroundDark()},
                                    {theme->textAccent().disabled(0), theme->text().normal(0), theme->text().hover(0)},
                                    common::thinTextContrast)));
        addButton->setFont(theme->textFont());
    }

    void prepare(QWidget* widthWidget, QColor const& colour)
    {
        hsvPanel->setCurrentColor(colour);
        opacitySlider->setCurrentColor(colour);
        owner->setFixedWidth(widthWidget->width() - 10);
    }

    ColorPanel* owner;
    bool margins;
    HSVPanel* hsvPanel = nullptr;
    ColorChannel* opacitySlider = nullptr;
    std::array<Separator*, 3> separators{};
    ColorStore* defaultStore = nullptr;
    ColorStore* userStore = nullptr;
    FlatButton* addButton = nullptr;
};

ColorPanel::ColorPanel(bool margins, QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this, margins)) {}

ColorPanel::~ColorPanel()
{
    d.reset();
}

void ColorPanel::changeEvent(QEvent* event)
{
    // Null while the Impl is being made and once the panel is being destroyed.
    if (event->type() == QEvent::LanguageChange && d)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

void ColorPanel::setCurrentColor(QColor const& color)
{
    d->hsvPanel->setCurrentColor(color);
    d->opacitySlider->setCurrentColor(color);
}

QColor ColorPanel::currentColor() const
{
    return d->opacitySlider->currentColor();
}

void ColorPanel::showInPopup(Popup* popup, QWidget* widthWidget, QWidget* anchor, QColor const& color)
{
    if (!popup || !widthWidget || !anchor)
        return;
    int const dx = 2_dpx;
    int const dy = 2_dpy;
    QRect const area(anchor->mapToGlobal(QPoint(-dx, -dy)), anchor->size() + QSize(2 * dx, 2 * dy));
    d->prepare(widthWidget, color);
    popup->show(area, Qt::BottomEdge);
}

void ColorPanel::showInPopupUnderWidget(Popup* popup, QWidget* widthWidget, QWidget* anchor, QColor const& color)
{
    if (!popup || !widthWidget || !anchor)
        return;
    d->prepare(widthWidget, color);
    popup->showUnderWidget(anchor);
}

void ColorPanel::setAllowColorDialog(bool allow)
{
    d->hsvPanel->setColorButtonVisible(allow);
}

} // namespace ui::controls

#include "moc_color_panel.cpp"
