#include "ui/tools/templates/templates_model.h"

#include <algorithm>

namespace ui::tools::templates {

namespace {

bool samePreview(QPixmap const& left, QPixmap const& right)
{
    if (left.isNull() || right.isNull())
        return left.isNull() && right.isNull();
    return left.cacheKey() == right.cacheKey();
}

} // namespace

bool TemplateInfo::isNull() const
{
    return name.isEmpty() && path.isEmpty() && preview.isNull();
}

bool operator==(TemplateInfo const& left, TemplateInfo const& right)
{
    return left.name == right.name && left.path == right.path && samePreview(left.preview, right.preview);
}

bool operator!=(TemplateInfo const& left, TemplateInfo const& right)
{
    return !(left == right);
}

bool TemplatesGroup::contains(TemplateInfo const& info) const
{
    return std::find(templates.begin(), templates.end(), info) != templates.end();
}

bool operator==(TemplatesGroup const& left, TemplatesGroup const& right)
{
    return left.name == right.name && left.templates == right.templates;
}

bool operator!=(TemplatesGroup const& left, TemplatesGroup const& right)
{
    return !(left == right);
}

} // namespace ui::tools::templates
