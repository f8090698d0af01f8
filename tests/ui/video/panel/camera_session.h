#pragma once

// The interface on an engine root whose own virtual device activates the camera-extension program on a PipeWire
// session of the test's own, under a camera node name of the test's own, so that a reader finds this test's
// camera and no other.

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/video/driver/system_extension_installer.h"
#include "tests/support/pipewire_stack.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>

namespace camera_session {

// The session itself, without the test framework, for a fixture or a bench: start() sets it up, stop() takes it
// down again (readers and widgets of the caller's own go first).
class Session
{
public:
    // `kind` goes into the extension's id and the node's name, with the process and the run.
    void start(std::string const& kind)
    {
        static int run = 0;
        std::string const tag = std::to_string(::getpid()) + "-" + std::to_string(++run);
        bundleId = "test.vezmora." + kind + "-" + tag;
        nodeName = "vezmora-test-" + kind + "-" + tag;
        stack = std::make_unique<test_support::PipeWireStack>();
        qputenv("VZ_CAMERA_EXTENSION_ID", QByteArray::fromStdString(bundleId));
        qputenv("VZ_CAMERA_NODE_NAME", QByteArray::fromStdString(nodeName));
        qputenv("VZ_CAMERA_EXTENSION_PROGRAM", qgetenv("VZ_CAMERA_EXTENSION_BINARY"));
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        root = std::make_unique<core::Core>();
        facades = std::make_unique<core::facade::Facades>(*root);
        application->setCore(facades.get());
    }

    void stop()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application->setCore(nullptr);
        facades.reset();
        root.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        // The extension is stopped and its autostart entry removed, as "vezmora --deactivateCamExt" does.
        core::video::driver::SystemExtensionInstaller installer(QString::fromStdString(bundleId), nullptr);
        installer.uninstallWaitComplete();
        stack.reset();
    }

    // Whether the camera's node is on the session for readers to find.
    bool nodePublished() const
    {
        QProcess list;
        list.start(QStringLiteral("pw-cli"), {QStringLiteral("ls"), QStringLiteral("Node")});
        if (!list.waitForFinished(10000))
            return false;
        return list.readAllStandardOutput().contains(QByteArray::fromStdString("\"" + nodeName + "\""));
    }

    std::string bundleId;
    std::string nodeName;
    std::unique_ptr<test_support::PipeWireStack> stack;
    std::unique_ptr<ui::Application> application;
    std::unique_ptr<core::Core> root;
    std::unique_ptr<core::facade::Facades> facades;
};

class CameraSession : public ::testing::Test, public Session
{
protected:
    // `kind` goes into the extension's id and the node's name, with the process and the run.
    explicit CameraSession(std::string kind) : m_kind(std::move(kind)) {}

    void SetUp() override { start(m_kind); }

    // A fixture lets its own readers and widgets go first, then calls this.
    void TearDown() override { stop(); }

private:
    std::string const m_kind;
};

} // namespace camera_session
