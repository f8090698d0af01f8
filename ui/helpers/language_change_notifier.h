#pragma once

#include <QObject>

namespace ui {

// How widgets learn that the interface language changed: the application calls notify() after it installed a new
// translation, and widgets re-apply their translated texts on languageChanged().
class LanguageChangeNotifier : public QObject
{
    Q_OBJECT

public:
    // Made at the first call, destroyed at the process's exit.
    static LanguageChangeNotifier* instance();

    void notify();

signals:
    void languageChanged();

private:
    LanguageChangeNotifier() = default;
};

} // namespace ui
