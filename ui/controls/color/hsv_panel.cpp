#include "ui/controls/color/hsv_panel.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/color/color_box.h"
#include "ui/controls/color/color_channel.h"
#include "ui/controls/plain_text.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::controls {

class HSVPanel::Impl : public QObject
{
public:
    explicit Impl(HSVPanel* owner) : owner(owner)
    {
        title = new PlainText(owner);
        name = new PlainText(owner);
        name->setText(QColor().name().toUpper());

        box = new ColorBox(owner);
        box->setCursor(Qt::PointingHandCursor);
        connect(box, &ColorBox::clicked, this, &Impl::openColorDialog);

        hue = new ColorChannel(ColorChannelType::Hue, owner);
        connect(hue, &ColorChannel::colorChanged, this, [this](QColor const& colour, bool intermediate) {
            setCurrentColor(colour);
            emit this->owner->colorChanged(colour, intermediate);
        });

        auto* layout = new QVBoxLayout(owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10_dpy);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4_dpx);
        row->addWidget(title, 0, Qt::AlignTop);
        row->addStretch();
        row->addWidget(name, 0, Qt::AlignVCenter);
        box->setFixedSize(24_dpx, 16_dpy);
        row->addWidget(box);
        layout->addLayout(row);
        layout->addWidget(hue);

        retranslateUI();
        if (common::theme::ThemeManager* const manager = common::themeManager())
            connect(manager, &common::theme::ThemeManager::themeChanged, this, &Impl::updateTheme,
                    Qt::QueuedConnection);
        updateTheme();
    }

    void retranslateUI() { title->setText(QCoreApplication::translate("Mix", "Color")); }

    void updateTheme()
    {
        auto const theme = common::currentTheme();
        if (!theme)
            return;
        title->setFont(theme->titleFont());
        title->setTextColor(theme->text().hover(0));
        name->setFont(theme->textFont());
        // The panel is shown in popups on the theme's middle ground and in menus on its dark one. The muted
        // accent text reads on the night theme's grounds but not on the day theme's light ones, where a darker
        // text of the theme takes its place.
        name->setTextColor(
            common::firstReadableOn({theme->backgroundMiddle(), theme->backgroundDark()},
                                    {theme->textAccent().disabled(0), theme->text().normal(0), theme->text().hover(0)},
                                    common::thinTextContrast));
    }

    void setCurrentColor(QColor const& colour)
    {
        hue->setCurrentColor(colour);
        name->setText(colour.name().toUpper());
        box->setColor(colour);
    }

    void openColorDialog()
    {
        // The dialog runs an event loop of its own, in which the panel may be deleted (its popup closes when the
        // dialog takes the focus); this part goes with it.
        QPointer<HSVPanel> const alive = owner;
        QColor const chosen = QColorDialog::getColor(Qt::white, nullptr, QString());
        if (!alive || !chosen.isValid())
            return;
        setCurrentColor(chosen);
        emit owner->colorChanged(chosen, false);
    }

    HSVPanel* owner;
    PlainText* title = nullptr;
    PlainText* name = nullptr;
    ColorBox* box = nullptr;
    ColorChannel* hue = nullptr;
};

HSVPanel::HSVPanel(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>(this)) {}

HSVPanel::~HSVPanel() = default;

void HSVPanel::setCurrentColor(QColor const& color)
{
    d->setCurrentColor(color);
}

QColor HSVPanel::currentColor() const
{
    return d->hue->currentColor();
}

void HSVPanel::setColorButtonVisible(bool) {}

void HSVPanel::changeEvent(QEvent* event)
{
    // d is still empty while the Impl builds the children.
    if (d && event->type() == QEvent::LanguageChange)
        d->retranslateUI();
    QWidget::changeEvent(event);
}

} // namespace ui::controls

#include "moc_hsv_panel.cpp"
