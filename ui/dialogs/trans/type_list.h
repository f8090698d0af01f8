#pragma once

#include "libcore/video/transition/type.h"

#include <QWidget>

#include <memory>

namespace ui::dialogs::trans {

// The drop-down list of the transition types, in the order the user sees them.
class TypeList : public QWidget
{
    Q_OBJECT

public:
    // The flag is kept for the callers' sake and changes nothing.
    TypeList(bool flag, QWidget* parent = nullptr);
    ~TypeList() override;

    // Without a signal. A value that is no type is kept, and the shown row stays.
    void setCurrentType(core::video::transition::Type type);
    // Crossfade until the first setCurrentType, whatever row shows.
    core::video::transition::Type currentType() const;

signals:
    // The user picked a row; the list itself shows the owner's answer (setCurrentType), not the pick.
    void typeClicked(core::video::transition::Type type);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::trans
