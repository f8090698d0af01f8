#pragma once

#include <QWidget>

#include <chrono>

class QFont;

namespace ui::im {

// A notice banner over the conversation: a translucent dark strip with a white, centred, wrapped text. It slides
// into view when it is given a text and slides away when the text is emptied; a text that changes while the banner
// is out only changes the label, and the strip follows the label's new height.
class ComeOutText : public QWidget
{
public:
    // Made without a parent: the owner's layout adopts it.
    ComeOutText();
    ~ComeOutText() override;

    void setText(QString const& text);
    QString text() const;
    void setFont(QFont const& font);
    // How long one slide takes, from the next one on; 300 ms unless set.
    void setAppearanceDuration(std::chrono::milliseconds duration);

    // Whether the banner is fully out with its text, fully away, or on its way.
    bool isShownOut() const;
    bool isHiddenIn() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Private;
    Private* d;
};

} // namespace ui::im
