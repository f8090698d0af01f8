#include "tests/support/test_main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The build's hidden features are read once, from the shared data folder: this start points that folder at a file
// of its own holding the entries the test entry names in VZ_TEST_HIDDEN_FEATURES (comma separated), before anything
// asks.
VZ_TEST_MAIN(lite_hidden_buttons)
{
    QTemporaryDir shared;
    if (!shared.isValid())
        return 2;
    QFile file(shared.filePath(QStringLiteral("hidden-features.cfg")));
    QByteArray const entries = qgetenv("VZ_TEST_HIDDEN_FEATURES").replace(',', '\n') + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(entries) != entries.size())
        return 2;
    file.close();
    qputenv("VEZMORA_SHARED_HOME", (shared.path() + QLatin1Char('/')).toUtf8());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
