#pragma once

#include <QWidget>

class QColor;
class QFont;
class QString;
class QUrl;

namespace ui::tools {

// The empty-state page of a tool panel: a picture, a grey title and a grey rich-text subtitle, centred one under
// the other. A link of the subtitle opens in the system's browser when it is a web address (http or https with a
// host); any other link (a file, a script, a scheme of another program) is not opened.
class Dummy : public QWidget
{
    Q_OBJECT

public:
    Dummy();
    ~Dummy() override;

    // A theme icon key; an empty key shows no picture.
    void setSVGImage(QString const& key);
    void setTitle(QString const& title);
    void setTitleColor(QColor const& color);
    void setTitleFont(QFont const& font);
    void setSubtitle(QString const& subtitle);

signals:
    // A link of the subtitle was clicked and refused: what was clicked.
    void linkRefused(QString link);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Impl;
    Impl* d;
};

} // namespace ui::tools
