/*
 * Offers four fixed transition lengths in a drop-down list and reports the one picked. A row's
 * index is also its index in durationList(), on which the filling loop, the pick handler and
 * showDuration all rely. Impl holds the length in effect apart from the shown row, so the two can
 * differ for a length that is not listed.
 */
#include "ui/dialogs/trans/duration.h"

#include "ui/common/types/dpi.h"
#include "ui/controls/combo_box/combo_box.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>

namespace ui::dialogs::trans {

using std::chrono::milliseconds;

// Built on the first call and kept from then on, so callers may hold the returned reference.
QVector<milliseconds> const& durationList()
{
    static QVector<milliseconds> const list{milliseconds(500), milliseconds(1000), milliseconds(1500),
                                            milliseconds(2000)};
    return list;
}

QString durationText(milliseconds duration)
{
    // In single precision, as the rows always read: 0.5s, 1s, 1.5s, 2s.
    float const seconds = float(duration.count()) / 1000.0f;
    // The 'g' format drops trailing zeros: 1500 ms gives 1.5 and 2000 ms gives 2, before the
    // translated unit is appended.
    return QString::number(seconds, 'g', 6) + QCoreApplication::translate("Mix", "s");
}

class Duration::Impl
{
public:
    // Every row of that value becomes current; the list holds each value once.
    void showDuration()
    {
        // A length such as 700 ms matches no row, and then setCurrentIndex is not called at all.
        for (int row = 0; row < durationList().size(); ++row)
            if (durationList()[row] == duration)
                combo->setCurrentIndex(row);
    }

    milliseconds duration{500};
    ui::controls::ComboBox* combo = nullptr;
};

Duration::Duration(QWidget* parent) : QWidget(parent), d(std::make_unique<Impl>())
{
    d->combo = new ui::controls::ComboBox(false, nullptr);
    d->combo->setFixedSize(80_dpx, 30_dpy);
    for (milliseconds const value : durationList())
        d->combo->addItem(durationText(value), QVariant(int(value.count())), true, false, QFont());
    auto* const layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(d->combo);
    connect(d->combo, &ui::controls::ComboBox::activated, this, [this](int row) {
        // Guards the indexing below against -1 and against a row past the list.
        if (row < 0 || row >= durationList().size())
            return;
        milliseconds const value = durationList()[row];
        if (value != d->duration) {
            d->duration = value;
            d->showDuration();
        }
        // Sent for an unchanged value too, so a listener must accept repeats.
        emit durationChanged(value);
    });
    d->showDuration();
}

Duration::~Duration() = default;

void Duration::setDuration(milliseconds const& duration)
{
    if (duration == d->duration)
        return;
    // Stored first, because showDuration looks for the row of the stored value.
    d->duration = duration;
    d->showDuration();
}

milliseconds Duration::duration() const
{
    return d->duration;
}

void Duration::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        d->showDuration();
    QWidget::changeEvent(event);
}

} // namespace ui::dialogs::trans

#include "moc_duration.cpp"
