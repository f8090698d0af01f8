#pragma once

#include "libcore/settings/ip_camera_descriptor.h"
#include "libcore/settings/types/source_type.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>

namespace core {
class Core;
}

namespace core::facade {

// A camera the system offers. The device ID is what a camera source names it by; today it is also the name shown.
struct CameraSource
{
    QString deviceId;
    QString name;
};

// A display; the number is its place in the system's list of displays, counted from 0.
struct ScreenSource
{
    int number = 0;
    QString name;
};

// A window on the desktop, by the display server's window ID.
struct WindowSource
{
    std::uint64_t id = 0;
    QString caption;
    QIcon icon;
};

// A configured IP camera; its ID is the name it is stored under.
struct IpCameraSource
{
    QString id;
};

// A messaging contact a layer can call, by the contact list's ID.
struct ContactSource
{
    int contactId = 0;
    QString name;
};

// What a layer is to show, in plain values. Which fields count depends on the kind:
// Camera, NDI, IpCamera: id is the camera's device ID, the NDI name or the IP camera's ID. Image, Movie,
// Presentation, Pdf: id is the file's path. Youtube: id is the web address, title its title, quality 0 low to 2
// high. Screen: number is the display's number. Application: number is the window's ID, byArea captures the
// window's area of the desktop in place of the window itself, title the caption shown. CustomArea: area in desktop
// pixels. Blank: color. VideoCall: number is the contact's ID. FullScreen and CursorArea need nothing else.
// PocketStage (a phone of the account): id is the device's ID, title its name, number the protocol version it
// reported.
struct SourceChoice
{
    core::video::source::info::Type kind = core::video::source::info::Type::None;
    QString id;
    std::uint64_t number = 0;
    bool byArea = false;
    QRect area;
    QColor color;
    QString title;
    int quality = 2;
};

// What a lookup of a web video's address found. Not valid (isValid() false) when the lookup failed in any way.
struct WebVideoDetails
{
    QString url;
    QString title;
    // As the resolver delivers it: it may carry HTML.
    QString description;
    // Seconds; 0 when not known.
    int duration = 0;
    QImage thumbnail;

    bool isValid() const { return !thumbnail.isNull() && !title.isEmpty() && !url.isEmpty() && duration != 0; }
};

// The interface's way to what a layer can show: the cameras, displays, windows, NDI senders and IP cameras on offer,
// as plain values with their change signals, the desktop for picking an area of it, web videos' details, and the
// failures of presentations. The Layers facade puts a choice of them on a layer.
//
// Interface thread only, except the static functions, which touch no engine object.
class Sources : public QObject
{
    Q_OBJECT

public:
    explicit Sources(core::Core& root, QObject* parent = nullptr);
    ~Sources() override;

    QList<CameraSource> cameras() const;
    QList<ScreenSource> screens() const;
    QList<WindowSource> windows() const;
    // The NDI senders the search has found so far (the search runs while ndiSourcesChanged() has a receiver).
    QStringList ndiSources() const;
    QList<IpCameraSource> ipCameras() const;
    // The contacts a layer can call now: linked and online, in the contact list's order of IDs.
    QList<ContactSource> callableContacts() const;
    // Whether screen sources draw the mouse pointer.
    bool cursorCapture() const;
    void setCursorCapture(bool enabled);

    // Whether the choice names a source on offer now (a window still open, an NDI sender still found, a configured
    // IP camera, a display still there, a readable file of its kind); a choice of another kind is always on offer.
    // Layers::placeSources() puts the ones on offer on a layer.
    bool isOnOffer(SourceChoice const& choice) const;
    // The choice of a file by its suffix (image, movie, presentation, PDF, tested in that order); kind None for a
    // file of no kind a layer plays.
    static SourceChoice fileChoice(QString const& path);

    // The desktop's area in pixels, and a picture of it as it is now (without the pointer). Any thread.
    static QRect desktopArea();
    static QImage desktopSnapshot();

    // Resolves a web video's address and fetches its thumbnail; blocking, meant for a worker thread, and giving up
    // soon after `cancelled` is set (a null flag is never set). Never throws.
    static WebVideoDetails lookUpWebVideo(QString const& url, std::atomic<bool> const* cancelled = nullptr);

    // The configured IP cameras' whole records, in the user's order, for their settings page
    // (sources_ip_cameras.cpp). A change signals ipCamerasChanged().
    QList<core::settings::IPCameraDescriptor> ipCameraRecords() const;
    // False, with nothing stored, for a record without a name or an address, with an address the camera
    // connector cannot open, with a login required but incomplete, or named as a camera already stored.
    bool addIpCamera(core::settings::IPCameraDescriptor const& camera);
    // Replaces the camera stored under oldName by the record, which keeps the stored camera's crop and store id
    // (the record does not carry them); false, with nothing changed, for a record addIpCamera would refuse or
    // when no camera is stored under oldName.
    bool changeIpCamera(QString const& oldName, core::settings::IPCameraDescriptor const& camera);
    // Removes every camera of that exact name.
    void removeIpCamera(QString const& name);
    // Whether the camera connector opens an address of this form (rtsp:// or http://, as typed).
    static bool isIpCameraAddress(QString const& url);
    // Starts a new search for ONVIF cameras on the local networks, forgetting the last one's. Each answering
    // camera is reported by onvifStreamsFound().
    void searchOnvifCameras();

signals:
    void ndiSourcesChanged(QStringList sources);
    void ipCamerasChanged();
    // One camera the ONVIF search found: its stream addresses, profile by profile in the order of the profiles'
    // tokens.
    void onvifStreamsFound(QStringList addresses);
    void cursorCaptureChanged(bool enabled);
    // A presentation could not be shown: 1 LibreOffice did not start, 2 the presentation did not open, 3 another
    // failure.
    void presentationFailed(QString path, int error);

protected:
    // The NDI search runs while someone listens to ndiSourcesChanged(), as it did while a menu was open; it starts
    // and stops on the facade's thread, as soon as its events run after the first or the last receiver came or went.
    void connectNotify(QMetaMethod const& signal) override;
    void disconnectNotify(QMetaMethod const& signal) override;

private:
    core::Core& engineRoot() const;
    void connectOnvifSearch();

    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::facade

Q_DECLARE_METATYPE(core::facade::SourceChoice)
