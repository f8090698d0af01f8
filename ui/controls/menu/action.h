#pragma once

#include <QWidgetAction>

namespace ui::controls::menu {

// An entry of a menu: a widget action whose row paints itself. The menu tells it when the pointer is on it
// (onHover) and when it is no more (onNormal); the base does nothing with either.
class Action : public QWidgetAction
{
    Q_OBJECT

public:
    explicit Action(QObject* parent);

    // The theme icon of the entry and a state id kept with it; rows that show icons follow iconPathChanged().
    void setIconPath(QString const& path, int stateId);
    QString iconPath() const;
    int stateId() const;

    virtual void onHover();
    virtual void onNormal();

signals:
    void iconPathChanged();

private:
    QString m_iconPath;
    int m_stateId = 0;
};

} // namespace ui::controls::menu
