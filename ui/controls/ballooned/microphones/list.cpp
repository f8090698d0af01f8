/*
 * Keeps a scrolling column of rows in step with the mix. Microphones present at construction and
 * those announced later both enter through onMicrophoneAdded(), which skips IDs outside the mix.
 * The map finds a row by ID for removal, while the layout alone holds the visible order that
 * rows() returns. A remove click travels from the row to the facade, and the row is taken out only
 * by the microphoneRemoved signal that follows.
 */
#include "ui/controls/ballooned/microphones/list.h"

#include "core/facade/audio.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/controls/ballooned/microphones/item.h"

#include <QMap>
#include <QPointer>
#include <QVBoxLayout>

namespace ui::controls::ballooned::microphones {

class List::Impl : public QObject
{
public:
    Impl(List* list, core::facade::Audio* audio)
        : audio(audio), scrollArea(ui::containers::scrolling::ScrollArea::createDefault(list))
    {
        scrollArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Rows have a fixed height and no spacing or margins between them, so the limit is a whole
        // number of rows.
        scrollArea->setMaximumHeight(5 * Item::itemHeight());
        auto* const content = new QWidget;
        rowsLayout = new QVBoxLayout(content);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(0);
        scrollArea->setWidget(content);
        auto* const layout = new QVBoxLayout(list);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scrollArea);

        // Checked only after the layouts are built, since rows() uses rowsLayout even without a
        // facade.
        if (!audio)
            return;
        connect(audio, &core::facade::Audio::microphoneAdded, this, &Impl::onMicrophoneAdded);
        connect(audio, &core::facade::Audio::microphoneRemoved, this, &Impl::onMicrophoneRemoved);
        for (core::facade::MicrophoneInfo const& microphone : audio->microphones())
            onMicrophoneAdded(microphone.id);
    }

    void onMicrophoneAdded(QString const& id)
    {
        if (!audio || !audio->isInMix(id))
            return;
        auto* const row = new Item(audio, id);
        connect(
            row, &Item::removalRequested, this, [this, row] { onRemovalRequested(row); }, Qt::QueuedConnection);
        rowsLayout->addWidget(row);
        // A row already kept under the name leaves the map but stays where it is.
        rows.insert(id, row);
        scrollArea->updateScrollArea();
    }

    void onMicrophoneRemoved(QString const& id)
    {
        auto const found = rows.find(id);
        if (found == rows.end())
            return;
        // Read before the erase, which invalidates the iterator.
        Item* const row = found.value();
        rows.erase(found);
        rowsLayout->removeWidget(row);
        row->hide();
        // Taking the row out of the layout neither hides nor deletes it: it stays a child of the
        // content widget, hence the hide(). Deletion waits for the event loop, as the row may
        // still be handling an event.
        row->deleteLater();
        scrollArea->updateScrollArea();
    }

    // Runs queued, once the click that asked has finished; the row goes when the mix says the microphone went.
    void onRemovalRequested(Item* row)
    {
        // A copy, not a reference to the key: a removal reported from within removeMicrophone()
        // would erase the map entry in the middle of the call. The row pointer is only compared,
        // never followed, so a row deleted since the click simply matches nothing and no request
        // is sent.
        QString name;
        for (auto it = rows.cbegin(); it != rows.cend(); ++it) {
            if (it.value() == row) {
                name = it.key();
                break;
            }
        }
        if (audio && !name.isEmpty())
            audio->removeMicrophone(name);
    }

    QPointer<core::facade::Audio> const audio;
    ui::containers::scrolling::ScrollArea* const scrollArea;
    QVBoxLayout* rowsLayout = nullptr;
    QMap<QString, Item*> rows;
};

List::List(core::facade::Audio* audio) : QWidget(nullptr), d(std::make_unique<Impl>(this, audio)) {}

List::~List() = default;

QList<Item*> List::rows() const
{
    QList<Item*> shown;
    for (int i = 0; i < d->rowsLayout->count(); ++i)
        if (auto* const row = qobject_cast<Item*>(d->rowsLayout->itemAt(i)->widget()))
            shown.append(row);
    return shown;
}

} // namespace ui::controls::ballooned::microphones
