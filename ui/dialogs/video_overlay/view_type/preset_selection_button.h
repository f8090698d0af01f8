#pragma once

#include "ui/dialogs/video_overlay/view_type.h"

#include <QWidget>

#include <memory>

namespace ui::dialogs::video_overlay::view_type {

// The live window's source button: an icon over a caption naming the kind of source shown (the live output, a
// webcam or a preset). A left press inside it and a release anywhere emit clicked(). State id 1 marks it while the
// source list is open.
class PresetSelectionButton : public QWidget
{
    Q_OBJECT

public:
    explicit PresetSelectionButton(QWidget* parent = nullptr);
    ~PresetSelectionButton() override;

    void setSelectionType(SelectionType type);
    SelectionType currentSelectionType() const;
    void activateState(int id);
    int activatedStateId() const;
    // What the caption says and the icon key it shows, for tests.
    QString caption() const;
    QString iconKey() const;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::dialogs::video_overlay::view_type
