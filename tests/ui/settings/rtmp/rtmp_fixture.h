#pragma once

// The RTMP settings widgets and the encoder block on a real application object for the theme and a real engine root,
// whose settings facade stores the servers and the bit rates in the test's own settings store; typed into and
// clicked as a person does.

#include "core/core/core.h"
#include "core/facade/encoder.h"
#include "core/facade/rtmp_servers.h"
#include "core/facade/settings.h"
#include "libcore/settings/encoder.h"
#include "libcore/settings/recordings.h"
#include "libcore/settings/rtmp.h"
#include "libcore/settings/rtmp_server_info.h"
#include "libcore/settings/settings.h"
#include "tests/support/typing.h"
#include "tests/ui/combo_box_choice.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/themed_widgets.h"
#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/line_edit/line_edit.h"

#include <QApplication>
#include <QCursor>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace rtmp_settings_test {

using ui::controls::ComboBox;
using ui::controls::LineEdit;

class RtmpWidgets : public test_support::ThemedWidgets
{
protected:
    void SetUp() override
    {
        ThemedWidgets::SetUp();
        root = std::make_unique<test_support::FacadedRoot>();
        // The settings store lives as long as the program: each test starts from no servers and default rates.
        rtmp().unlock();
        rtmp().setServers({});
        rtmpEncoder().resetToDefaults();
        recordingEncoder().resetToDefaults();
    }

    void TearDown() override
    {
        widgets.clear();
        root.reset();
        ThemedWidgets::TearDown();
    }

    core::facade::Settings& settings() const { return root->facades.settings(); }
    core::settings::Rtmp& rtmp() const { return *root->root->settings()->rtmp(); }
    core::settings::Encoder& rtmpEncoder() const { return *rtmp().getEncoderSettings(); }
    core::settings::Encoder& recordingEncoder() const
    {
        return *root->root->settings()->recordings()->getEncoderSettings();
    }

    // Keeps the widget for the test's life and shows it as a window of its own.
    template <class W> W* shown(std::unique_ptr<W> widget, QSize size)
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

    // Empties the field as a user does (all selected, then Backspace), types the text key by key and lets the
    // queued handlers run.
    static void retype(LineEdit* field, QString const& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        test_support::typeCharacters(field, text);
        QApplication::processEvents();
        QApplication::processEvents();
    }

    static void click(QWidget* widget)
    {
        QPoint const centre = widget->rect().center();
        QCursor::setPos(widget->mapToGlobal(centre));
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, centre);
        QApplication::processEvents();
        QApplication::processEvents();
    }

    // Chooses the entry as a person does, then lets the queued handlers run.
    static void choose(ComboBox* box, int index)
    {
        test_support::chooseInComboBox(box, index);
        QApplication::processEvents();
        QApplication::processEvents();
    }

    static QVariant currentData(ComboBox const* box)
    {
        return box->currentIndex() >= 0 ? box->itemData(box->currentIndex()) : QVariant();
    }

    std::unique_ptr<test_support::FacadedRoot> root;
    std::vector<std::unique_ptr<QWidget>> widgets;
};

} // namespace rtmp_settings_test
