/*
 * Opens the card search window over a live main window on a company database that init seeds with
 * four cards, one of them passive, and with the main window standing on card 3. Each test types
 * into a column's filter or picks a row. It then reads the rows the grid lists through shown and
 * the footer count. Through selectedCard it reads the main window's description field, which shows
 * the card the main window now stands on. Cleanup deletes both windows before the program and
 * folder they were built on.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "main/TFRMANAFORM.h"
#include "reference/TFrm_Kart_Arama.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/DataTree.h"
#include "ui/Messages.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

// The card search over the main window on a real company database: typing into the filter row
// narrows the active cards as a Turkish reader expects and makes the card found the main
// window's selected card, while the main window's tree keeps every card.
class TestCardSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void typingFindsTheCardAndSelectsIt_data();
    void typingFindsTheCardAndSelectsIt();
    void closingWithoutAChoiceKeepsTheSelection_data();
    void closingWithoutAChoiceKeepsTheSelection();

private:
    void openSearch();
    QString selectedCard() const;
    QStringList shown() const;

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    TFrm_DataModule *m_dm = nullptr;
    QPointer<TFRMANAFORM> m_main;
    // Clears when the search window deletes itself on Kapat or Escape, which the tests poll for.
    QPointer<TFrm_Kart_Arama> m_window;
};

void TestCardSearch::init()
{
    m_folder = std::make_unique<TestFolder>();
    QDir(m_folder->path()).mkpath(QStringLiteral("Ayarlar"));
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    m_program->context.setToday(QDate(2023, 3, 20));
    TFrm_DataModule_Firma &registry = m_program->registry;
    registry.IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    registry.IBDatabase.open();
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE) VALUES (1, 'OKUR', 'x')");
    registry.IBDatabase.commitRetaining();
    QVERIFY(m_program->logIn("OKUR"));
    m_dm = &m_program->company;
    m_dm->Database.setParameters(TestDatabases::createCompany(m_folder->file("C1.FDB")));
    m_dm->Database.open();
    // Card 4 is passive.
    const QList<QVariantList> cards{
        {1, "MAAŞ KARTI", "BONUS", "AYŞE ÇELİK", "İŞBANK", 1},
        {2, "ŞİRKET KARTI", "VISA", "OĞUZ GÜNEŞ", "GARANTİ", 1},
        {3, "IŞIK KARTI", "TROY", "İSMAİL IŞIK", "AKBANK", 1},
        {4, "ESKİ İŞBANK", "BONUS", "AYŞE ÇELİK", "İŞBANK", 0},
    };
    // :TUR fills both KART_TURU and KART_ADI, so each card's type and name are the same.
    for (const QVariantList &card : cards)
        m_dm->Database.connection().execute(
            "INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_TURU, KART_SAHIBI, BANKA_ADI, "
            "KART_ADI, HESAP_KESIM_TARIHI, SON_ODEME_TARIHI, AKTIF) VALUES "
            "(:ID, :ACIKLAMA, :TUR, :SAHIP, :BANKA, :TUR, 5, 15, :AKTIF)",
            {{"ID", card[0]},
             {"ACIKLAMA", card[1]},
             {"TUR", card[2]},
             {"SAHIP", card[3]},
             {"BANKA", card[4]},
             {"AKTIF", card[5]}});
    m_dm->Database.commitRetaining();
    m_main = new TFRMANAFORM(m_program->context);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // The main window stands on card 3.
    QVERIFY(m_dm->Tbl_Kredi_Karti.locate("ID", 3));
}

void TestCardSearch::cleanup()
{
    delete m_window;
    delete m_main;
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestCardSearch::openSearch()
{
    m_window = new TFrm_Kart_Arama(m_program->context, m_main);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

// The selected card as the main window's detail panel shows it.
QString TestCardSearch::selectedCard() const
{
    return m_main->Edt_Kart_Aciklama->text();
}

// Reads the description of each row the grid shows after filtering, in the grid's order.
QStringList TestCardSearch::shown() const
{
    QStringList cards;
    BandedGrid *grid = m_window->Grid_Kart_Arama;
    for (int row = 0; row < grid->rowCount(); ++row)
        cards << grid->cellText(row, grid->columnOf("KART_ACIKLAMA"));
    return cards;
}

void TestCardSearch::typingFindsTheCardAndSelectsIt_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // Only active cards are listed, so card 4, also at İŞBANK, stays out. The filter folds case
    // the Turkish way and lets plain letters match Ş, Ğ and Ü: isbank matches İŞBANK, and oguz
    // gunes matches OĞUZ GÜNEŞ.
    QTest::newRow("isbank typed in small letters finds İŞBANK, not the passive card")
        << "Banka"
        << "isbank" << QStringList{"MAAŞ KARTI"};
    QTest::newRow("sirket finds ŞİRKET") << "Kart Açıklama"
                                         << "sirket" << QStringList{"ŞİRKET KARTI"};
    QTest::newRow("small ışık finds IŞIK") << "Kart Açıklama"
                                           << "ışık" << QStringList{"IŞIK KARTI"};
    QTest::newRow("oguz gunes finds OĞUZ GÜNEŞ") << "Kart Sahibi"
                                                 << "oguz gunes" << QStringList{"ŞİRKET KARTI"};
    // on is found inside BONUS, not in VISA or TROY; the other BONUS card, card 4, is passive.
    QTest::newRow("part of a type") << "Kart Türü"
                                    << "on" << QStringList{"MAAŞ KARTI"};
    // Dotted and dotless i stay apart: ışık matches IŞIK, but işik doesn't.
    QTest::newRow("dotted i does not find dotless I") << "Kart Açıklama"
                                                      << "işik" << QStringList{};
}

void TestCardSearch::typingFindsTheCardAndSelectsIt()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    MessageRecorder messages;
    openSearch();
    BandedGrid *grid = m_window->Grid_Kart_Arama;
    QCOMPARE(shown(), QStringList({"MAAŞ KARTI", "ŞİRKET KARTI", "IŞIK KARTI"}));
    QCOMPARE(selectedCard(), QString("IŞIK KARTI")); // opening moves nothing
    // The footer counts the 3 active cards.
    QCOMPARE(grid->footerText(0), QString("Kayıt : 3"));

    // The filter applies at once: the rows, the footer and the main window's selection are read
    // with no wait.
    grid->setFilterText(grid->columnOf(column), typed);
    QCOMPARE(shown(), found);
    QCOMPARE(grid->footerText(0), QString("Kayıt : %1").arg(found.size()));
    // The card found is the main window's selected card; with none found the selection stays.
    QCOMPARE(selectedCard(), found.isEmpty() ? QString("IŞIK KARTI") : found.first());
    // The main window's tree keeps every active card.
    QCOMPARE(m_main->Tree_Kart->treeModel()->nodesInOrder().size(), 3);
    m_window->Btn_Kapat->click();
    QTRY_VERIFY(m_window.isNull());
    // Closing keeps the selection made while typing.
    QCOMPARE(selectedCard(), found.isEmpty() ? QString("IŞIK KARTI") : found.first());
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
}

void TestCardSearch::closingWithoutAChoiceKeepsTheSelection_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Kapat") << false;
    QTest::newRow("Escape") << true;
}

void TestCardSearch::closingWithoutAChoiceKeepsTheSelection()
{
    QFETCH(bool, escape);
    openSearch();
    if (escape)
        QTest::keyClick(m_window->Grid_Kart_Arama, Qt::Key_Escape);
    else
        m_window->Btn_Kapat->click();
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(selectedCard(), QString("IŞIK KARTI"));

    // A row chosen in the grid is selected at once.
    openSearch();
    // Row 1 is the second card listed, ŞİRKET KARTI with ID 2. The main window moves to it while
    // the search stays open.
    m_window->Grid_Kart_Arama->setCurrentViewRow(1);
    QCOMPARE(selectedCard(), QString("ŞİRKET KARTI"));
    QCOMPARE(m_dm->Tbl_Kredi_Karti.value("ID").toInt(), 2);
}

QTEST_MAIN(TestCardSearch)
#include "tst_cardsearch.moc"
