#pragma once

#include <QWidget>

#include <memory>

namespace core::facade {
class Facades;
}

namespace ui::controls {
class IconedButton;
class PlainText;
} // namespace ui::controls

namespace ui::controls::menu {
class Menu;
}

namespace ui::tools::audio {

class AudioSource;

// The sound sources panel: a titled list of every source of the program's mix, one row each: the microphones
// (and the system sound), the audio player's playlist, and the layers with sound of the scene the panels work on
// followed by those of the global scene (marked). Its header holds the overall mute button, the audio settings
// button (shown while the pointer is over the panel) and the add menu. Clicking a row makes its source the
// selected sound; its properties button (or a double click) opens the source's properties too. Without sources
// the panel shows a hint instead of the list.
//
// Without facades (a panel built alone) it shows the empty panel and drives nothing.
class AudioSources : public QWidget
{
    Q_OBJECT

public:
    struct Config
    {
        // The panel fills its ground with the theme's light background colour.
        bool fillBackground = true;
        // Microphones only: no overall button, playlist row, layer rows or playlist entries, titled "Microphone".
        bool microphonesOnly = false;
    };

    AudioSources(core::facade::Facades* core, Config const& config, QWidget* parent = nullptr);
    ~AudioSources() override;

    // For the tests and the hosts: the title as shown, the rows in their order, the header's buttons, the hint, and
    // whether the hint shows in place of the list.
    QString title() const;
    QList<AudioSource*> rows() const;
    ui::controls::IconedButton* overallMuteButton() const;
    ui::controls::IconedButton* settingsButton() const;
    ui::controls::IconedButton* addButton() const;
    ui::controls::PlainText* hint() const;
    bool showsHint() const;
    // The add menu as it opens now.
    void fillAddMenu(ui::controls::menu::Menu& menu);
    // What "Open Playlist" does with the file chosen: the audio player's playlist (made when there is none) takes
    // the file's entries in place of its own. A file that cannot be read changes nothing and is told in a warning.
    // Whether the file was taken.
    bool openPlaylistFile(QString const& path);

signals:
    // The settings button asks for the settings page's audio view.
    void audioSettingsRequested();
    // A row opened its source's properties, after its source was selected.
    void audioSourceSelectedToEdit();
    // A playlist file chosen could not be taken, and why; the warning over the main window tells the user.
    void playlistFileRefused(QString const& path, QString const& reason);

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
