// A Qt generic plugin the window tests load into the real program (QT_QPA_GENERIC_PLUGINS=vzwidgetprobe:<socket>,
// with this plugin's folder on QT_PLUGIN_PATH). It only tells where the program's shown widgets are and what they
// are, over a local socket, so that a test can press keys and click on them through the X server as a person
// does; it changes nothing in the program. One request a line, fields separated by tabs; the answer is one line a
// widget and an empty line after the last:
//
//   find <object name or *> <class name or *> <ancestor's object name or *>
//       the shown widgets that match, in the order of the widget tree: a widget's class matches by its C++ type's
//       name or by any class its meta-object inherits. Each line: type, object name, global x y width height,
//       enabled, checked (-1 when it has no such property), the X window of its top-level widget, its "text"
//       property (empty when it has none, and for a QLineEdit that hides what it holds), and the global x y width
//       height of its part that its parents do not clip (a scroll area's content scrolled away).
//   rows
//       the rows of every shown item view (a list's popup): the row's text and its global x y width height.
//   gl
//       every shown QOpenGLWidget: type, whether its context is valid, and GL_RENDERER.

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <QWidget>

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace {

QString typeName(QObject const* object)
{
    int status = 0;
    char* const plain = abi::__cxa_demangle(typeid(*object).name(), nullptr, nullptr, &status);
    QString const name = QString::fromLatin1(status == 0 && plain ? plain : typeid(*object).name());
    std::free(plain);
    return name;
}

bool shown(QWidget const* widget)
{
    return widget->isVisible() && widget->window()->isVisible() && widget->width() > 0 && widget->height() > 0;
}

bool hasClass(QWidget const* widget, QString const& name)
{
    return name == QLatin1String("*") || typeName(widget) == name || widget->inherits(name.toLatin1().constData());
}

bool under(QWidget const* widget, QString const& ancestor)
{
    if (ancestor == QLatin1String("*"))
        return true;
    for (QWidget const* up = widget->parentWidget(); up; up = up->parentWidget())
        if (up->objectName() == ancestor)
            return true;
    return false;
}

QString place(QWidget const* widget)
{
    QPoint const at = widget->mapToGlobal(QPoint(0, 0));
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(widget->width()).arg(widget->height());
}

QString unclipped(QWidget const* widget)
{
    QRect const part = widget->visibleRegion().boundingRect();
    QPoint const at = widget->mapToGlobal(part.topLeft());
    return QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(part.width()).arg(part.height());
}

// Every widget of every top-level window in the order of the tree, parents before their children.
void walk(QWidget* widget, QList<QWidget*>& into)
{
    into << widget;
    for (QObject* const child : widget->children())
        if (child->isWidgetType())
            walk(static_cast<QWidget*>(child), into);
}

QStringList answer(QStringList const& request)
{
    QList<QWidget*> widgets;
    for (QWidget* const top : QApplication::topLevelWidgets())
        walk(top, widgets);
    QStringList lines;
    QString const command = request.value(0);
    if (command == QLatin1String("find") && request.size() == 4) {
        for (QWidget* const widget : widgets) {
            if (!shown(widget) || (request[1] != QLatin1String("*") && widget->objectName() != request[1]) ||
                !hasClass(widget, request[2]) || !under(widget, request[3]))
                continue;
            QVariant const checked = widget->property("checked");
            auto const* const edit = qobject_cast<QLineEdit const*>(widget);
            QString const text = edit && edit->echoMode() != QLineEdit::Normal
                                     ? QString()
                                     : widget->property("text").toString().replace(QLatin1Char('\n'), QLatin1Char(' '));
            lines << QStringList{typeName(widget),
                                 widget->objectName(),
                                 place(widget),
                                 QString::number(int(widget->isEnabled())),
                                 QString::number(checked.isValid() ? int(checked.toBool()) : -1),
                                 QString::number(widget->window()->winId()),
                                 QString(text).replace(QLatin1Char('\t'), QLatin1Char(' ')),
                                 unclipped(widget)}
                         .join(QLatin1Char('\t'));
        }
    } else if (command == QLatin1String("rows")) {
        for (QWidget* const widget : widgets) {
            auto* const view = qobject_cast<QAbstractItemView*>(widget);
            if (!view || !shown(view) || !view->model())
                continue;
            for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row) {
                QModelIndex const index = view->model()->index(row, 0, view->rootIndex());
                QRect const rect = view->visualRect(index);
                QPoint const at = view->viewport()->mapToGlobal(rect.topLeft());
                lines << index.data().toString() + QLatin1Char('\t') +
                             QStringLiteral("%1 %2 %3 %4").arg(at.x()).arg(at.y()).arg(rect.width()).arg(rect.height());
            }
        }
    } else if (command == QLatin1String("gl")) {
        for (QWidget* const widget : widgets) {
            auto* const gl = qobject_cast<QOpenGLWidget*>(widget);
            if (!gl || !shown(gl))
                continue;
            QString renderer;
            if (gl->isValid()) {
                gl->makeCurrent();
                if (QOpenGLContext* const context = QOpenGLContext::currentContext())
                    renderer = QString::fromLatin1(
                        reinterpret_cast<char const*>(context->functions()->glGetString(GL_RENDERER)));
                gl->doneCurrent();
            }
            lines << QStringList{typeName(gl), QString::number(int(gl->isValid())), renderer}.join(QLatin1Char('\t'));
        }
    } else {
        lines << QStringLiteral("error\tunknown request");
    }
    return lines;
}

class Probe : public QObject
{
public:
    explicit Probe(QString const& socketPath)
    {
        QFile::remove(socketPath);
        connect(&server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* const socket = server.nextPendingConnection()) {
                connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                    while (socket->canReadLine()) {
                        QString const line = QString::fromUtf8(socket->readLine()).trimmed();
                        QStringList const lines = answer(line.split(QLatin1Char('\t')));
                        QByteArray reply;
                        for (QString const& one : lines)
                            reply += one.toUtf8() + '\n';
                        socket->write(reply + '\n');
                        socket->flush();
                    }
                });
            }
        });
        server.listen(socketPath);
    }

private:
    QLocalServer server;
};

class ProbePlugin : public QGenericPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "widget_probe.json")

public:
    // QT_QPA_GENERIC_PLUGINS=vzwidgetprobe:<socket path>: Qt hands over what follows the key's colon.
    QObject* create(QString const& key, QString const& socketPath) override
    {
        if (key.compare(QLatin1String("vzwidgetprobe"), Qt::CaseInsensitive) != 0 || socketPath.isEmpty())
            return nullptr;
        return new Probe(socketPath);
    }
};

} // namespace

#include "widget_probe.moc"
