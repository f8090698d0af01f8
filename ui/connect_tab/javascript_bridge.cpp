/*
 * Lets a web page's script store and read small strings in the application's settings. Both calls
 * check the id first; saving then checks the value's size and, for a new id, how many are stored
 * already.
 */
#include "ui/connect_tab/javascript_bridge.h"

#include "libcore/log/log_wrapper.h"

#include <QSettings>

namespace ui::connect_tab {

namespace {

QString const kStringsGroup = QStringLiteral("ui/connect_tab/strings");

QString keyOf(QString const& id)
{
    return kStringsGroup + QLatin1Char('/') + id;
}

bool isIdCharacter(QChar c)
{
    ushort const u = c.unicode();
    // A slash is not accepted, so an id cannot open a nested group or reach outside kStringsGroup.
    // Letters beyond ASCII are refused too.
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.' || u == '_' ||
           u == '-';
}

} // namespace

JavascriptBridge::JavascriptBridge(QObject* parent) : QObject(parent) {}

bool JavascriptBridge::isAcceptedId(QString const& id)
{
    if (id.isEmpty() || id.size() > maxIdLength)
        return false;
    for (QChar const c : id)
        if (!isIdCharacter(c))
            return false;
    return true;
}

void JavascriptBridge::saveStringValue(QString const& id, QString const& value)
{
    if (!isAcceptedId(id)) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ui)
            << "The connect page's string was not stored: its id of " << id.size() << " characters is not accepted";
        return;
    }
    // The limit counts UTF-8 bytes, not characters: "é" counts as two. A value of exactly
    // maxValueBytes still passes.
    int const bytes = value.toUtf8().size();
    if (bytes > maxValueBytes) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ui) << "The connect page's string " << id << " was not stored: " << bytes
                                                  << " bytes, more than " << maxValueBytes;
        return;
    }
    QSettings settings;
    // An id that is already stored skips the count, so it can be rewritten when the store is full.
    if (!settings.contains(keyOf(id))) {
        settings.beginGroup(kStringsGroup);
        // childKeys() lists direct keys alone, which suffices because ids hold no slash.
        int const stored = settings.childKeys().size();
        // keyOf() gives the path from the root; with the group still open, setValue() would nest
        // the key a second time.
        settings.endGroup();
        // With 255 ids stored one more is taken; with 256 a new one is refused.
        if (stored >= maxStoredIds) {
            VZ_LOG(P7::Warning, vz::log::Channel::Ui)
                << "The connect page's string " << id << " was not stored: " << stored << " ids are stored already";
            return;
        }
    }
    settings.setValue(keyOf(id), value);
}

QString JavascriptBridge::readStringValue(QString const& id, QString const& defaultValue)
{
    if (!isAcceptedId(id)) {
        VZ_LOG(P7::Warning, vz::log::Channel::Ui)
            << "The connect page's string was not read: its id of " << id.size() << " characters is not accepted";
        return defaultValue;
    }
    return QSettings().value(keyOf(id), defaultValue).toString();
}

} // namespace ui::connect_tab

#include "moc_javascript_bridge.cpp"
