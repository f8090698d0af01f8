// The OpenGL call renderer in a program without the global share context: the set-up fails, says so once under the
// renderer's name however often the widget's context is made, and the renderer shows only its clear colour.

#include "libcore/log/log_wrapper.h"
#include "tests/support/log_capture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/im/renderer/opengl/sample_renderer.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

// No Qt::AA_ShareOpenGLContexts: the application has no global share context.
VZ_TEST_MAIN(call_renderer_unshared_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace call_renderer_setup_test {

using GLRenderer = ui::controls7::gl::SampleRenderer;

TEST(CallRendererSetUp, WithoutGlobalShareContextLogsOnceAndShowsClearColour)
{
    ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr);
    QImage first;
    QImage moved;
    bool ready = true;
    auto const records = test_support::recordsLoggedBy([&] {
        GLRenderer renderer;
        renderer.name = QStringLiteral("preview-of-bea");
        renderer.setClearColor(QColor(20, 120, 60));
        renderer.preparer = [](QSize const&) {
            ui::controls7::SampleRendererItem noise;
            noise.kind = ui::controls7::SampleRendererItem::Noise;
            return QList<ui::controls7::SampleRendererItem>{noise};
        };
        renderer.resize(120, 80);
        renderer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&renderer));
        first = renderer.grabFramebuffer();
        // Into another window: the widget gets a new context, and its set-up is not tried again.
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(&renderer);
        host.resize(120, 80);
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        moved = renderer.grabFramebuffer();
        ready = renderer.isReady();
        layout->removeWidget(&renderer);
        renderer.setParent(nullptr);
    });
    EXPECT_FALSE(ready);
    test_support::keepPicture(first, QStringLiteral("call_renderer_opengl_setup_failed"));
    for (QImage const& picture : {first, moved}) {
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(QColor(picture.pixel(10, 10)), QColor(20, 120, 60));
        EXPECT_EQ(QColor(picture.pixel(picture.width() - 5, picture.height() - 5)), QColor(20, 120, 60));
    }
    long const missing = std::count_if(records.begin(), records.end(), [](auto const& record) {
        return record.text.find("Global context is missing") != std::string::npos;
    });
    EXPECT_EQ(missing, 1);
    auto const found = std::find_if(records.begin(), records.end(), [](auto const& record) {
        return record.text.find("Global context is missing") != std::string::npos;
    });
    ASSERT_NE(found, records.end());
    EXPECT_NE(found->text.find("preview-of-bea"), std::string::npos) << found->text;
    EXPECT_EQ(found->level, "ERROR") << found->level;
}

} // namespace call_renderer_setup_test
