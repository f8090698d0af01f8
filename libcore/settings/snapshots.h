#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace core::settings {

// Where and how still snapshots of the composed picture are written, kept in the store object "snapshots".
class Snapshots : public QObject
{
    Q_OBJECT

public:
    Snapshots();
    ~Snapshots() override;

    // The user's pictures folder followed by the application name, with native separators.
    static QString defaultFolder();
    static QString defaultFileNamePattern();
    // Milliseconds of countdown before a snapshot: 0, 3000, 5000.
    static QList<unsigned int> allowedDelayList();

    // A directory that does not exist is refused silently; one that does is kept as an absolute path.
    QString folder() const;
    void setFolder(QString const& path);

    // Empty while copies are disabled. Folders that do not exist are dropped when set.
    QStringList duplicateFolders() const;
    void setDuplicateFolders(QStringList const& folders);
    bool isDuplicateEnabled() const;
    void setDuplicateEnabled(bool enabled);

    QString fileNamePattern() const;
    void setFileNamePattern(QString const& pattern);

    // A value outside allowedDelayList() throws std::invalid_argument.
    unsigned int delay() const;
    void setDelay(unsigned int delay);

    bool isShutterSoundEnabled() const;

signals:
    void folderChanged(QString const& path);
    void duplicateListChanged();
    void duplicateEnabledChanged();
    void fileNamePatternChanged(QString const& pattern);
    void delayChanged(unsigned int delay);
    void shutterSoundEnabledChanged(bool enabled);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings
