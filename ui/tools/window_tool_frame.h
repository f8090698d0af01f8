#pragma once

#include <QWidget>

#include <memory>

class QString;

namespace ui::tools {

// The frame of a floating tool window: a title row with a close button and, when asked for, a switch that turns
// what the panel edits on or off, above the panel itself.
class WindowToolFrame : public QWidget
{
    Q_OBJECT

public:
    explicit WindowToolFrame(bool withEnableSwitch, QWidget* parent = nullptr);
    ~WindowToolFrame() override;

    // The frame takes the panel; the previous one is deleted later.
    void setContent(QWidget* content);
    QWidget* content() const;
    void setTitle(QString const& title);
    QString title() const;
    bool hasEnableSwitch() const;
    // The switch follows what the panel edits; setting it emits nothing.
    void setEnabledState(bool enabled);
    bool enabledState() const;

signals:
    void requestClose();
    void requestChangeEnabled(bool enabled);

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools
