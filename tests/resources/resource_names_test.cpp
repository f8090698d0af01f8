#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace {

// The resource paths a resource list (.qrc) compiles in: each file under its prefix, by its alias when it has one.
QStringList listedPaths(QString const& qrc)
{
    QFile file(qrc);
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << qrc.toStdString();
        return {};
    }
    QStringList paths;
    QString prefix;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("qresource")) {
            prefix = xml.attributes().value(QStringLiteral("prefix")).toString();
        } else if (xml.name() == QLatin1String("file")) {
            QString const alias = xml.attributes().value(QStringLiteral("alias")).toString();
            QString const name = xml.readElementText();
            paths << QDir::cleanPath(QLatin1Char('/') + prefix + QLatin1Char('/') + (alias.isEmpty() ? name : alias));
        }
    }
    EXPECT_FALSE(xml.hasError()) << qrc.toStdString() << ": " << xml.errorString().toStdString();
    return paths;
}

// The resource lists under the folder, passing over the tests' lists and Git's data, and in the source tree over
// build trees (the build's own lists are read from it apart).
void collectLists(QString const& folder, QStringList& lists, bool source)
{
    QDir const dir(folder);
    if (source && dir.exists(QStringLiteral("CMakeCache.txt")))
        return;
    for (QFileInfo const& entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink()) {
            if (entry.fileName() != QLatin1String(".git") && entry.fileName() != QLatin1String("tests"))
                collectLists(entry.filePath(), lists, source);
        } else if (entry.suffix() == QLatin1String("qrc")) {
            lists << entry.filePath();
        }
    }
}

// Every path the program's resource lists compile in: those of the source tree and those the build writes.
QSet<QString> compiledPaths()
{
    QStringList lists;
    collectLists(qEnvironmentVariable("VZ_SOURCE_DIR"), lists, true);
    collectLists(qEnvironmentVariable("VZ_BUILD_DIR"), lists, false);
    QSet<QString> paths;
    for (QString const& list : lists)
        for (QString const& path : listedPaths(list))
            paths.insert(path);
    return paths;
}

// A resource path named in a source, where it is.
struct Named
{
    QString literal;
    QString place;
};

// The string literals of the interface's sources that name a resource path (":/x/y" or ":x/y"). A "%1" or a
// "<name>" in one stands for one path part the code fills in; one that ends in "/", "-" or "_" is the start of
// names the code completes.
std::vector<Named> namedPaths()
{
    static QRegularExpression const literal(QStringLiteral(R"re("(:/?[A-Za-z][^"\s]*/[^"\s]*)")re"));
    QString const root = qEnvironmentVariable("VZ_SOURCE_DIR");
    std::vector<Named> named;
    QStringList folders{root + QStringLiteral("/ui")};
    while (!folders.isEmpty()) {
        QDir const dir(folders.takeFirst());
        for (QFileInfo const& entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot)) {
            if (entry.isDir()) {
                folders << entry.filePath();
                continue;
            }
            if (entry.suffix() != QLatin1String("cpp") && entry.suffix() != QLatin1String("h"))
                continue;
            QFile file(entry.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            QString const text = QString::fromUtf8(file.readAll());
            for (auto match = literal.globalMatch(text); match.hasNext();) {
                QRegularExpressionMatch const found = match.next();
                int const line = int(text.leftRef(found.capturedStart()).count(QLatin1Char('\n'))) + 1;
                named.push_back({found.captured(1), QDir(root).relativeFilePath(entry.filePath()) + QLatin1Char(':') +
                                                        QString::number(line)});
            }
        }
    }
    return named;
}

// The paths the literal can name, as a pattern over whole resource paths.
QRegularExpression pathPattern(QString const& literal)
{
    static QRegularExpression const placeholder(QStringLiteral(R"(%\d+|<[^>/]*>)"));
    QString path = literal.mid(1);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    QString pattern;
    int from = 0;
    for (auto match = placeholder.globalMatch(path); match.hasNext();) {
        QRegularExpressionMatch const found = match.next();
        pattern += QRegularExpression::escape(path.mid(from, found.capturedStart() - from)) + QStringLiteral("[^/]+");
        from = found.capturedEnd();
    }
    pattern += QRegularExpression::escape(path.mid(from));
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('-')) || path.endsWith(QLatin1Char('_')))
        pattern += QStringLiteral(".+");
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

// Named for files this build does not carry, by code that asks whether each exists first.
char const* const kNamedAhead[] = {
    // The networks' marks: the sign-in page shows the button's text alone while its mark is absent.
    ":images/settings_dialog/account/facebook",
    ":images/settings_dialog/account/google",
    ":images/settings_dialog/account/twitter",
    // Display faces with no free copy on Debian: the application object names the missing ones once in the log.
    ":/fonts/Coda/Coda-",
    ":/fonts/Patua_One/PatuaOne-",
    ":/fonts/Poppins/Poppins-",
    ":/fonts/Sniglet/Sniglet-",
};

// A name of a resource that is not compiled in gives an empty button or picture and no error anywhere: every one
// the interface names is among the resource lists.
TEST(ResourceNames, EveryResourceTheInterfaceNamesIsCompiledIn)
{
    QSet<QString> const compiled = compiledPaths();
    std::vector<Named> const named = namedPaths();
    // The walks found the lists and the sources at all.
    ASSERT_GT(compiled.size(), 100);
    ASSERT_GT(named.size(), 50u);
    ASSERT_TRUE(compiled.contains(QStringLiteral("/fonts/Roboto/Roboto-Regular.ttf")))
        << "the build's own lists were not read";

    std::set<std::string> const ahead(std::begin(kNamedAhead), std::end(kNamedAhead));
    std::string missing;
    for (Named const& name : named) {
        QRegularExpression const pattern = pathPattern(name.literal);
        bool const found = std::any_of(compiled.begin(), compiled.end(),
                                       [&](QString const& path) { return pattern.match(path).hasMatch(); });
        bool const namedAhead = ahead.count(name.literal.toStdString()) > 0;
        if (!found && !namedAhead)
            missing += "\n  " + name.literal.toStdString() + " at " + name.place.toStdString();
        EXPECT_FALSE(found && namedAhead)
            << name.literal.toStdString() << " is compiled in now: take it off the list of names ahead of their files";
    }
    EXPECT_TRUE(missing.empty()) << "named but not compiled in:" << missing;
}

} // namespace
