#pragma once

#include <QWidget>

#include <memory>

class QColor;
class QString;

namespace ui::controls {

// A small scrollable grid of colour swatches, nine to a row, in the order they were added. It can be filled with
// the fixed palette or with the user's colours from the application's settings, and written back there.
class ColorStore : public QWidget
{
    Q_OBJECT

public:
    explicit ColorStore(QWidget* parent = nullptr);
    ~ColorStore() override;

    // Appends a swatch; removable swatches carry a remove button. The same colour may be added any number of times.
    void addColor(QColor const& color, bool removable);
    // Replaces the swatches with the 27 fixed colours, none removable.
    void defaultStore();
    // Replaces the swatches with the colours stored under the key, all removable. Stored entries that are not
    // valid colours are skipped.
    void loadFromSettings(QString const& key);
    // Writes the colours of every swatch under the key, in their order.
    void save(QString const& key) const;
    // Writes only what changed here since the last loadFromSettings into the list stored under the key as it
    // stands now: colours removed here leave it, colours added here join its end, and what another store changed
    // there in between stays. Nothing is written when nothing changed here.
    void saveChanges(QString const& key) const;

signals:
    void colorClicked(QColor const& color);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
