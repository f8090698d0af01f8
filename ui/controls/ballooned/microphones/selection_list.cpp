/*
 * Draws a white rounded card with a scrolling column of clickable device rows. Each SelectionRow
 * keeps the name it was given apart from the text it shows, and BaseButton turns mouse and key
 * input into its clicked signal. The Impl connects that signal to microphoneSelected, passing the
 * kept name. Rows are created in the order of the names, and a name given twice gets two rows.
 */
#include "ui/controls/ballooned/microphones/selection_list.h"

#include "core/facade/audio.h"
#include "ui/common/types/dpi.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/base_button.h"
#include "ui/controls/plain_text.h"
#include "ui/controls/svg_icon_widget.h"
#include "ui/fonts.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace ui::controls::ballooned::microphones {

namespace {

// A row of the selection list: an add sign and the device's name, lit while the pointer is over it.
class SelectionRow : public BaseButton
{
public:
    SelectionRow(QString const& name, QWidget* parent) : BaseButton(parent), name(name)
    {
        auto* const icon = new SvgIconWidget(QStringLiteral(":images/ballooned/add_microphone_item"), this);
        auto* const label = new PlainText(this);
        label->setObjectName(QStringLiteral("deviceName"));
        // Only the label is translated; the name member keeps the ID, which is what a click
        // reports.
        label->setText(name == core::facade::Audio::systemSoundId()
                           ? QCoreApplication::translate("AudioDevices", "System sound")
                           : name);
        label->setFont(ui::fonts::regularPx(13_dpy));
        label->setTextColor(QColor(QStringLiteral("#667A83")));
        label->setElidedText(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        connect(label, &PlainText::renderedTextElidedChanged, this, [this] { setToolTip(this->name); });

        auto* const layout = new QHBoxLayout(this);
        layout->setContentsMargins(10_dpx, 4_dpy, 10_dpx, 4_dpy);
        layout->setSpacing(10_dpx);
        layout->addWidget(icon);
        layout->addWidget(label, 1);
    }

    QString const name;

protected:
    // Tests the pointer at paint time instead of keeping a flag, so the highlight is only as fresh
    // as the last repaint.
    void paintEvent(QPaintEvent* event) override
    {
        if (isUnderMouse()) {
            QPainter painter(this);
            painter.fillRect(event->rect(), QColor(QStringLiteral("#EDF6FA")));
        }
    }

    void enterEvent(QEvent* event) override
    {
        BaseButton::enterEvent(event);
        // BaseButton tracks the new hover state but does not schedule a repaint itself, so without
        // this the highlight would not appear, nor go away in leaveEvent().
        update();
    }

    void leaveEvent(QEvent* event) override
    {
        BaseButton::leaveEvent(event);
        update();
    }
};

} // namespace

class SelectionList::Impl : public QObject
{
public:
    Impl(SelectionList* list, QStringList const& names)
        : list(list), radiusX(double(4_dpx)), radiusY(double(4_dpy)), rowsLayout(new QVBoxLayout)
    {
        // Keeps the square highlight of the first and last rows clear of the card's rounded
        // corners. Rounding up makes the margin at least the vertical radius: a radius of 4.4
        // gives 5, where truncation would give 4 and let the highlight reach into the curve.
        int const edge = int(std::ceil(double(4_dpy)));
        rowsLayout->setContentsMargins(0, edge, 0, edge);
        rowsLayout->setSpacing(0);
        auto* const content = new QWidget;
        // The layout was created without a parent in the initialiser list; from here on the
        // content widget owns it.
        content->setLayout(rowsLayout);
        for (QString const& name : names) {
            auto* const row = new SelectionRow(name, content);
            rowsLayout->addWidget(row);
            rows.append(row);
            // The signal goes out from inside the row's own mouse or key handler, so a receiver
            // that wants to dispose of the list has to put the deletion off with deleteLater().
            connect(row, &BaseButton::clicked, this, [this, row] { emit this->list->microphoneSelected(row->name); });
        }
        auto* const scrollArea = ui::containers::scrolling::ScrollArea::createDefault(list);
        scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        scrollArea->setWidget(content);
        auto* const layout = new QVBoxLayout(list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scrollArea);
    }

    SelectionList* const list;
    // Horizontal and vertical sizes are scaled separately, so the corners can be elliptical.
    double const radiusX;
    double const radiusY;
    QVBoxLayout* const rowsLayout;
    QList<QWidget*> rows;
};

SelectionList::SelectionList(QStringList const& names) : QWidget(nullptr), d(std::make_unique<Impl>(this, names)) {}

SelectionList::~SelectionList() = default;

// Returned as plain widgets because SelectionRow is known only inside this source file.
QList<QWidget*> SelectionList::rows() const
{
    return d->rows;
}

// Paints the whole card whatever part was exposed, as Qt clips to the exposed region. The area
// outside the rounded corners is left unpainted.
void SelectionList::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), d->radiusX, d->radiusY);
    painter.fillPath(card, Qt::white);
}

} // namespace ui::controls::ballooned::microphones

#include "moc_selection_list.cpp"
