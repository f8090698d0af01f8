#pragma once

#include "libcore/video/effects/engine_type.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class QRegExp;

namespace core::video::effects::vzv1 {

// Member access to one vzv1 package: a ZIP archive enciphered with Blowfish, followed by a reserved block of 128
// bytes and an RSA signature of 256 bytes over everything before it. The constructors verify the signature before
// anything else is looked at, decipher the archive and keep it in memory for the reader's life; every failure is a
// std::runtime_error and leaves nothing behind.
//
// A reader is used by one thread at a time; separate readers share nothing.
class Reader
{
public:
    explicit Reader(QString const& path);
    explicit Reader(QByteArray const& data);
    ~Reader();

    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;

    int fileCount() const;
    QString fileName(unsigned index) const;
    // The members whose whole name the pattern matches, in archive order.
    QStringList fileNames(QRegExp const& pattern) const;
    bool isFileContains(QString const& name) const;

    // Members are inflated on each call; nothing is cached.
    QByteArray readFileData(unsigned index) const;
    QByteArray readFileData(QString const& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The largest package file the readers take in; packages are read whole into memory.
constexpr qint64 maxPackageSize = qint64(256) << 20;

// The decoded value of an attribute of "Effect.xml", written there as n="<name>" v="<value>". The text is not
// parsed as XML: the first such pair counts, and the value's character entities are turned into characters.
QString extractVzv1AttributeValue(QString const& name, QString const& text);

// The effect kind of a subcategory text; exact comparison.
EngineType vzv1TypeFromSubcategory(QString const& subcategory);

// "preview.png", else "preview.jpg", decoded by its content; bytes that do not decode give a null image.
QImage readThumbnail(Reader const& reader);

} // namespace core::video::effects::vzv1
