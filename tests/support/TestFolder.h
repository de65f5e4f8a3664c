#pragma once

#include <QString>

// A fresh folder for one test function, under $PELVORA_TEST_TMP or the system's temporary
// folder. It is removed when the test passes and kept, with a line naming it, when it fails,
// so that its databases can be inspected.
class TestFolder
{
public:
    TestFolder();
    ~TestFolder();
    TestFolder(const TestFolder &) = delete;
    TestFolder &operator=(const TestFolder &) = delete;

    const QString &path() const { return m_path; }
    QString file(const QString &name) const;

private:
    QString m_path;
};
