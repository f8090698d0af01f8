#pragma once

#include <QObject>
#include <QStringList>

namespace core::media::ndi {

// One listener's end of the source list: the finder hub emits a changed list through it.
class Notifier : public QObject
{
    Q_OBJECT

public:
    Notifier();

    void notify(QStringList const& sources);

signals:
    void sourceListChanged(QStringList const& sources);
};

} // namespace core::media::ndi
