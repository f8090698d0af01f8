#pragma once

// The Qt messages (qDebug, qWarning, ...) of one kind that a piece of code writes: while a QtMessages lives, they are
// collected instead of written, from every thread. One at a time; the handler before it comes back at its end.

#include <QStringList>
#include <QtGlobal>

#include <mutex>

namespace test_support {

class QtMessages
{
public:
    explicit QtMessages(QtMsgType type) : m_type(type)
    {
        std::lock_guard<std::mutex> lock(mutex());
        current() = this;
        m_previous = qInstallMessageHandler(&QtMessages::collect);
    }
    ~QtMessages()
    {
        qInstallMessageHandler(m_previous);
        std::lock_guard<std::mutex> lock(mutex());
        current() = nullptr;
    }
    QtMessages(QtMessages const&) = delete;
    QtMessages& operator=(QtMessages const&) = delete;

    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return m_lines;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static QtMessages*& current()
    {
        static QtMessages* instance = nullptr;
        return instance;
    }
    static void collect(QtMsgType type, QMessageLogContext const&, QString const& text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        if (current() && type == current()->m_type)
            current()->m_lines << text;
    }

    QtMsgType const m_type;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace test_support
