#pragma once

// The background selection tab on a real engine root without matting weights, over background folders of the test's
// data home laid out before the root starts, with the web API stand-in offering one picture and one movie for
// download. The live scene has two layers, the first selected. The tab's file chooser and message are the test's:
// each import takes the paths the test gives, and the messages are collected.

#include "core/facade/effects.h"
#include "core/facade/layers.h"
#include "core/facade/scenes.h"
#include "tests/core/facade/backgrounds_fixture.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/pointer.h"
#include "tests/ui/legibility.h"
#include "tests/ui/tools/virtual_background/counting_router.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/common/types/dpi.h"
#include "ui/controls/base_button.h"
#include "ui/controls/line_edit/line_edit.h"
#include "ui/tools/virtual_background/background_selection_tab.h"
#include "ui/tools/virtual_background/backgrounds/list_item_view.h"
#include "ui/tools/virtual_background/backgrounds/list_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Texts in failure messages as text, not as a list of UTF-16 units.
inline void PrintTo(QString const& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace vb_selection_tab {

using namespace backgrounds_fixture;
using ui::tools::virtual_background::BackgroundSelectionTab;
using ui::tools::virtual_background::backgrounds::ListView;
using Names = std::vector<QString>;

using vb_test_support::CountingRouter;

inline void settleTab()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class SelectionTabTest : public BackgroundLibraryTest
{
protected:
    void SetUp() override
    {
        BackgroundLibraryTest::SetUp();
        matting_engine_fixture::installWeights(QString());
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
    }
    void TearDown() override
    {
        tab.reset();
        settleTab();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
        BackgroundLibraryTest::TearDown();
    }

    // The library the list tests look at: three pictures (one a favourite), one movie, and the two offered files.
    void layOutLibrary()
    {
        writePicture(builtInFolder() + "/Image2__a2.png");
        writePicture(builtInFolder() + "/Image10__a10.png", QColor(200, 60, 60));
        writePicture(userFolder() + "/beach sunset__b5.png", QColor(240, 180, 60));
        writeClip(builtInFolder() + "/Clip__c1.mp4");
    }

    // Starts the root and selects the first of the live scene's two layers.
    void startRoot(bool offerDownloads = true)
    {
        start();
        int const live = facades().scenes().liveID();
        while (facades().layers().order(live).size() < 2)
            ASSERT_NE(facades().layers().addLayer(live), 0);
        layerIds = facades().layers().order(live);
        ASSERT_TRUE(facades().layers().selectLayer(layerIds.at(0)));
        served.serveFile(QStringLiteral("forest.png"));
        if (offerDownloads)
            ASSERT_TRUE(offerAndLoad(
                {ServedBackgrounds::entry("d1", "Forest", served.fileUrl("forest.png"), QStringLiteral("image"),
                                          served.fileUrl("forest.png")),
                 ServedBackgrounds::entry("d2", "Waves", served.fileUrl("waves.mp4"), QStringLiteral("video"))}));
        settleTab();
    }

    // Replacement by chroma key needs no matting engine, so the engine accepts a picked file.
    void keyByColour(int layer)
    {
        ASSERT_TRUE(facades().effects().setVirtualBackgroundUseChromaKey(layer, true).done());
    }

    // On, blurring without blur: no matting needed now, but the replacement by matting is refused.
    void refuseReplacement(int layer)
    {
        core::facade::Effects& effects = facades().effects();
        ASSERT_TRUE(effects.setVirtualBackgroundMode(layer, core::facade::BackgroundMode::Blur).done());
        ASSERT_TRUE(effects.setVirtualBackgroundImageBlurred(layer, false).done());
        ASSERT_TRUE(effects.setVirtualBackgroundEnabled(layer, true).done());
    }

    // A click as the window system delivers it, at the widget's centre.
    static void clickThrough(QWidget* widget)
    {
        QPoint const local = widget->rect().center();
        QWidget* const window = widget->window();
        test_support::moveCursorTo(widget, local);
        test_support::pointerClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                   widget->mapTo(window, local));
        test_support::moveCursorAway();
    }

    // The program's own dialogs instead of the test's: the file dialog for the add button, the warning dialog for
    // the skipped files.
    enum class Real
    {
        none,
        fileDialog,
        message,
    };
    void make(BackgroundSelectionTab::Config const& config = {}, Real real = Real::none)
    {
        tab = std::make_unique<BackgroundSelectionTab>(&router, &facades(), config);
        BackgroundSelectionTab::Prompts prompts;
        if (real != Real::fileDialog)
            prompts.chooseFiles = [this] {
                ++dialogs;
                return nextFiles;
            };
        if (real != Real::message)
            prompts.tell = [this](QString const& title, QString const& message) {
                titles.push_back(title);
                messages.push_back(message);
            };
        tab->setPrompts(prompts);
        tab->setFixedWidth(int(130_dpx) * 2 + int(8_dpx) + int(32_dpx));
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
        settleTab();
    }

    template <class Widget> Widget* part(char const* name) const
    {
        auto* const widget = tab->findChild<Widget*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    ListView* imageView() const { return part<ListView>("backgroundSelectionImageView"); }
    ListView* videoView() const { return part<ListView>("backgroundSelectionVideoView"); }
    ListView* downloadView() const { return part<ListView>("backgroundSelectionDownloadView"); }
    QWidget* videoSection() const { return part<QWidget>("backgroundSelectionVideoSection"); }
    QWidget* downloadSection() const { return part<QWidget>("backgroundSelectionDownloadSection"); }
    ui::controls::LineEdit* searchField() const
    {
        return part<ui::controls::LineEdit>("backgroundSelectionSearchField");
    }
    ui::controls::BaseButton* button(char const* name) const { return part<ui::controls::BaseButton>(name); }

    // What a view shows: nothing when hidden.
    static Names shown(ListView* view, QWidget* section = nullptr)
    {
        Names names;
        if (!view || view->isHidden() || (section && section->isHidden()))
            return names;
        for (int i = 0; i < view->count(); ++i)
            names.push_back(view->itemView(i)->name());
        return names;
    }
    Names images() const { return shown(imageView()); }
    Names videos() const { return shown(videoView(), videoSection()); }
    Names downloads() const { return shown(downloadView(), downloadSection()); }

    void click(char const* name)
    {
        ui::controls::BaseButton* const target = button(name);
        ASSERT_NE(target, nullptr);
        clickThrough(target);
        settleTab();
    }
    // Types the text into the search field, as the user does, in place of what was there.
    void search(QString const& text)
    {
        ui::controls::LineEdit* const field = searchField();
        field->clear();
        QTest::keyClicks(field, text);
        settleTab();
        EXPECT_EQ(field->text(), text);
    }

    // Imports the files through the add button and waits until the import job has gone through all of them.
    void import(QStringList const& files)
    {
        nextFiles = files;
        click("backgroundSelectionAdd");
    }

    core::facade::VirtualBackgroundState state(int layer) { return facades().effects().virtualBackground(layer); }

    std::unique_ptr<ui::Application> application;
    CountingRouter router;
    std::unique_ptr<BackgroundSelectionTab> tab;
    QList<int> layerIds;
    QStringList nextFiles;
    int dialogs = 0;
    std::vector<QString> titles;
    std::vector<QString> messages;
};

} // namespace vb_selection_tab
