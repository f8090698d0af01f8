#pragma once

#include "ui/controls/simple_colored_widget.h"
#include "ui/services.h"

namespace core::facade {
class Facades;
}

namespace ui::shortcuts {
class AppShortcutManager;
}

namespace ui::video {

// How a host wants the panel: the lite layout sets the first flag (nothing depends on it yet, it is kept with the
// panel); captions put the texts beside the record and snapshot icons.
struct VideoPanelConfig
{
    bool lite = false;
    bool captions = false;
};

// The bar of output buttons beside the lite layout's bottom bar: stream, record, snapshot, the folders menu,
// quality and full screen, with the stream button's right-click menu over the running streams and the apps that
// read the virtual camera. It owns the snapshot and video-overlay shortcuts; the three stream shortcuts are the
// video core shortcut controller's alone, so that a key press acts once. A saved snapshot or recording, a recording
// that failed, and a folder of the menu that the desktop could not open are told in an OutputNotice beside the
// panel. The host paints it in its layout's colour with setColor. Its two shortcuts register with the manager it is
// given; without one (null) no key takes a snapshot or toggles the overlay.
class VideoPanel : public ui::controls::SimpleColoredWidget
{
    Q_OBJECT

public:
    // Of the services the panel uses the hidden features (the buttons they hide are left out; none without them),
    // the application (its main window comes to the front for streaming; quality and full screen act through it)
    // and the shortcut manager its scene shortcuts register with. Null ones are not available.
    VideoPanel(core::facade::Facades* core, VideoPanelConfig const& config, Services const& services,
               QWidget* parent = nullptr);
    ~VideoPanel() override;

    VideoPanelConfig config() const;

    // Compact, the stream and snapshot buttons show their icons without their captions and the recording mark its
    // dot without its word, for a host that lacks the room for them.
    void setCompact(bool compact);
    bool isCompact() const;
    // The width the panel asks for with its captions, whether they are shown now or not.
    int captionedWidthHint() const;
    // With captions, the least width is the compact one (see measureCompactMinimum in the source).
    QSize minimumSizeHint() const override;

signals:
    // After the snapshot button or its shortcut asked the engine for a snapshot.
    void snapshotButtonClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    class Impl;
    Impl* d;
};

// What the notice says of a snapshot that could not be written: the file it was to be and the system's cause.
QString snapshotFailureText(QString const& file, QString const& cause);

} // namespace ui::video
