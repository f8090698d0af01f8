#pragma once

// How the tests start the program on a machine of their own making.

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace start_environment {

// The environment of a start under the home: no desktop and no PipeWire session, the runtime folder inside the
// home.
inline QProcessEnvironment startEnvironment(QString const& home, QString const& extensionId)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    QDir().mkpath(home + "/runtime");
    QFile::setPermissions(home + "/runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert("VEZMORA_DATA_HOME", home + "/data");
    env.insert("VZ_CAMERA_EXTENSION_ID", extensionId);
    // No camera extension: one the program activated would outlive the test (it is not the program's child).
    env.insert("VZ_CAMERA_EXTENSION_PROGRAM", home + "/no-camera-extension");
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("PIPEWIRE_REMOTE");
    env.remove("PIPEWIRE_RUNTIME_DIR");
    return env;
}

} // namespace start_environment
