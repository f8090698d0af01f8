#pragma once

// The effects panel manager's tests share: a real engine root with a main window for the dialogs, a manager of an
// effect stack object of the live scene, and ways to answer the dialogs as the user would.
#include "libcore/misc/files.h"
#include "libcore/misc/storage_location.h"
#include "libcore/misc/urls.h"
#include "tests/core/facade/effect_catalog_fixture.h"
#include "tests/libcore/video/effects/package_fixtures.h"
#include "tests/support/background_process.h"
#include "tests/support/child_process.h"
#include "tests/support/http_servers.h"
#include "tests/support/sqlite_cli.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/application.h"
#include "ui/common/app_settings/app_settings_object.h"
#include "ui/controls/check_box.h"
#include "ui/dialogs/face_modifications/download_dialogs.h"
#include "ui/dialogs/name_dialog.h"
#include "ui/dialogs/standard_dialog.h"
#include "ui/main/main_window.h"
#include "ui/settings/effects_settings.h"
#include "ui/tools/effects/effect_item_model.h"
#include "ui/tools/effects/effect_manager.h"
#include "ui/tools/effects/effect_manager_p.h"
#include "ui/tools/effects/effect_pack_model.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTest>

#include <functional>
#include <memory>
#include <optional>

namespace effect_manager_test {

using dialog_kit::buttonWithText;
using dialog_kit::click;
using dialog_kit::shownDialog;
using dialog_kit::textlessButton;
using dialog_kit::waitFor;
using dialog_kit::whileWaiting;
using effect_catalog_fixture::EffectHash;
using ui::dialogs::StandardDialog;
using ui::tools::effects::EffectManager;

// A host's settings object as the effects panel host has one: stored under the interface's root.
class HostSettings : public ui::common::AppSettingsObject
{
public:
    HostSettings() { initFromUIRoot(QStringLiteral("effects_manager_test_host")); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

inline QString storedHex(QString const& objectCondition, QString const& field)
{
    return test_support::sqliteQuery(
        core::misc::settingsPath(),
        QStringLiteral(
            "SELECT hex(v.data) FROM value v JOIN object o ON o.id = v.object_id WHERE %1 AND v.name = '%2';")
            .arg(objectCondition, field));
}

// The stored value of the manager's field under the test host, as sqlite3 reads the store: "true", "false", or
// what sqlite3 printed. The store keeps values as serialised variants; the host keeps one of each to compare with.
inline QString storedFlag(QString const& field)
{
    HostSettings host;
    host.setValue(QStringLiteral("reference_true"), true);
    host.setValue(QStringLiteral("reference_false"), false);
    QString const hostCondition = QStringLiteral("o.id = %1").arg(host.ID());
    QString const stored = storedHex(QStringLiteral("o.field_name = 'effect_manager'"), field);
    if (!stored.isEmpty() && stored == storedHex(hostCondition, QStringLiteral("reference_true")))
        return QStringLiteral("true");
    if (!stored.isEmpty() && stored == storedHex(hostCondition, QStringLiteral("reference_false")))
        return QStringLiteral("false");
    return stored;
}

// What the next modal wait shows, answered: the visible standard dialog's text, its box ticked as asked, then the
// button with the text (an empty text: the close cross). Without a dialog it records none.
struct Answer
{
    void queue(QString const& buttonText, bool tick = false)
    {
        shown = false;
        whileWaiting([this, buttonText, tick] {
            if (!waitFor([] { return shownDialog<StandardDialog>() != nullptr; }))
                return;
            StandardDialog& dialog = *shownDialog<StandardDialog>();
            shown = true;
            message = dialog.message();
            if (auto* const box = dialog.findChild<ui::controls::CheckBox*>())
                box->setChecked(tick);
            click(buttonText.isEmpty() ? textlessButton(dialog) : buttonWithText(dialog, buttonText));
        });
    }
    bool shown = false;
    QString message;
};

// Whether any dialog shows during the call: a dialog that does is closed by its cross.
inline bool showsADialog(std::function<void()> const& call)
{
    bool shown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* const dialog = qobject_cast<ui::common::DialogWidget*>(widget); dialog && dialog->isVisible()) {
                shown = true;
                click(textlessButton(*dialog));
            }
    });
    watch.start(20);
    call();
    // A question the call queued would come now.
    QTest::qWait(200);
    return shown;
}

class EffectManagerTest : public effect_catalog_fixture::CatalogFixture
{
protected:
    void SetUp() override
    {
        CatalogFixture::SetUp();
        application = std::make_unique<ui::Application>();
        dialogHost = ui::main::MainWindow::createDialogHost();
        dialogHost->windowWidget()->resize(640, 480);
        dialogHost->show();
        stack = addStackObject();
        ASSERT_NE(stack, 0);
        manager = std::make_unique<EffectManager>(&facades, stack);
    }

    void TearDown() override
    {
        manager.reset();
        for (int const id : packs)
            catalog.removePack(id);
        dialogHost.reset();
        application.reset();
        CatalogFixture::TearDown();
    }

    int createPack(QString const& name)
    {
        int const id = manager->createEffectPack(name);
        EXPECT_GE(id, 0);
        packs << id;
        return id;
    }

    bool exists(EffectHash const& hash) const { return catalog.effect(hash).has_value(); }
    bool packExists(int id) const { return catalog.pack(id).has_value(); }

    // A vzv2 object effect of the subcategory, added to the catalogue.
    EffectHash addPackage(QString const& name, std::string const& subcategory, std::string const& type = "object")
    {
        std::string const json = "{\"version\": \"2\", \"name\": \"" + name.toStdString() +
                                 "\", \"author\": \"Jane\", \"subcategory\": \"" + subcategory +
                                 "\", \"time\": \"4.7.2021\", \"type\": \"" + type + "\", \"salt\": \"" +
                                 QString::number(QRandomGenerator::global()->generate()).toStdString() + "\"}";
        auto const path = std::filesystem::path(dir.filePath(name + QStringLiteral(".vzv")).toStdString());
        effects_test::makeZip(path, {{"effect.json", QByteArray::fromStdString(json)},
                                     {"images/thumbnail/small.jpg",
                                      effects_test::imageBytes(effects_test::filledImage(8, 6, Qt::red), "PNG")}});
        QSignalSpy added(&facades.effects(), &core::facade::Effects::effectAdded);
        facades.effects().addEffect(QString::fromStdString(path.string()));
        if (!added.wait(20000)) {
            ADD_FAILURE() << "the catalogue did not add " << path;
            return {};
        }
        return added.last().at(0).value<EffectHash>();
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<ui::main::MainWindow> dialogHost;
    int stack = 0;
    std::unique_ptr<EffectManager> manager;
    QList<int> packs;
};

} // namespace effect_manager_test
