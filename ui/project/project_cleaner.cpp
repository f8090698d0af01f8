#include "ui/project/project_cleaner.h"

#include "core/facade/facades.h"
#include "core/facade/projects.h"

namespace ui::project {

void ProjectCleaner::clean()
{
    if (m_facades)
        m_facades->projects().cleanProject();
}

} // namespace ui::project
