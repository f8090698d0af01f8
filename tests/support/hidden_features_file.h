#pragma once

// The build's hidden features are read once, when the feature manager is first made, from "hidden-features.cfg" in
// the shared data folder. A test program's start makes one of these before anything asks: it points that folder
// at a temporary one of its own holding the given entries, one per line, and removes it when the start ends.
//
//     VZ_TEST_MAIN(my_hidden_features)
//     {
//         test_support::HiddenFeaturesFile const hidden(test_support::hiddenFeaturesOfTheEntry());
//         if (!hidden.isValid())
//             return 2;
//         ...
//     }

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

namespace test_support {

class HiddenFeaturesFile
{
public:
    // entries: one per line, without the last line end.
    explicit HiddenFeaturesFile(QByteArray const& entries)
    {
        if (!m_folder.isValid())
            return;
        QFile file(m_folder.filePath(QStringLiteral("hidden-features.cfg")));
        QByteArray const content = entries + '\n';
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return;
        file.close();
        qputenv("VEZMORA_SHARED_HOME", (m_folder.path() + QLatin1Char('/')).toUtf8());
        m_valid = true;
    }

    HiddenFeaturesFile(HiddenFeaturesFile const&) = delete;
    HiddenFeaturesFile& operator=(HiddenFeaturesFile const&) = delete;

    bool isValid() const { return m_valid; }

private:
    QTemporaryDir m_folder;
    bool m_valid = false;
};

// The entries a test entry names in VZ_TEST_HIDDEN_FEATURES, separated by commas, one per line.
inline QByteArray hiddenFeaturesOfTheEntry()
{
    return qgetenv("VZ_TEST_HIDDEN_FEATURES").replace(',', '\n');
}

} // namespace test_support
