#pragma once

#include "ui/controls/tabs/context_button.h"
#include "ui/controls/tabs/tab_button.h"

namespace ui::controls::tabs {

// The two tab buttons that open a drop-down they do not own. They emit showContextContent() when it should open;
// the owner shows it and emits the button's own contextContentHidden() every time it closes, which returns the
// arrow to rest. Until then the button keeps its open look.

// A theme icon and the drop-down arrow. With arrowOnly, only a click on the arrow asks for the drop-down and a
// click elsewhere is an ordinary tab click; otherwise any click on the button asks for it.
class ComboTabButtonIcon : public TabButton
{
    Q_OBJECT

public:
    ComboTabButtonIcon(QString const& iconName, bool arrowOnly, Qt::Edge const& tooltipEdge, QWidget* parent = nullptr);
    ~ComboTabButtonIcon() override;

    // The icon widget's theme icon.
    void setIconPath(QString const& path);
    void setIconState(common::State const& state);
    void rotateContext(ArrowDirection direction);

signals:
    void showContextContent();
    void contextContentHidden();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// A text made of a major and a minor part, and the drop-down arrow; any click asks for the drop-down.
class ComboTabButtonText : public TabButton
{
    Q_OBJECT

public:
    ComboTabButtonText(Qt::Edge const& tooltipEdge, QWidget* parent = nullptr);
    ~ComboTabButtonText() override;

    // The label shows the major part directly followed by the minor one.
    void setMajorText(QString const& text);
    void setMinorText(QString const& text);

signals:
    void showContextContent();
    void contextContentHidden();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::controls::tabs
