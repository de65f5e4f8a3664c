/*
 * Gives each test function a new folder, named after the application and the function, under a
 * base folder, and removes it afterwards only if the test passed.
 */
#include "TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString baseFolder()
{
    const QString configured = qEnvironmentVariable("PELVORA_TEST_TMP");
    const QString base =
        configured.isEmpty() ? QDir::tempPath() + QStringLiteral("/pelvora-tests") : configured;
    QDir().mkpath(base);
    return base;
}

} // namespace

TestFolder::TestFolder()
{
    QTemporaryDir directory(baseFolder() + QLatin1Char('/') + QCoreApplication::applicationName() +
                            QLatin1Char('-') + QString::fromLatin1(QTest::currentTestFunction()) +
                            QStringLiteral("-XXXXXX"));
    // Auto-removal is off so the folder outlives this QTemporaryDir; only the destructor decides
    // whether it goes.
    directory.setAutoRemove(false);
    m_path = directory.path();
}

TestFolder::~TestFolder()
{
    if (QTest::currentTestFailed())
        qInfo("Kept for inspection: %s", qPrintable(m_path));
    else
        QDir(m_path).removeRecursively();
}

QString TestFolder::file(const QString &name) const
{
    return m_path + QLatin1Char('/') + name;
}
