#include "ui/controls/menu/action.h"

namespace ui::controls::menu {

Action::Action(QObject* parent) : QWidgetAction(parent) {}

void Action::setIconPath(QString const& path, int stateId)
{
    m_iconPath = path;
    m_stateId = stateId;
    emit iconPathChanged();
}

QString Action::iconPath() const
{
    return m_iconPath;
}

int Action::stateId() const
{
    return m_stateId;
}

void Action::onHover() {}

void Action::onNormal() {}

} // namespace ui::controls::menu

#include "moc_action.cpp"
