#include "ui/controls/combo_box/combo_box_view.h"

#include "ui/common/color_table.h"
#include "ui/common/contrast.h"
#include "ui/common/theme_access.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_bar.h"
#include "ui/controls/combo_box/combo_box_item_delegate.h"
#include "ui/controls/combo_box/combo_box_model.h"
#include "ui/helpers/translucency.h"

#include <QColor>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace ui::controls {

using common::types::DPIX;
using common::types::DPIY;
using containers::scrolling::ScrollBar;

class ComboBoxView::Impl : public QObject
{
public:
    Impl(ComboBoxView* view, bool pinning, ComboBoxModel* model)
        : view(view), model(model), delegate(new ComboBoxItemDelegate(view)), bar(new ScrollBar(Qt::Vertical, view)),
          pinning(pinning)
    {}

    ~Impl() override { delete delegate; }

    // Where the native bar's value lies in its range, 0 to 1; an empty range is the start, not a division by 0.
    static double share(QScrollBar const* native)
    {
        int const range = native->maximum() - native->minimum();
        return range > 0 ? double(native->value() - native->minimum()) / range : 0.0;
    }

    void placeBar()
    {
        int const t = bar->currentThickness();
        bar->setGeometry(view->width() - t - int(DPIX(2)), 0, t, view->height());
    }

    void updateSlider()
    {
        QScrollBar const* const native = view->verticalScrollBar();
        int const visible = view->height();
        int const total = native->maximum() - native->minimum() + native->pageStep();
        if (visible >= total) {
            bar->hideSlider();
            return;
        }
        bar->showSlider();
        bar->setSliderLength(double(visible) / total);
        bar->setSliderPos(share(native));
    }

    void updateSliderPos() { bar->setSliderPos(share(view->verticalScrollBar())); }

    void sliderDragged()
    {
        QScrollBar* const native = view->verticalScrollBar();
        native->setValue(native->minimum() + int((native->maximum() - native->minimum()) * bar->sliderPos()));
    }

    // The list lies on the ground of the lists that drop down (the autofill list has it too): the theme's dark
    // background in the day theme, a blue-grey where the header's black would leave the list a black hole among
    // light controls, and the light background in the night theme, whose dark background is that black. The light
    // accent texts stay wherever they read on it and give way to the theme's text colours where they do not; a lit row
    // takes the first accent shade on which its white text reads.
    void updateTheme()
    {
        std::shared_ptr<common::theme::Theme> const theme = common::currentTheme();
        if (!theme)
            return;
        common::ColorTable const textAccent = theme->textAccent();
        common::ColorTable const themeText = theme->text();
        common::ColorTable const accent = theme->accent();
        background = ui::helpers::dropDownFillColor(theme->backgroundDark(), theme->backgroundLight(),
                                                    theme->header().normal(0));
        QColor const text =
            common::firstReadableOn({background}, {textAccent.normal(0), themeText.hover(0)}, common::thinTextContrast);
        QColor const hoverText = textAccent.hover(0);
        QColor const hover =
            common::firstReadableOn({hoverText}, {accent.hover(0), accent.pressed(0)}, common::thinTextContrast);
        QColor const disabledText = common::firstReadableOn(
            {background}, {textAccent.disabled(0), themeText.disabled(0), themeText.normal(0)}, common::iconContrast);
        QColor slider = text;
        slider.setAlphaF(0.3);
        bar->setSliderColors(common::ColorTable(slider));
        delegate->setBackgroundColor(background);
        delegate->setHoverColor(hover);
        delegate->setTextColor(text);
        delegate->setHoverTextColor(hoverText);
        // The pinned pin is drawn in the accent, which fades into the day theme's ground: a deeper shade there.
        delegate->setPinnedColor(common::firstReadableOn(
            {background}, {accent.normal(0), accent.hover(0), accent.pressed(0)}, common::iconContrast));
        delegate->setDisabledTextColor(disabledText);
        delegate->setFont(theme->textFont());
        delegate->updatePictures();
        view->viewport()->update();
    }

    ComboBoxView* view;
    QPointer<ComboBoxModel> model;
    ComboBoxItemDelegate* delegate;
    ScrollBar* bar;
    bool pinning;
    QColor background;
};

ComboBoxView::ComboBoxView(bool pinningEnabled, ComboBoxModel* model, QWidget* parent)
    : QListView(parent), d(new Impl(this, pinningEnabled, model))
{
    setItemDelegate(d->delegate);
    setSpacing(0);
    setEditTriggers(QAbstractItemView::CurrentChanged);
    setResizeMode(QListView::Adjust);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    setWordWrap(false);
    setMouseTracking(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAutoScroll(false);
    if (model)
        setModel(model);

    d->bar->setBackgroundHidable(true);
    d->bar->setThickness(DPIX(4));
    d->bar->setHoveredThickness(DPIX(6));
    d->bar->hideSlider();
    d->bar->raise();

    connect(d->bar, &ScrollBar::sliderMoved, d, &Impl::sliderDragged, Qt::QueuedConnection);
    connect(d->bar, &ScrollBar::currentThicknessChanged, d, &Impl::placeBar, Qt::QueuedConnection);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, d, &Impl::updateSlider);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, d, &Impl::updateSliderPos);
    if (common::theme::ThemeManager* const manager = common::themeManager())
        connect(manager, &common::theme::ThemeManager::themeChanged, d, &Impl::updateTheme);

    d->placeBar();
    d->updateSlider();
    d->updateTheme();
}

ComboBoxView::~ComboBoxView()
{
    // The delegate goes before the list it paints for.
    setItemDelegate(nullptr);
    delete d;
}

QColor ComboBoxView::backgroundColor() const
{
    return d->background;
}

bool ComboBoxView::isPinningEnable() const
{
    return d->pinning;
}

ComboBoxModel* ComboBoxView::sourceModel() const
{
    return d->model;
}

ComboBoxItemDelegate* ComboBoxView::itemDelegate() const
{
    return d->delegate;
}

containers::scrolling::ScrollBar* ComboBoxView::overlayScrollBar() const
{
    return d->bar;
}

QSize ComboBoxView::sizeHint() const
{
    int const rows = d->model ? d->model->rowCount() : 0;
    return QSize(-1, std::min(int(DPIY(268)), rows * d->delegate->sizeHint().height()));
}

QSize ComboBoxView::minimumSizeHint() const
{
    return sizeHint();
}

void ComboBoxView::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer takes over from the search: the row it is over is lit, not the one the search found.
    if (d->model && d->model->itemIsHighlight())
        d->model->setHighlightItem(QModelIndex());
    QListView::mouseMoveEvent(event);
}

void ComboBoxView::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(viewport());
        painter.fillRect(viewport()->rect(), d->background);
    }
    QListView::paintEvent(event);
}

void ComboBoxView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    d->placeBar();
}

void ComboBoxView::selectionChanged(QItemSelection const& selected, QItemSelection const& deselected)
{
    QListView::selectionChanged(selected, deselected);
    emit updateSelection(selected, deselected);
}

} // namespace ui::controls

#include "moc_combo_box_view.cpp"
