#pragma once

#include "ui/controls/frame.h"

#include <memory>

class QColor;
class QFont;
class QString;

namespace ui::controls {

// A row of a settings list: a rounded frame 40 points high with an optional leading icon and a title; on its right
// an information text with an icon while the pointer is elsewhere, and the edit and delete buttons while it is over
// the row. What editing and deleting mean is the owner's.
class Panel : public Frame
{
    Q_OBJECT

public:
    // A white row with corners of 6 points; where the theme's icons would not read on white (the night theme), the
    // theme's light ground.
    explicit Panel(QString const& text, QWidget* parent = nullptr);
    // With the leading icon, in the frame's own colours and corners, or the theme's where its icons would not read
    // on them.
    Panel(QString const& text, QString const& iconPath, QWidget* parent = nullptr);
    ~Panel() override;

    void setText(QString const& text);
    void setTextFont(QFont const& font);
    void setTextColor(QColor const& color);
    void setInfo(QString const& text, QString const& iconPath);
    void setInfoFont(QFont const& font);
    void setInfoFontColor(QColor const& color);
    // Each part shows only when enabled (all are off at first).
    void setEditEnabled(bool enabled);
    void setDeleteEnabled(bool enabled);
    void setInfoEnabled(bool enabled);

signals:
    void editClicked();
    void deleteClicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls
