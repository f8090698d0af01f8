#pragma once

// What the tests of the about, introduction and after-update dialogs share: a stand-in update service, a browser
// that only notes the addresses it is asked to open, a translator of a few texts, and ways to find the dialogs'
// parts.

#include "libcore/network/http.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/support/background_process.h"
#include "tests/support/fake_browser.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/facaded_root.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/flat_button.h"
#include "ui/controls/plain_text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QThreadPool>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace about_test {

// libcurl's process-wide state, for the version check the about dialog makes.
class NetworkEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ASSERT_EQ(core::network::init(), 0); }
    void TearDown() override { core::network::deinit(); }
};

// The shared store of the built-in icons (the after-update dialog's), which the program makes at its start.
class IconStoreEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { ui::common::initSvgIconRendererChacher(); }
    void TearDown() override { ui::common::deinitSvgIconRendererChacher(); }
};

// Once per program, whichever of its files include this.
inline ::testing::Environment* const kNetworkEnvironment = ::testing::AddGlobalTestEnvironment(new NetworkEnvironment);
inline ::testing::Environment* const kIconStoreEnvironment =
    ::testing::AddGlobalTestEnvironment(new IconStoreEnvironment);

// A click as a user makes it: the pointer moves onto the widget first, since the buttons check that the
// release happens over them.
inline void click(QWidget* widget)
{
    QPoint const centre = widget->rect().center();
    QCursor::setPos(widget->mapToGlobal(centre));
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
}

// Processes events until the condition holds or ten seconds pass.
template <typename Condition> bool eventually(Condition const& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000)
            return false;
        QApplication::sendPostedEvents();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline std::string sourceFolder()
{
    char const* const folder = std::getenv("VZ_SOURCE_DIR");
    return folder ? folder : ".";
}

// Short network limits while it lives, so that a check left running ends soon after its test; at its end it waits
// for the workers and puts the limits back.
class ShortRequestTimeouts
{
public:
    ShortRequestTimeouts() : m_saved(core::network::requestTimeouts())
    {
        core::network::setRequestTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)});
    }
    ~ShortRequestTimeouts()
    {
        QThreadPool::globalInstance()->waitForDone(10000);
        core::network::setRequestTimeouts(m_saved);
    }
    ShortRequestTimeouts(ShortRequestTimeouts const&) = delete;
    ShortRequestTimeouts& operator=(ShortRequestTimeouts const&) = delete;

private:
    core::network::RequestTimeouts const m_saved;
};

// An engine root whose facades the application hands the about dialog (which checks the version through them)
// while it lives. The root's own daily check is switched off, so that the update service hears the dialog's
// requests only.
class DialogEngine
{
public:
    explicit DialogEngine(ui::Application& application) : m_application(application)
    {
        m_application.setCore(&m_root->facades);
    }
    ~DialogEngine() { m_application.setCore(nullptr); }
    DialogEngine(DialogEngine const&) = delete;
    DialogEngine& operator=(DialogEngine const&) = delete;

    core::facade::Facades* facades() { return &m_root->facades; }

private:
    static std::unique_ptr<test_support::FacadedRoot> withoutDailyCheck()
    {
        core::settings::globalSettings()->general()->setNotificationAboutNewVersionEnabled(false);
        return std::make_unique<test_support::FacadedRoot>();
    }

    ui::Application& m_application;
    std::unique_ptr<test_support::FacadedRoot> m_root = withoutDailyCheck();
};

// The update service: every request gets the status and body, or, stalled, no answer at all.
class VersionServer
{
public:
    struct Stalled
    {
    };
    VersionServer(int status, std::string const& body) : VersionServer("answer", status, body) {}
    explicit VersionServer(Stalled) : VersionServer("stall", 200, "") {}

    QString host() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    // The paths asked for so far.
    QStringList requests() const
    {
        return QString::fromStdString(test_support::readTextFile(m_folder.str() + "/requests"))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    VersionServer(char const* mode, int status, std::string const& body)
    {
        std::ofstream(m_folder.str() + "/body", std::ios::binary) << body;
        std::string const portFile = m_folder.str() + "/port";
        m_process.start({"python3", sourceFolder() + "/tests/ui/dialogs/about/version_server.py", mode,
                         std::to_string(status), m_folder.str() + "/body", portFile, m_folder.str() + "/requests"},
                        m_folder.str() + "/server.log");
        for (int i = 0; i < 400 && m_port == 0; ++i) {
            m_port = std::atoi(test_support::readTextFile(portFile).c_str());
            if (m_port == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        if (m_port == 0)
            ADD_FAILURE() << "the version server did not start: " << m_process.log();
    }

    test_support::TempFolder m_folder;
    test_support::BackgroundProcess m_process;
    int m_port = 0;
};

// The recording opener, waited for with the events running.
class FakeBrowser : public test_support::FakeBrowser
{
public:
    // Waits until the number of addresses opened reaches the count.
    bool waitForOpened(int count) const
    {
        return eventually([&] { return opened().size() >= count; });
    }
};

// Gives a few (context, text) pairs another text; installing it sends every widget a language change.
class FakeTranslator : public QTranslator
{
public:
    explicit FakeTranslator(QMap<QPair<QString, QString>, QString> texts) : m_texts(std::move(texts)) {}

    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* sourceText, char const* = nullptr, int = -1) const override
    {
        return m_texts.value(qMakePair(QString::fromLatin1(context), QString::fromUtf8(sourceText)));
    }

private:
    QMap<QPair<QString, QString>, QString> m_texts;
};

// The widgets of that class below the parent. A class without a meta-object of its own (the separator, the support
// identifier) cannot be told apart by qobject_cast, so the real type is asked for.
template <typename T> QList<T*> widgetsOf(QWidget const& parent)
{
    QList<T*> found;
    for (QWidget* const widget : parent.findChildren<QWidget*>())
        if (auto* const typed = dynamic_cast<T*>(widget))
            found.append(typed);
    return found;
}

// The flat button whose text starts so, or null.
inline ui::controls::FlatButton* buttonWithText(QWidget const& parent, QString const& start)
{
    for (auto* const button : parent.findChildren<ui::controls::FlatButton*>())
        if (button->text().startsWith(start))
            return button;
    return nullptr;
}

inline ui::controls::PlainText* textWith(QWidget const& parent, QString const& start)
{
    for (auto* const text : parent.findChildren<ui::controls::PlainText*>())
        if (text->text().startsWith(start))
            return text;
    return nullptr;
}

} // namespace about_test
