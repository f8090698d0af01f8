#pragma once

// The Facebook and Twitch editors on a real engine root whose web client talks to the web API stand-in on
// 127.0.0.1, through the streaming facade, with the application object for the theme. The stored descriptions live
// as long as the program: each test starts from empty ones and tokens of its own. The game names' and the
// servers' caches are the program's too, so each test asks with texts and accounts of its own.

#include "core/core/core.h"
#include "core/facade/facades.h"
#include "core/facade/streaming.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/settings.h"
#include "tests/support/eventually.h"
#include "tests/support/web_api_server.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/autofill/autofill_item.h"
#include "ui/controls/autofill/autofill_line_edit.h"
#include "ui/controls/combo_box/combo_box.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <vector>

namespace fb_tw_test {

using core::facade::FacebookDestination;
using core::facade::FacebookDestinationType;
using core::facade::FacebookPrivacy;
using ui::controls::ComboBox;

inline QString const kGames = QStringLiteral("get_game_from_twitch");
inline QString const kServers = QStringLiteral("get_list_servers_from_twitch");
inline QString const kDestinations = QStringLiteral("get_social_pages");

inline QJsonObject destinationRecord(QString const& id, QString const& name)
{
    return {{"id", id}, {"name", name}};
}

inline QJsonObject serverRecord(QString const& name, QString const& url)
{
    return {{"name", name}, {"url", url}};
}

// {"result": {"status": "success", "data": data}}: a rule's answer.
inline QJsonObject successWith(QJsonValue const& data)
{
    return {{"result", QJsonObject{{"status", "success"}, {"data", data}}}};
}

// A kind of bad answer: the stand-in's rule for it, without the command word.
struct BadAnswer
{
    char const* name;
    QJsonObject rule;
};

// The bad answers every command meets, then the command's own.
inline std::vector<BadAnswer> badAnswers(std::initializer_list<BadAnswer> own)
{
    std::vector<BadAnswer> all{{"500", {{"status", 500}, {"text", "down"}}}, {"not JSON", {{"text", "<html>"}}}};
    all.insert(all.end(), own);
    return all;
}

// The rows of a drop-down list, as (text, data as text).
inline QStringList rowTexts(ComboBox const& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

class FacebookTwitch : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        core::network::setRequestTimeouts({std::chrono::milliseconds(1500), std::chrono::milliseconds(1500)});
        root = std::make_unique<test_support::FacadedRoot>();
        streaming = &root->facades.streaming();
        auto& facebook = streaming->facebook();
        facebook.setStreamTitle(QString());
        facebook.setStreamDescription(QString());
        facebook.setPrivacy(FacebookPrivacy::Public);
        facebook.setCurrentDestinationType(FacebookDestinationType::Timeline);
        facebook.setCurrentDestination({});
        auto& twitch = streaming->twitch();
        twitch.setTitle(QString());
        twitch.setGame(QString());
        twitch.setServer(QString(), QString());
        // A Twitch account of this test's own, so that no server list cached by an earlier test shows.
        rtmp().setTwitchToken(QStringLiteral("tw-%1").arg(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        rtmp().setFacebookToken(QStringLiteral("fb-1"));
    }

    void TearDown() override
    {
        widgets.clear();
        streaming = nullptr;
        root.reset();
        core::network::setRequestTimeouts(savedTimeouts);
        ThemedWidgets::TearDown();
    }

    core::settings::Rtmp& rtmp() const { return *root->root->settings()->rtmp(); }

    // Keeps the widget for the test's life and shows it as a window of its own.
    template <class W> W* shown(std::unique_ptr<W> widget, QSize size = QSize(520, 300))
    {
        W* const raw = widget.get();
        raw->resize(size);
        widgets.emplace_back(std::move(widget));
        showTopLevel(raw);
        return raw;
    }

    template <class T> static T* part(QWidget* parent, char const* name)
    {
        return parent->findChild<T*>(QString::fromLatin1(name));
    }

    // Every request of the command answered by the rule from now on.
    void answerWith(QString const& command, QJsonObject rule)
    {
        rule.insert("command", command);
        server.setScript(QJsonArray{rule});
    }

    // The requests of that command word the stand-in has received, and their "data" objects.
    int requestsOf(QString const& command) const { return int(dataOf(command).size()); }
    std::vector<QJsonObject> dataOf(QString const& command) const
    {
        std::vector<QJsonObject> found;
        for (auto const& request : server.requests())
            if (request.command() == command)
                found.push_back(request.json().value("command").toObject().value("data").toObject());
        return found;
    }
    QStringList gamesAsked() const
    {
        QStringList asked;
        for (QJsonObject const& data : dataOf(kGames))
            asked << data.value("game").toString();
        return asked;
    }

    static bool waitUntil(std::function<bool()> const& condition, int timeoutMs = 10000)
    {
        return test_support::eventuallyRunningEvents(condition, timeoutMs);
    }

    // The entries of the game fields' lists now, in their order (those a filter hides included); the tests keep
    // one game field at a time.
    static QList<ui::controls::AutofillItem*> entries()
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<ui::controls::AutofillItem*> found;
        for (QWidget* const top : QApplication::topLevelWidgets())
            found += top->findChildren<ui::controls::AutofillItem*>();
        return found;
    }
    static QStringList offered(ui::controls::AutofillLineEdit*)
    {
        QStringList names;
        for (auto* const item : entries())
            names << item->text();
        return names;
    }
    // Those the filter lets through for the text in the field.
    static QStringList shownNames(ui::controls::AutofillLineEdit*)
    {
        QStringList names;
        for (auto* const item : entries())
            if (!item->isHidden())
                names << item->text();
        return names;
    }

    // A click where a person clicks: on the part of the widget under the point.
    static void clickAt(QWidget* widget, QPoint point)
    {
        QWidget* const child = widget->childAt(point);
        QWidget* const target = child ? child : widget;
        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(widget, point));
        QApplication::processEvents();
    }

    core::network::RequestTimeouts const savedTimeouts = core::network::requestTimeouts();
    test_support::WebApiServer server;
    std::unique_ptr<test_support::FacadedRoot> root;
    core::facade::Streaming* streaming = nullptr;
    std::vector<std::unique_ptr<QWidget>> widgets;
};

} // namespace fb_tw_test
