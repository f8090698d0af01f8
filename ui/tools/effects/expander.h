#pragma once

#include <QWidget>

#include <memory>

namespace ui::tools::effects {

// A foldable section of the selected effects: a header row (fold arrow, pack icon, title, visibility and remove
// buttons) over one content widget, which it owns while set. It folds only when told: its user answers clicked().
class Expander : public QWidget
{
    Q_OBJECT

public:
    Expander();
    ~Expander() override;

    // Without content these do nothing.
    void collapse();
    void expand();
    bool isCollapsed() const;
    void setTitle(QString const& title);
    QString title() const;
    // Whether the section's effects are shown.
    void setItemEnabled(bool enabled);
    // An old content is deleted later; a hidden new one makes the section folded.
    void setContent(QWidget* content);
    QWidget* content() const;

signals:
    void clicked();
    void visibleClicked();
    void removeClicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ui::tools::effects
