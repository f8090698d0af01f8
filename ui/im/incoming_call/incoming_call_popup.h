#pragma once

#include <QDialog>
#include <QPoint>

namespace ui::im {

class IncomingCallWidget;

// The window that rings while a contact calls: frameless, above other windows, see-through outside the content's
// rounded corners, dragged anywhere with the left button. It shows what the incoming-call presenter gives it and
// passes the user's accept or reject on; the presenter places, shows and hides it.
//
// UI thread only.
class IncomingCallPopup : public QDialog
{
    Q_OBJECT

public:
    // Without a parent the popup is a window of its own, which is how the presenter makes it.
    explicit IncomingCallPopup(QWidget* parent = nullptr);
    ~IncomingCallPopup() override;

    // Shows the window where it is, or first puts its top-left corner at the global point.
    void showPopup();
    void showPopup(QPoint const& topLeft);
    void hidePopup();

    void setCallerName(QString const& name);

    IncomingCallWidget* content() const;

signals:
    void callAccepted();
    void callRejected();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool nativeEvent(QByteArray const& eventType, void* message, long* result) override;

private:
    IncomingCallWidget* const m_content;
    bool m_dragging = false;
    // Where the left button went down, inside the window.
    QPoint m_dragOffset;
};

} // namespace ui::im
