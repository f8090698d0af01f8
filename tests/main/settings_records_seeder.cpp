// Stores one IP camera and one custom RTMP server in the settings store of VEZMORA_DATA_HOME, as the settings views
// store them, so that a later start of the program lists them for a test to edit. The camera is "Porch"
// (rtsp://10.0.0.5/live, 750 ms, login anna, a crop), the server "Old name" (rtmp://old.example/app, key old-key,
// login anna). Exit code 0 when both were stored.

#include "libcore/settings/ip_camera.h"
#include "libcore/settings/ip_camera_descriptor.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"

#include <QCoreApplication>
#include <QRectF>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    core::settings::registerIPCameraDescriptorMetaType();
    core::settings::initializeGlobalSettings();
    core::settings::Settings* const settings = core::settings::globalSettings();
    int code = 0;
    settings->ipcamera()->setCameras({});
    core::settings::IPCameraDescriptor const porch(QStringLiteral("Porch"), QStringLiteral("rtsp://10.0.0.5/live"), 750,
                                                   QStringLiteral("anna"), QStringLiteral("old-secret"), true,
                                                   QRectF(0.25, 0.125, 0.5, 0.5), false);
    if (!settings->ipcamera()->addCamera(porch)) {
        std::fprintf(stderr, "the camera was not stored\n");
        code = 1;
    }
    settings->rtmp()->setServers({core::media::rtmp::ServerInfo(
        QStringLiteral("u1"), QStringLiteral("Old name"), QStringLiteral("rtmp://old.example/app"),
        QStringLiteral("old-key"), true, QStringLiteral("anna"), QStringLiteral("pw"))});
    if (settings->rtmp()->servers().size() != 1) {
        std::fprintf(stderr, "the server was not stored\n");
        code = 2;
    }
    core::settings::deinitializeGlobalSettings();
    return code;
}
