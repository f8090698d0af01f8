// Effect records of older versions: their stream form, their meta type and the table they kept in this file.

#include "libcore/sqlite_settings/state_storage.h"
#include "libcore/sqlite_settings/state_storage_p.h"

#include <QDataStream>
#include <QVariantMap>

namespace core {

namespace {

constexpr qint32 currentFormatVersion = 2;

class OldEffectInfoQuery final : public IIntermediateQuery<StateStorage::OldEffectInfo>
{
public:
    using IIntermediateQuery<StateStorage::OldEffectInfo>::IIntermediateQuery;

protected:
    void readRow(sqlite::IQueryState& query, StateStorage::OldEffectInfo& row) override
    {
        row.id = query.columnInt(0);
        row.flag = false;
        row.name = query.columnText(1);
        row.path = query.columnText(2);
        row.authors = query.columnText(3);
        row.category = query.columnInt(4);
        row.subcategory = query.columnText(5);

        QVariantMap attachedFields;
        {
            QByteArray const bytes = query.columnBlob(6);
            QDataStream stream(bytes);
            stream >> attachedFields;
        }
        row.isGroup = attachedFields.value(QStringLiteral("is_group")).toBool();

        QByteArray thumbnail;
        {
            QByteArray const bytes = query.columnBlob(7);
            QDataStream stream(bytes);
            stream >> thumbnail;
        }
        row.thumbnail = thumbnail;
        row.initData = query.columnBlob(8);
    }
};

} // namespace

QDataStream& operator<<(QDataStream& stream, StateStorage::OldEffectInfo const& info)
{
    stream << currentFormatVersion << qint32(info.id) << info.flag << info.isGroup << info.name << info.authors
           << info.thumbnail << info.path << info.initData << qint32(info.category);
    return stream;
}

QDataStream& operator>>(QDataStream& stream, StateStorage::OldEffectInfo& info)
{
    qint32 version = 0;
    stream >> version;
    if (stream.status() != QDataStream::Ok)
        return stream;
    // These records are read inside QVariant and QSettings code, which an exception must not cross; a failed
    // status is what their callers can see instead.
    if (version != 1 && version != 2) {
        stream.setStatus(QDataStream::ReadCorruptData);
        return stream;
    }

    qint32 id = 0;
    stream >> id >> info.flag;
    info.id = id;
    if (version == 2)
        stream >> info.isGroup;
    else
        info.isGroup = false;

    qint32 category = 0;
    stream >> info.name >> info.authors >> info.thumbnail >> info.path >> info.initData >> category;
    info.category = category;
    return stream;
}

void registerOldEffectInfoMetaType()
{
    // A function-local static: one registration however many threads ask at once.
    static bool const registered = [] {
        qRegisterMetaTypeStreamOperators<StateStorage::OldEffectInfo>("core::StateStorage::OldEffectInfo");
        // The name older versions stored these records with in QSettings.
        qRegisterMetaType<StateStorage::OldEffectInfo>("core::video::effects::Info");
        return true;
    }();
    (void)registered;
}

std::shared_ptr<IQuery<StateStorage::OldEffectInfo>> StateStorage::getOldEffects()
{
    return std::make_shared<OldEffectInfoQuery>(
        d->connection->prepareSQL("SELECT id, name, path, authors, category_id, subcategory, attached_fields, "
                                  "default_thumbnail, init_data FROM basic_effect_info"));
}

} // namespace core
