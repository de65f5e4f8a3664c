#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT
};

QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
