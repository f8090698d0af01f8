#pragma once

#include <QWidget>

#include <memory>

namespace ui::im {

// The painted content of the incoming-call popup: the logo, the ringing animation, the caller's name, the words
// "Incoming call" and the accept and reject buttons on a blue gradient with rounded corners. It reports the user's
// choice and decides nothing.
//
// UI thread only.
class IncomingCallWidget : public QWidget
{
    Q_OBJECT

public:
    explicit IncomingCallWidget(QWidget* parent = nullptr);
    ~IncomingCallWidget() override;

    // The name as the caller gave it; shown on one line, cut short with an ellipsis when it does not fit, and kept
    // apart from the text around it whatever direction controls it holds.
    void setCallerName(QString const& name);
    QString callerName() const;

signals:
    void callAccepted();
    void callRejected();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::im
