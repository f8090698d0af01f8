#pragma once

#include <QObject>
#include <QString>

namespace ui::connect_tab {

// What the connect page's script sees as the window object "vezmoraapp": small strings kept across program runs
// in the default QSettings (the application's organisation and name), under "ui/connect_tab/strings/<id>".
//
// The page is outside content, so what it may keep is bounded: an id of 1 to 64 characters of [A-Za-z0-9._-], a
// value of at most 64 KiB in UTF-8, at most 256 ids in all (a stored id may always be written again). A call
// outside these bounds is refused and logged, without the id's or value's text. UI thread.
class JavascriptBridge : public QObject
{
    Q_OBJECT

public:
    static constexpr int maxIdLength = 64;
    static constexpr int maxValueBytes = 64 * 1024;
    static constexpr int maxStoredIds = 256;

    explicit JavascriptBridge(QObject* parent);

    // Stores the value under the id.
    Q_INVOKABLE void saveStringValue(QString const& id, QString const& value);
    // The stored value of the id as a string, or defaultValue when there is none or the id is refused.
    Q_INVOKABLE QString readStringValue(QString const& id, QString const& defaultValue);

    // Whether the page may name an id so.
    static bool isAcceptedId(QString const& id);
};

} // namespace ui::connect_tab
