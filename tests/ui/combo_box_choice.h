#pragma once

// Choosing an entry of the program's drop-down list as a person does: the popup opened from the keyboard and the
// entry's row clicked.

#include "ui/controls/combo_box/combo_box.h"
#include "ui/controls/combo_box/combo_box_view.h"

#include <QTest>

#include <gtest/gtest.h>

namespace test_support {

inline void chooseInComboBox(ui::controls::ComboBox* box, int index)
{
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([box] { return box->isPopupVisible(); }, 5000));
    auto* const view = box->findChild<ui::controls::ComboBoxView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    QModelIndex const row = view->model()->index(index, 0);
    view->scrollTo(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    ASSERT_TRUE(QTest::qWaitFor([box] { return !box->isPopupVisible(); }, 5000));
}

} // namespace test_support
