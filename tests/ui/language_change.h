#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QString>
#include <QTranslator>

#include <utility>

// A change of the interface language as the program announces it after loading a translation.
namespace test_support {

// QEvent::LanguageChange posted to the application; nothing hears of it before the events are delivered.
inline void postLanguageChange()
{
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
}

// Delivers the events waiting: the application's, then the copies it posts to the windows on receiving it.
inline void deliverLanguageChange()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// Both: every watch and every widget has re-applied its texts on return.
inline void changeLanguage()
{
    postLanguageChange();
    deliverLanguageChange();
}

// A translation of a few texts, each named "context|source"; any other text stays as it is.
class TextsTranslator : public QTranslator
{
public:
    explicit TextsTranslator(QHash<QString, QString> texts) : texts(std::move(texts)) {}

    QString translate(char const* context, char const* source, char const*, int) const override
    {
        return texts.value(QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(source));
    }

private:
    QHash<QString, QString> const texts;
};

} // namespace test_support
