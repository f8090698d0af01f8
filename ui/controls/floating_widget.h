#pragma once

#include <QPointer>
#include <QWidget>

namespace ui::controls {

// A frameless top-level window around one content widget, which it lays out to fill itself and can give back
// without deleting it.
class FloatingWidget : public QWidget
{
    Q_OBJECT

public:
    FloatingWidget(QWidget* parent, bool rounded);
    ~FloatingWidget() override;

    bool isRounded() const;
    // Takes the widget in (null clears); a previous content is given back first.
    void setContent(QWidget* content);
    QWidget* content() const;
    // Hands the content back, without a parent and hidden; null when there is none.
    QWidget* releaseContent();

private:
    bool m_rounded;
    QPointer<QWidget> m_content;
};

} // namespace ui::controls
