// The group writer that asks the catalogue: nested groups are flattened to their leaf effects, and the group takes
// the thumbnail of its last member. Kept apart from the rest of the group files, which the catalogue itself uses.
#include "libcore/video/effects/group_effect_file.h"

#include "libcore/video/effects/explorer.h"
#include "libcore/video/effects/vzv2/info.h"

#include <QImage>

#include <exception>
#include <stdexcept>

namespace core::video::effects {

namespace {

// Group files name their members by hash, so a group cannot contain itself, but a crafted file can name any hash;
// real groups nest a few levels at most.
constexpr int maxGroupNesting = 32;

// Whether the catalogue's file of that effect is a group package. A file that is no readable vzv2 package is not:
// the older formats have no groups.
bool isGroupFile(QString const& path)
{
    if (path.isEmpty())
        return false;
    try {
        return vzv2::generateInfoByEffectPath(path, true).type == EngineType::Group;
    } catch (std::exception const&) {
        return false;
    }
}

void expand(Explorer& catalogue, GroupEffectFile::InitItem const& item, int depth,
            QVector<GroupEffectFile::InitItem>& members)
{
    QString const path = catalogue.effectPath(item.hash);
    if (item.hash.isZero() || !isGroupFile(path)) {
        members.append(item);
        return;
    }
    if (depth >= maxGroupNesting)
        throw std::runtime_error("Group effects are nested too deeply.");

    // A nested group file that cannot be read fails the whole write.
    QVector<GroupEffectFile::InitItem> nested = GroupEffectFile::extractFromEffectData(path);
    QVector<QByteArray> const configurations = GroupEffectFile::deserializeConfigurations(item.config);
    int const given = qMin(nested.size(), configurations.size());
    for (int i = 0; i < given; ++i)
        nested[i].config = configurations[i];
    for (auto const& member : nested)
        expand(catalogue, member, depth + 1, members);
}

} // namespace

bool GroupEffectFile::createEffectFile(QVector<InitItem> const& items, CreationInfo const& info, QString const& path)
{
    try {
        Explorer& catalogue = *Explorer::instance();
        QVector<InitItem> members;
        for (auto const& item : items)
            expand(catalogue, item, 0, members);
        if (members.isEmpty())
            return false;

        Info const last = catalogue.info(members.last().hash, true);
        if (last.hash.isZero())
            return false;
        return writeFile(members, info, path, last.defaultThumbnail);
    } catch (std::exception const&) {
        return false;
    }
}

} // namespace core::video::effects
