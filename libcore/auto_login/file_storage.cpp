#include "libcore/auto_login/file_storage.h"

#include "libcore/log/log_wrapper.h"
#include "libcore/misc/aes_256_cbc.h"
#include "libcore/settings/general.h"
#include "libcore/settings/secrets.h"
#include "libcore/settings/settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextStream>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core::auto_login {

namespace {

QString const kAutoLogin = QStringLiteral("auto_login");
QString const kCredentials = QStringLiteral("credentials");
QString const kAccount = QStringLiteral("account");
QString const kPassword = QStringLiteral("password");

QString errnoText()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The key and vector of the older files, when the settings hold valid ones. There is no built-in value: without
// them such files are simply not read.
bool legacyCipher(core::misc::cipher::aes_256_cbc::Key& key, core::misc::cipher::aes_256_cbc::Vector& iv)
{
    static QRegularExpression const keyPattern(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    static QRegularExpression const ivPattern(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    auto* general = core::settings::globalSettings()->general();
    QString const keyText = general->autologinKey();
    QString const ivText = general->autologinIv();
    if (!keyPattern.match(keyText).hasMatch() || !ivPattern.match(ivText).hasMatch())
        return false;
    QByteArray const keyBytes = QByteArray::fromHex(keyText.toLatin1());
    QByteArray const ivBytes = QByteArray::fromHex(ivText.toLatin1());
    std::memcpy(key, keyBytes.constData(), sizeof(key));
    std::memcpy(iv, ivBytes.constData(), sizeof(iv));
    return true;
}

struct Plain
{
    bool read = false;   // false on any failure
    bool legacy = false; // came in the older raw form, and is to be rewritten protected
    QString text;
};

Plain readPlain(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray const stored = file.readAll();
    file.close();

    // An empty secret is stored as an empty file.
    if (stored.isEmpty())
        return {true, false, QString()};
    if (core::settings::isProtectedSecret(stored)) {
        auto const secret = core::settings::unprotectSecret(stored);
        if (!secret)
            return {};
        return {true, false, *secret};
    }

    core::misc::cipher::aes_256_cbc::Key key;
    core::misc::cipher::aes_256_cbc::Vector iv;
    if (!legacyCipher(key, iv))
        return {};
    QByteArray const plain = core::misc::cipher::aes_256_cbc::decrypt(stored, key, iv);
    if (plain.isEmpty())
        return {};
    // Under a wrong key the padding still checks out now and then; what comes out then is no UTF-8 text, and the
    // file (another program's, under its own key) must not be taken, nor rewritten.
    QString const text = QString::fromUtf8(plain.constData(), plain.size());
    if (text.toUtf8() != plain)
        return {};
    return {true, true, text};
}

// A file of the older form is replaced by the protected form of the same content as soon as it has been read;
// when that fails (a folder this user cannot write) the content is still used.
void rewriteProtected(QString const& text, QString const& path)
{
    if (!saveStringToFileEncrypted(text, path))
        VZ_LOG(P7::Warning, vz::log::Channel::Settings) << "The auto-login file " << path << " could not be rewritten";
}

// A secret that is not empty and still has no protected form means the secrets store failed; it logged why.
bool protect(QString const& text, QByteArray& stored)
{
    stored = core::settings::protectSecret(text);
    return text.isEmpty() || !stored.isEmpty();
}

} // namespace

QByteArray serializeToJSON(Credentials const& credentials)
{
    QJsonObject const inner{{kAccount, credentials.account}, {kPassword, credentials.password}};
    QJsonObject const root{{kAutoLogin, QJsonObject{{kCredentials, inner}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Credentials deserializeFromJSON(QByteArray const& json)
{
    QJsonDocument const document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return {};
    QJsonValue const autoLogin = document.object().value(kAutoLogin);
    if (!autoLogin.isObject())
        return {};
    QJsonValue const credentials = autoLogin.toObject().value(kCredentials);
    if (!credentials.isObject())
        return {};
    QJsonObject const object = credentials.toObject();
    // toString() gives the empty text for a member that is missing or of another type.
    return {object.value(kAccount).toString(), object.value(kPassword).toString()};
}

bool saveToFile(QByteArray const& bytes, QString const& path)
{
    QFileInfo const info(path);
    QString const folder = info.absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        VZ_LOG(P7::Error, vz::log::Channel::Settings) << "Failure to create path: " << QDir(folder).absolutePath();
        return false;
    }

    // The save file makes its temporary file 0600 and gives it the permissions of the file it replaces, but a new
    // file would come out with the umask's (others may read). So the target exists with mode 0600 before any
    // content is written: an empty file made here, or the existing one narrowed first.
    QString const target = info.absoluteFilePath();
    QByteArray const nativeTarget = QFile::encodeName(target);
    bool madeTarget = false;
    int const fd = ::open(nativeTarget.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        madeTarget = true;
    } else if (errno == EEXIST) {
        struct stat status = {};
        if (::stat(nativeTarget.constData(), &status) != 0 || !S_ISREG(status.st_mode) ||
            ((status.st_mode & 0777) != 0600 && ::chmod(nativeTarget.constData(), 0600) != 0)) {
            VZ_LOG(P7::Error, vz::log::Channel::Settings)
                << "The file " << target << " cannot be made private: " << errnoText();
            return false;
        }
    } else {
        VZ_LOG(P7::Error, vz::log::Channel::Settings) << "The file " << target << " cannot be created: " << errnoText();
        return false;
    }

    QSaveFile file(target);
    bool saved = file.open(QIODevice::WriteOnly);
    if (saved && file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        saved = false;
    }
    if (saved)
        saved = file.commit();
    if (!saved) {
        VZ_LOG(P7::Error, vz::log::Channel::Settings)
            << "The file " << target << " cannot be written: " << file.errorString();
        if (madeTarget)
            QFile::remove(target);
    }
    return saved;
}

bool saveCredentialsToFileEncrypted(Credentials const& credentials, QString const& path)
{
    QByteArray stored;
    if (!protect(QString::fromUtf8(serializeToJSON(credentials)), stored))
        return false;
    return saveToFile(stored, path);
}

Credentials loadCredentialsFromFileEncrypted(QString const& path)
{
    Plain const plain = readPlain(path);
    if (!plain.read || plain.text.isEmpty())
        return {};
    Credentials const credentials = deserializeFromJSON(plain.text.toUtf8());
    // An older file is taken over only when it really holds credentials.
    if (plain.legacy && !credentials.isEmpty())
        rewriteProtected(plain.text, path);
    return credentials;
}

bool saveStringToFileEncrypted(QString const& text, QString const& path)
{
    QByteArray stored;
    if (!protect(text, stored))
        return false;
    return saveToFile(stored, path);
}

QString loadStringFromFileEncrypted(QString const& path)
{
    Plain const plain = readPlain(path);
    if (!plain.read)
        return {};
    int const nul = plain.text.indexOf(QChar(0));
    QString const text = nul < 0 ? plain.text : plain.text.left(nul);
    if (plain.legacy)
        rewriteProtected(text, path);
    return text;
}

} // namespace core::auto_login
