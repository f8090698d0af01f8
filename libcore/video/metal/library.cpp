/*
 * Looks up shader functions by name, checking each module file against the digest the manifest
 * gives before a shader module is made from it. The constructor parses the manifest into
 * m_digests, which nothing changes afterwards, so function() reads it without the lock. The mutex
 * guards m_functions, the cache of results, in which failures are kept as well; a name that failed
 * once is not tried again by the same object.
 */
#include "libcore/video/metal/library.h"

#include "libcore/log/log_wrapper.h"
#include "platform/metal/device.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringList>

#include <optional>
#include <utility>

namespace core::video::metal {

namespace {

QString const kBuiltInFolder = QStringLiteral(":/shaders/vulkan");
QString const kManifestName = QStringLiteral("manifest.txt");

// The whole file, or nothing when it cannot be read.
std::optional<QByteArray> readWhole(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

Library::Library(std::shared_ptr<platform::metal::Device> device, QString folder)
    : m_device(std::move(device)), m_folder(folder.isEmpty() ? kBuiltInFolder : std::move(folder))
{
    QString const manifestPath = m_folder + QLatin1Char('/') + kManifestName;
    std::optional<QByteArray> const manifest = readWhole(manifestPath);
    if (!manifest) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "core::video::metal::Library: the shader manifest " << manifestPath << " cannot be read";
        return;
    }
    // "<function> <SHA-256 in hex>" a line.
    for (QByteArray const& line : manifest->split('\n')) {
        // simplified() trims the line and folds runs of white space, a trailing carriage return
        // included, so a well-formed line splits into exactly two fields. An empty line gives one
        // empty field and is skipped without a warning.
        QList<QByteArray> const fields = line.simplified().split(' ');
        if (fields.size() != 2 || fields[1].size() != 64) {
            if (!line.trimmed().isEmpty()) {
                VZ_LOG(P7::Warning, vz::log::Channel::Vulkan)
                    << "core::video::metal::Library: a line of " << manifestPath << " that names no function: '"
                    << QString::fromLatin1(line.trimmed()) << "'";
            }
            continue;
        }
        // The 64 hex digits become the 32 raw bytes that the hash is compared with. When a name is
        // listed twice, the later line wins.
        m_digests.insert(QString::fromLatin1(fields[0]), QByteArray::fromHex(fields[1]));
    }
    m_valid = true;
}

Library::~Library() = default;

bool Library::isValid() const
{
    return m_valid;
}

platform::metal::ShaderFunction Library::function(QString const& name) const
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto const known = m_functions.constFind(name);
        if (known != m_functions.constEnd())
            return *known;
    }

    // The module is read and checked without the lock (it may come from the disk); only the module itself is made
    // under it, so that it is made once.
    QString failure;
    std::optional<QByteArray> bytes;
    // The order matters for the message: without a manifest m_digests is empty, and every name
    // would otherwise be reported as not listed.
    if (!m_valid) {
        failure = QStringLiteral("the shader manifest was not read");
    } else if (!m_digests.contains(name)) {
        failure = QStringLiteral("the manifest does not list it");
    } else if (!(bytes = readWhole(m_folder + QLatin1Char('/') + name + QStringLiteral(".spv")))) {
        failure = QStringLiteral("its module is missing");
    } else if (QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256) != m_digests.value(name)) {
        failure = QStringLiteral("its module does not match the manifest's digest");
    }

    platform::metal::ShaderFunction made;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Another thread may have stored the name between the two locks. Its result is then
        // returned and this thread's own is dropped unlogged, which keeps the report to one per
        // name.
        auto const known = m_functions.constFind(name);
        if (known != m_functions.constEnd())
            return *known;
        // No failure so far means that bytes was read and matched its digest, so it can be
        // dereferenced.
        if (failure.isEmpty()) {
            QString why;
            made.module = platform::metal::ShaderModule::create(m_device, *bytes, &why);
            if (!made.module)
                failure = QStringLiteral("the driver refuses its module: ") + why;
        }
        // A failure is kept as the empty function, so that it is reported once.
        m_functions.insert(name, made);
    }
    // Logged after the lock is released, so other lookups do not wait for the log.
    if (!failure.isEmpty()) {
        VZ_LOG(P7::Error, vz::log::Channel::Vulkan)
            << "core::video::metal::Library: no shader function '" << name << "' in " << m_folder << ": " << failure;
    }
    return made;
}

} // namespace core::video::metal
