/*
 * Builds a fresh popup for each test and finds its child widgets by type, so tests can drive and
 * inspect them without going through the code that places calls.
 */
#pragma once

// The incoming-call popup made on its own, over the interface's light application object (themes and fonts).

#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/plain_text.h"
#include "ui/im/incoming_call/call_animation.h"
#include "ui/im/incoming_call/incoming_call_popup.h"
#include "ui/im/incoming_call/incoming_call_widget.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace incoming_call_test {

class PopupFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        application = std::make_unique<ui::Application>();
        ui::common::initSvgIconRendererChacher();
        popup = std::make_unique<ui::im::IncomingCallPopup>();
    }

    // Undoes SetUp in reverse: the popup goes first, while the icon renderer and the application
    // object still exist.
    void TearDown() override
    {
        popup.reset();
        ui::common::deinitSvgIconRendererChacher();
        application.reset();
    }

    // Returns once the window is exposed and pending events have run, so size and position can be
    // read. A failed wait ends only this helper; the calling test runs on.
    void showAt(QPoint const& topLeft)
    {
        popup->showPopup(topLeft);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup.get()));
        QApplication::processEvents();
    }

    ui::im::CallAnimation* animation() const { return popup->findChild<ui::im::CallAnimation*>(); }
    // The accept button, then the reject button.
    QList<ui::controls::IconedButton*> buttons() const { return popup->findChildren<ui::controls::IconedButton*>(); }
    // The caller's name: the larger of the two labels.
    ui::controls::PlainText* nameLabel() const
    {
        // Pixel sizes are compared, and QFont gives -1 for a font set in points. On a tie the
        // second label is returned; any count but two gives null.
        QList<ui::controls::PlainText*> const labels = popup->findChildren<ui::controls::PlainText*>();
        return labels.size() == 2
                   ? (labels[0]->font().pixelSize() > labels[1]->font().pixelSize() ? labels[0] : labels[1])
                   : nullptr;
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<ui::im::IncomingCallPopup> popup;
};

} // namespace incoming_call_test
