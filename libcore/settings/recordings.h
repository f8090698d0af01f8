#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace core::settings {

class Encoder;

// What the recorder writes. The group keeps any value 0..4; the recorder acts on Mp4 and Gif only, the lower
// codes are formats of older versions.
enum class RecordingType : int
{
    Mp4 = 3,
    Gif = 4,
};

// Where and how recordings are written: the output folder, further folders that get a copy of each recording,
// the file name pattern, the format and the encoder settings of recordings.
class Recordings : public QObject
{
    Q_OBJECT

public:
    Recordings();
    ~Recordings() override;

    // Video bit-rate limits handed to the encoder, in kilobits per second.
    static unsigned int defaultVideoBitrate();
    static unsigned int defaultMaxVideoBitrate();
    static unsigned int minValueVideoBitrate();
    static unsigned int maxValueVideoBitrate();

    // The user's movies folder followed by the application's name.
    static QString defaultFolder();
    static QString defaultFileNamePattern();

    QString folder() const;
    // A path that is not an existing folder is ignored.
    void setFolder(QString const& folder);
    // Empty while copies are off, although the list is kept.
    QStringList duplicateFolders() const;
    // Folders that do not exist are dropped.
    void setDuplicateFolders(QList<QString> const& folders);
    bool isDuplicateEnabled() const;
    void setDuplicateEnabled(bool enabled);
    QString fileNamePattern() const;
    void setFileNamePattern(QString const& pattern);
    RecordingType type() const;
    void setType(RecordingType type);

    Encoder* getEncoderSettings() const;

signals:
    void folderChanged(QString const& folder);
    void duplicateListChanged();
    void duplicateEnabledChanged();
    void fileNamePatternChanged(QString const& pattern);
    void typeChanged(core::settings::RecordingType type);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace core::settings

Q_DECLARE_METATYPE(core::settings::RecordingType)
