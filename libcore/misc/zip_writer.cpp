#include "libcore/misc/zip_writer.h"

#include <QByteArray>
#include <QFile>
#include <QtGui/private/qzipwriter_p.h>

#include <stdexcept>

namespace core::misc {

struct ZipWriter::Impl
{
    std::unique_ptr<QZipWriter> zip;
    // QZipWriter reopens, and so truncates, a closed archive file when an entry is added to it.
    bool closed = false;
};

ZipWriter::ZipWriter(QString const& filePath) : d(std::make_unique<Impl>())
{
    d->zip = std::make_unique<QZipWriter>(filePath, QIODevice::WriteOnly | QIODevice::Truncate);
    // A folder of that name "exists" to QZipWriter although nothing can be written there.
    if (!d->zip->exists() || !d->zip->device()->isOpen())
        throw std::runtime_error("Can't create zip file.");
}

ZipWriter::~ZipWriter() = default;

bool ZipWriter::addEntry(QString const& name, QByteArray const& contents)
{
    if (d->closed)
        return false;
    d->zip->addFile(name, contents);
    return d->zip->status() == QZipWriter::NoError;
}

bool ZipWriter::addEntry(QString const& name, QIODevice* device)
{
    if (!device || d->closed)
        return false;
    // QZipWriter keeps a failure to open the device as its status for good, so every later add would look failed
    // too: the device is opened here instead, and one that cannot be read is refused before it gets there.
    bool const openedHere = !device->isOpen();
    if (openedHere && !device->open(QIODevice::ReadOnly))
        return false;
    if (!device->isReadable())
        return false;
    d->zip->addFile(name, device);
    if (openedHere)
        device->close();
    return d->zip->status() == QZipWriter::NoError;
}

bool ZipWriter::addEntry(QString const& name, QString const& filePath)
{
    if (d->closed)
        return false;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return addEntry(name, &file);
}

void ZipWriter::setCompressionEnabled(bool enabled)
{
    d->zip->setCompressionPolicy(enabled ? QZipWriter::AutoCompress : QZipWriter::NeverCompress);
}

bool ZipWriter::isOpen() const
{
    return d->zip->device() && d->zip->device()->isOpen();
}

bool ZipWriter::closeZip()
{
    if (!d->closed)
        d->zip->close();
    d->closed = true;
    return true;
}

} // namespace core::misc
