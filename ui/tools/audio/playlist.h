#pragma once

#include <QString>
#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::tools::audio {

// The background-music list of the mix: one row per item of the audio player's list, in the list's order, with "Add
// Audio File" under the rows (files, a folder, a link). A double click plays a row's item, a row's remove button
// removes it, and a row dragged to another place moves the item in the player's list, so that the play order and a
// saved list follow. The player's list is the model: rows come and go and move only on its reports.
class Playlist : public QWidget
{
    Q_OBJECT

public:
    // The colour of the rows and of the add bar.
    enum BackgroundStyle : int
    {
        // The theme's controls colour (its disabled state).
        ControlsBackground = 0,
        // The theme's light background.
        LightBackground = 1,
    };

    // Without facades the list shows only the add bar and drives nothing.
    Playlist(core::facade::Facades* core, BackgroundStyle style, QWidget* parent = nullptr);
    ~Playlist() override;

    // Removes the current item, once one was started while the list was shown.
    void removeFocusedItems();
    void removeAllItems();
    // No rows.
    bool empty() const;

    // Replace the list by an M3U file's entries, or write the list to one. A file that cannot be read or written,
    // or that is no plain list, is told in a warning dialog and changes nothing; false then.
    bool loadFromFile(QString const& path);
    bool saveToFile(QString const& path);

    // The list-file dialogs: "Audio Playlist (*.m3u)", starting in the audio folder last chosen. The chosen path
    // as it was chosen; empty when cancelled.
    static QString showLoadDialog(QWidget* parent);
    static QString showSaveDialog(QWidget* parent);

signals:
    // After rows came or went.
    void countChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
