#include "libcore/settings/general_device_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <stdexcept>

namespace core::settings::detail {

namespace {

QString const kSection = QStringLiteral("Preferences");
QString const kDataPrefix = QStringLiteral("data:");

struct Line
{
    QString text;
    QString section; // the section the line belongs to; a header belongs to its own section
    QString key;     // empty for headers, comments and lines without "="
    QString value;
};

bool isHeader(QString const& trimmed)
{
    return trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'));
}

// False when the file exists but cannot be read: rewriting it then would lose what it holds.
bool readLines(QString const& path, QVector<Line>& lines)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString section;
    QString const content = QString::fromUtf8(file.readAll());
    QStringList texts = content.split(QLatin1Char('\n'));
    if (!texts.isEmpty() && texts.back().isEmpty())
        texts.pop_back(); // the final line break
    for (QString text : texts) {
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        Line line;
        line.text = text;
        QString const trimmed = text.trimmed();
        if (isHeader(trimmed)) {
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
        } else if (!trimmed.startsWith(QLatin1Char(';')) && !trimmed.startsWith(QLatin1Char('#'))) {
            int const equals = trimmed.indexOf(QLatin1Char('='));
            if (equals > 0) {
                line.key = trimmed.left(equals).trimmed();
                line.value = trimmed.mid(equals + 1).trimmed();
            }
        }
        line.section = section;
        lines.append(line);
    }
    return true;
}

QVariant decode(QString const& stored)
{
    if (stored.startsWith(kDataPrefix)) {
        auto const decoded = QByteArray::fromBase64Encoding(stored.mid(kDataPrefix.size()).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (decoded)
            return decoded.decoded;
    }
    // Damaged Base64 is no data value either: the caller treats it like any text it did not expect.
    return stored;
}

QString encode(QByteArray const& data)
{
    return kDataPrefix + QString::fromLatin1(data.toBase64());
}

} // namespace

QString virtualVideoDeviceDomain()
{
    return QStringLiteral("com.vezmora.Vezmora.VideoDevice");
}

PreferencesDomain::PreferencesDomain(QString domain) : m_domain(std::move(domain)) {}

QString PreferencesDomain::filePath() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + m_domain +
           QStringLiteral(".conf");
}

QVariant PreferencesDomain::value(QString const& key) const
{
    auto const change = m_pending.constFind(key);
    if (change != m_pending.constEnd())
        return change.value();
    QVector<Line> lines;
    if (!readLines(filePath(), lines))
        return {};
    QVariant found;
    for (auto const& line : lines) {
        if (line.section == kSection && line.key == key)
            found = decode(line.value); // the last line of a key wins, as INI readers take it
    }
    return found;
}

void PreferencesDomain::setData(QString const& key, QByteArray const& data)
{
    QString const trimmed = key.trimmed();
    if (trimmed.isEmpty() || trimmed != key || key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('\n')) ||
        key.contains(QLatin1Char('\r')) || key.startsWith(QLatin1Char('[')) || key.startsWith(QLatin1Char(';')) ||
        key.startsWith(QLatin1Char('#')))
        throw std::invalid_argument("A preference key must be a non-empty single-line name without '='");
    m_pending.insert(key, data);
}

bool PreferencesDomain::synchronize()
{
    if (m_pending.isEmpty())
        return true;
    QString const path = filePath();
    QVector<Line> lines;
    if (!readLines(path, lines))
        return false;

    QStringList out;
    QMap<QString, QByteArray> remaining = m_pending;
    int sectionEnd = -1; // index in out after the last line of our section
    for (auto const& line : lines) {
        if (line.section == kSection && !line.key.isEmpty() && m_pending.contains(line.key)) {
            // Every line of a changed key is replaced; only the first carries the value, so one line remains.
            if (remaining.contains(line.key)) {
                out.append(line.key + QLatin1Char('=') + encode(remaining.take(line.key)));
                sectionEnd = out.size();
            }
            continue;
        }
        out.append(line.text);
        if (line.section == kSection && !line.text.trimmed().isEmpty())
            sectionEnd = out.size();
    }
    QStringList added;
    for (auto it = remaining.constBegin(); it != remaining.constEnd(); ++it)
        added.append(it.key() + QLatin1Char('=') + encode(it.value()));
    if (!added.isEmpty()) {
        if (sectionEnd < 0) {
            if (!out.isEmpty() && !out.back().trimmed().isEmpty())
                out.append(QString());
            out.append(QLatin1Char('[') + kSection + QLatin1Char(']'));
            out.append(added);
        } else {
            for (int i = 0; i < added.size(); ++i)
                out.insert(sectionEnd + i, added.at(i));
        }
    }

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray const content = out.join(QLatin1Char('\n')).toUtf8() + '\n';
    if (file.write(content) != content.size() || !file.commit())
        return false;
    m_pending.clear();
    return true;
}

} // namespace core::settings::detail
