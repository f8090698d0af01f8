#pragma once

// The file preview dialog shown for real over a main window on the offscreen screen, over a private sound server,
// with the facade tests' files: a picture, a counter movie with a tone, and hostile ones.

#include "core/facade/file_preview.h"
#include "tests/core/facade/file_preview_media.h"
#include "tests/support/pulse_stack.h"
#include "tests/ui/dialogs/dialog_kit_fixture.h"
#include "ui/dialogs/sharing/sharing_dialog.h"
#include "ui/dialogs/sharing/sharing_movie_panel.h"

#include <QPushButton>
#include <QSlider>

#include <memory>

namespace sharing_test {

using core::facade::FilePreview;
using ui::dialogs::SharingDialog;
using ui::dialogs::SharingMoviePanel;

class SharingDialogTest : public dialog_kit::DialogKitTest
{
protected:
    void SetUp() override
    {
        stack = std::make_unique<test_support::PulseStack>();
        media = std::make_unique<file_preview_media::Media>();
        DialogKitTest::SetUp();
    }

    void TearDown() override
    {
        DialogKitTest::TearDown();
        media.reset();
        stack.reset();
    }

    // Events run until the condition holds, at most ten seconds; the preview's timers run on the real clock.
    static bool settleUntil(std::function<bool()> const& condition) { return dialog_test::waitFor(condition); }

    // The shown file has been made and left the loading state.
    static bool settled(SharingDialog& dialog)
    {
        return settleUntil(
            [&] { return !dialog.preview()->isLoading() && dialog.preview()->state() != FilePreview::Loading; });
    }

    static QImage picture(SharingDialog& dialog)
    {
        dialog.repaint();
        return dialog_test::picture(dialog);
    }

    // Whether the picture holds white (the message's letters) in its middle third and is black at its corners.
    static bool showsWhiteTextOnBlack(QImage const& image)
    {
        for (QPoint const corner : {QPoint(2, 2), QPoint(image.width() - 3, image.height() - 3)})
            if (image.pixelColor(corner) != QColor(Qt::black))
                return false;
        for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y)
            for (int x = image.width() / 3; x < 2 * image.width() / 3; ++x)
                if (qGray(image.pixel(x, y)) > 200)
                    return true;
        return false;
    }

    std::unique_ptr<test_support::PulseStack> stack;
    std::unique_ptr<file_preview_media::Media> media;
};

} // namespace sharing_test
