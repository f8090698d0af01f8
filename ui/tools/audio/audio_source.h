#pragma once

// The rows of the sound sources panel. Each shows one source of the mix: its name, a state icon that is also its
// mute button, a volume bar, a level meter refreshed every 50 ms, and buttons that show while the pointer is over
// the row (properties, remove, a menu). DeviceSource shows a microphone or the system sound, PresetLayerAudioSource
// a layer whose player has sound, PlaylistSource the mix's audio player.

#include "ui/tools/common/list_item_widget.h"

#include <QString>

#include <memory>

namespace core::facade {
class Audio;
class Facades;
class Layers;
} // namespace core::facade

namespace ui::controls {
class IconedButton;
class PlainText;
class Slider;
} // namespace ui::controls

namespace ui::controls::menu {
class Menu;
}

namespace ui::tools::audio {

class EnergyBar;

class AudioSource : public ui::tools::common::ListItemWidget
{
    Q_OBJECT

public:
    // The kinds, as the engine tells its sound sources apart.
    enum Type : int
    {
        Microphone = 0,
        Layer = 1,
        AudioPlayer = 2,
    };

    ~AudioSource() override;

    virtual Type type() const = 0;
    // Whether the row counts as a source of the mix now (a layer's row only while its player has sound).
    virtual bool isActive() const;
    virtual bool isMuted() const = 0;
    virtual void mute() = 0;
    virtual void unmute() = 0;
    // Reads the source's level into the meter; called by the meter's timer.
    virtual void updateEnergyBar();

    ui::controls::PlainText* nameControl() const;
    ui::controls::IconedButton* stateIcon() const;
    ui::controls::Slider* volumeBar() const;
    EnergyBar* energyBar() const;
    ui::controls::IconedButton* removeButton() const;
    ui::controls::IconedButton* moreButton() const;
    ui::controls::IconedButton* propertiesButton() const;
    ui::controls::IconedButton* expandButton() const;
    // Puts a button among the row's hover buttons, before the properties button at 0.
    void insertButton(int index, ui::controls::IconedButton* button);

    // Shows the mute state in the row and announces it.
    void setMuteState(bool muted);

    // The menu of the more button, as it opens now; for the tests' look at it.
    void fillMoreMenu(ui::controls::menu::Menu& menu);

signals:
    void muteModeChanged();
    void removeRequested();
    void propertiesRequested();

protected:
    AudioSource(bool global, QString const& stateIconName, bool withExpandButton, QWidget* parent);

    void onStateChanged(ui::common::State const& state) override;
    void changeEvent(QEvent* event) override;

    // What the kinds add: the more menu's entries, the volume the bar sets, the folded part, the texts.
    virtual void addMenuEntries(ui::controls::menu::Menu& menu) = 0;
    virtual void applyVolume(double volume) = 0;
    virtual void handleExpandButtonClick(bool expanded);
    virtual void retranslate();
    // The state icon: 0 muted, 1 sounding, 2 sounding and selected.
    virtual void updateStateIcon();
    virtual void stateIconClicked();

    // The engine's volume shown in the bar, without sending it back.
    void showVolume(double volume);
    // The level shown by the meter, 0 to 1.
    void showLevel(double level);
    // Toggles mute through the kind's own calls.
    void toggleMute();
    // A kind whose source the row cannot take out of the mix (a layer's sound) shows no remove button.
    void setRemovable(bool removable);
    // The meter reads its level every 50 ms while its source can sound; stopped, it rests at nothing lit and the
    // row costs the interface thread nothing (a music player that does not play, a layer without sound).
    void setMeterRunning(bool running);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// A microphone of the mix, or the system sound, by the ID the Audio facade names it by.
class DeviceSource : public AudioSource
{
    Q_OBJECT

public:
    // Without a facade (a row built alone) it shows the ID and drives nothing.
    DeviceSource(core::facade::Audio* audio, QString const& id, QWidget* parent = nullptr);
    ~DeviceSource() override;

    // The microphone's ID in the mix.
    QString name() const;

    Type type() const override;
    bool isMuted() const override;
    void mute() override;
    void unmute() override;
    void updateEnergyBar() override;

protected:
    void addMenuEntries(ui::controls::menu::Menu& menu) override;
    void applyVolume(double volume) override;
    void retranslate() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

// The mix's audio player with its playlist: the title of what it plays (else "Audio Playlist"), play and pause on
// its state icon while the list holds items (mute while it holds none), the neighbours, mute, volume and level, and
// the list itself folded out under the row.
class PlaylistSource : public AudioSource
{
    Q_OBJECT

public:
    // Without facades (a row built alone) it shows the player's name and drives nothing.
    explicit PlaylistSource(core::facade::Facades* core, QWidget* parent = nullptr);
    ~PlaylistSource() override;

    // Hands the file to the folded list, which tells a file it cannot take in a warning; whether it took it.
    bool loadFromFile(QString const& path);
    // The folded list and the neighbour buttons, for the tests' look at them.
    QWidget* foldedPlaylist() const;
    ui::controls::IconedButton* previousButton() const;
    ui::controls::IconedButton* nextButton() const;

    Type type() const override;
    bool isMuted() const override;
    void mute() override;
    void unmute() override;
    void updateEnergyBar() override;

protected:
    void onStateChanged(ui::common::State const& state) override;
    void addMenuEntries(ui::controls::menu::Menu& menu) override;
    void applyVolume(double volume) override;
    void handleExpandButtonClick(bool expanded) override;
    void retranslate() override;
    void updateStateIcon() override;
    void stateIconClicked() override;

private:
    void refreshStatus();

    class Impl;
    std::unique_ptr<Impl> d;
};

// A layer of a scene whose player carries sound, by the Layers facade's ID; shown only while it does.
class PresetLayerAudioSource : public AudioSource
{
    Q_OBJECT

public:
    // Without a facade (a row built alone) it shows no layer and drives nothing.
    explicit PresetLayerAudioSource(core::facade::Layers* layers, QWidget* parent = nullptr);
    ~PresetLayerAudioSource() override;

    // Follows the layer of the ID (0 for none) from now on.
    void setLayer(int layerId);
    int layer() const;

    Type type() const override;
    // The layer's player carries sound.
    bool isActive() const override;
    // Without a layer or a player: muted, and mute() and unmute() do nothing.
    bool isMuted() const override;
    void mute() override;
    void unmute() override;
    void updateEnergyBar() override;

signals:
    // The row was shown or hidden, as its layer's player began or stopped carrying sound.
    void visibilityChanged();

protected:
    void addMenuEntries(ui::controls::menu::Menu& menu) override;
    void applyVolume(double volume) override;
    void retranslate() override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::audio
