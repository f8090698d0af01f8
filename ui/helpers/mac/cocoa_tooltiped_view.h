#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QRectF;

namespace ui::common::theme {
class Theme;
}

namespace ui::helpers::mac {

// A view of the window header that shows a themed balloon with a message under itself, at once, while the pointer
// is over it. The message widget and the balloon are made on first use and live as long as the view.
class CocoaTooltipedView : public QWidget
{
    Q_OBJECT

public:
    explicit CocoaTooltipedView(QWidget* parent = nullptr);
    ~CocoaTooltipedView() override;

    // Empty until a message is set.
    QString tooltipMessage() const;
    void setTooltipMessage(QString const& message);
    // These act on the message widget, so they do nothing before a message is set. setFixedWidth gives the
    // message its width; the view's own width is set through QWidget.
    void setWordWrap(bool wordWrap);
    void setFixedWidth(int width);
    // Kept for updateTheme; without one the application's current theme is used.
    void setTheme(std::shared_ptr<ui::common::theme::Theme> theme);

    // The rectangle, in the view's own coordinates, that the balloon points at.
    std::function<QRectF()> anchorRectDelegate() const;
    void setAnchorRectDelegate(std::function<QRectF()> delegate);
    // The delegate's rectangle, or the view's bounds without a delegate.
    QRectF anchorSubrect() const;

    // Shows nothing without a message, while the view's window has no native window or screen, or when the
    // anchor is empty.
    void tryShowTooltip();
    void hideTooltip();
    // Balloon and message take the theme's header background, accented text colour and text font.
    void updateTheme();

    // The balloon's window while it exists, for its place on the screen.
    QWidget* balloonWindow() const;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::helpers::mac
