/*
 * Drives the card definitions window against registry and company databases that init builds fresh
 * for each test. Init adds a user who may add and delete and one who may not, then seeds three
 * cards with spendings and a payment. Each test opens the window through openCards and moves the
 * dataset cursor with focusCard. It then presses the window's buttons while MessageRecorder
 * captures and answers the message boxes. Results are read back with count on the same connection,
 * and a rollbackRetaining before a count separates what a button committed from what was only
 * pending.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "main/TFRMANAFORM.h"
#include "reference/TFrm_Kredi_Kartlari.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedTree.h"
#include "ui/DataTree.h"
#include "ui/Messages.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <memory>

using Band = GridColumn::Band;

// The card definitions window on a real company database: adding main and supplementary cards
// at any depth, deleting with and without supplementary cards, "&Tamam" with the main window's
// list and "İ&ptal" with everything back, rights, and input refused at the field.
class TestCardDefinitions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void cardsAtEveryDepthReachTheMainWindowOnTamam();
    void deleteWaitsForSupplementaryCards_data();
    void deleteWaitsForSupplementaryCards();
    void rightsRefuseAddAndDeleteButCellEditsAreSaved();
    void emptyTreeAndMissingDescriptionAreRefused();
    void badKeysAreRefusedAtTheField_data();
    void badKeysAreRefusedAtTheField();

private:
    // This is the dataset the window edits: after an add its ID is the new card's, and focusCard
    // checks that the window's tree follows its cursor.
    Dataset &cards() { return m_dm->Tbl_Kredi_Karti_Kayit; }
    void execute(const QString &sql);
    qint64 count(const QString &sql);
    void openCards();
    void focusCard(qint64 id);
    // Types into the tree's open editor and leaves it with Enter.
    void typeInto(const QString &text);
    void tickActive();
    int column(const QString &field) const;

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    // Points into m_program, so cleanup clears it before resetting m_program.
    TFrm_DataModule *m_dm = nullptr;
    // The QPointers clear when a window deletes itself after Tamam or İptal, which the tests poll
    // for; in cleanup, deleting one that is already null does nothing.
    QPointer<TFrm_Kredi_Kartlari> m_window;
    QPointer<TFRMANAFORM> m_main;
};

void TestCardDefinitions::init()
{
    m_folder = std::make_unique<TestFolder>();
    QDir(m_folder->path()).mkpath(QStringLiteral("Ayarlar"));
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    m_program->context.setToday(QDate(2023, 3, 20));
    TFrm_DataModule_Firma &registry = m_program->registry;
    registry.IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    registry.IBDatabase.open();
    // ADMIN may add and delete. OKUR, used by the rights test, may do neither but has DEGISTIR
    // set.
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL) VALUES "
        "(1, 'ADMIN', 'x', 'True', 'True')");
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL, DEGISTIR) VALUES "
        "(2, 'OKUR', 'x', 'False', 'False', 'True')");
    registry.IBDatabase.commitRetaining();
    QVERIFY(m_program->logIn("ADMIN"));
    m_dm = &m_program->company;
    m_dm->Database.setParameters(TestDatabases::createCompany(m_folder->file("C1.FDB")));
    m_dm->Database.open();
    // Card 2 hangs under card 1; card 3 is passive. Card 1 has a spending and a payment, card 2
    // a spending.
    execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_NO, HESAP_KESIM_TARIHI, "
            "SON_ODEME_TARIHI, KART_LIMITI, AKTIF) VALUES "
            "(1, NULL, 'ANA KART', '1111-XXXX-XXXX-2222', 5, 15, 10000, 1)");
    execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, AKTIF) VALUES "
            "(2, 1, 'EK KART', 1)");
    execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, AKTIF) VALUES "
            "(3, NULL, 'PASİF KART', 0)");
    // The generator stands at the highest seeded ID, so cards added in a test get IDs 4, 5 and 6
    // in that order, as the first test checks.
    execute("SET GENERATOR GEN_KREDI_KARTI_ID TO 3");
    execute(
        "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
        "HAREKET_TIPI, HARCAMA) VALUES (1, 1, 1, '01.03.2023', '01.03.2023', 'ALIŞVERİŞ', 100)");
    execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
            "HAREKET_TIPI, HARCAMA) VALUES (2, 2, 1, '02.03.2023', '02.03.2023', 'ALIŞVERİŞ', 50)");
    execute("INSERT INTO KREDI_KART_ODEME (ID, KART_ID, ASIL_KART_ID, TARIH, HAREKET_TIPI, ODEME) "
            "VALUES (1, 1, 1, '05.03.2023', 'NAKİT ÖDEME', 80)");
    // Committed so that a later rollbackRetaining undoes only what the window did, never the seed
    // rows.
    m_dm->Database.commitRetaining();
}

void TestCardDefinitions::cleanup()
{
    // The tooltip is global, so one raised by a refused key would otherwise still be showing in
    // the next test.
    QToolTip::hideText();
    // Windows go before the program whose context and data module they were built on. The program,
    // which holds the connections, goes before the folder with the database files.
    delete m_window;
    delete m_main;
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestCardDefinitions::execute(const QString &sql)
{
    m_dm->Database.connection().execute(sql);
}

// Rows the company database holds for this connection, committed or not.
qint64 TestCardDefinitions::count(const QString &sql)
{
    return m_dm->Database.connection().selectValue(sql).toLongLong();
}

void TestCardDefinitions::openCards()
{
    // m_main is null unless the test built the main window first, so the window is otherwise
    // parentless.
    m_window = new TFrm_Kredi_Kartlari(m_program->context, m_main);
    m_window->show();
    // The window must be active, not just exposed, because typeInto relies on QApplication's focus
    // widget inside it.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void TestCardDefinitions::focusCard(qint64 id)
{
    // locate moves the dataset's cursor. The compare proves the tree's current row moved with it,
    // so the button clicks that follow see the same card in both.
    QVERIFY(cards().locate("ID", id));
    QCOMPARE(m_window->Tree_Kart->datasetRow(m_window->Tree_Kart->currentIndex()),
             cards().currentRow());
}

void TestCardDefinitions::typeInto(const QString &text)
{
    // The cell editor may not have focus yet, so this polls until a QLineEdit holds it.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->insert(text); // QTest's key clicks take ASCII only
    QTest::keyClick(editor, Qt::Key_Return);
}

// Ticks "Aktif/Pasif" of the focused card, as a click on its box does.
void TestCardDefinitions::tickActive()
{
    BandedTree *tree = m_window->Tree_Kart;
    const QModelIndex active = tree->indexOfRow(cards().currentRow(), column("AKTIF"));
    // 1 marks the card active. Only active cards reach the main window's list, so the first test
    // ticks the two cards it expects to see there.
    QVERIFY(tree->treeModel()->setData(active, 1));
}

int TestCardDefinitions::column(const QString &field) const
{
    return m_window->Tree_Kart->columnOf(field);
}

void TestCardDefinitions::cardsAtEveryDepthReachTheMainWindowOnTamam()
{
    m_main = new TFRMANAFORM(m_program->context);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_main));
    // The commands are open to every user; the window's buttons test the rights.
    for (QAction *command :
         {m_main->Btn_Kredi_Kartlari, m_main->Mn_Kredi_Kartlari, m_main->Btn_Kart_Arama,
          m_main->Mn_Nevi_Tanimlari, m_main->Mn_Personel_Tanimlari, m_main->Mn_Banka_Tanimlari})
        QVERIFY2(command->isEnabled(), qPrintable(command->text()));
    MessageRecorder messages;
    openCards();
    BandedTree *tree = m_window->Tree_Kart;
    // Every card, passive ones too; two-line captions keep the bands' rows on one line.
    QCOMPARE(tree->treeModel()->nodesInOrder().size(), 3);
    // Equal viewport tops mean the left and right bands' headers have the same height, so each
    // card's cells line up across the bands.
    QCOMPARE(tree->view(Band::Left)->viewport()->mapTo(tree, QPoint()).y(),
             tree->view(Band::Right)->viewport()->mapTo(tree, QPoint()).y());

    // A main card, the cursor in its description.
    m_window->Btn_Asil_Kart_Ekle->click();
    const qint64 main = cards().value("ID").toLongLong();
    // 4, because init set the generator to 3.
    QCOMPARE(main, 4);
    QVERIFY(cards().value("EK_KART_ID").isNull());
    QCOMPARE(tree->currentIndex().column(), column("KART_ACIKLAMA"));
    typeInto("YENİ KART");
    tickActive();
    // A supplementary card under it, and one a level deeper under that.
    m_window->Btn_Ek_Kart_Ekle->click();
    const qint64 supplementary = cards().value("ID").toLongLong();
    // Ek Kart Ekle hangs the new card under the current one, here the main card just added.
    QCOMPARE(cards().value("EK_KART_ID").toLongLong(), main);
    QCOMPARE(tree->currentIndex().column(), column("KART_ACIKLAMA"));
    typeInto("YENİ EK");
    tickActive();
    m_window->Btn_Ek_Kart_Ekle->click();
    // The parent is the supplementary card, not the main card, so the chain is three levels deep.
    QCOMPARE(cards().value("EK_KART_ID").toLongLong(), supplementary);
    typeInto("TORUN KART"); // left passive
    // The row's index shows the description, so walking its parents reads the three descriptions
    // upward; an invalid parent marks the top level.
    const QModelIndex deeper = tree->indexOfRow(cards().currentRow());
    QCOMPARE(deeper.data().toString(), QString("TORUN KART"));
    QCOMPARE(deeper.parent().data().toString(), QString("YENİ EK"));
    QCOMPARE(deeper.parent().parent().data().toString(), QString("YENİ KART"));
    QVERIFY(!deeper.parent().parent().parent().isValid());

    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    // The window may go away only after the click returns, so this polls until the QPointer
    // clears.
    QTRY_VERIFY(m_window.isNull());
    // Committed: a rollback keeps them.
    m_dm->Database.rollbackRetaining();
    // 6 = the 3 seeded cards + IDs 4, 5 and 6; ID 6 under 5 shows that the deepest link was
    // stored.
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KARTI"), 6);
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KARTI WHERE ID = 6 AND EK_KART_ID = 5"), 1);
    // The main window reads its list again: the active new cards in their tree, the passive
    // one not.
    QStringList shown;
    for (const QModelIndex &node : m_main->Tree_Kart->treeModel()->nodesInOrder())
        shown << QString(node.parent().isValid() ? "  " : "") + node.data().toString();
    // PASİF KART and TORUN KART are both passive and so missing.
    QCOMPARE(shown, QStringList({"ANA KART", "  EK KART", "YENİ KART", "  YENİ EK"}));
    QVERIFY(cards().isOpen()); // the window's list stays open
}

void TestCardDefinitions::deleteWaitsForSupplementaryCards_data()
{
    QTest::addColumn<bool>("keep");
    QTest::newRow("İ&ptal brings the cards back with their rows") << false;
    QTest::newRow("&Tamam deletes them for good") << true;
}

void TestCardDefinitions::deleteWaitsForSupplementaryCards()
{
    QFETCH(bool, keep);
    MessageRecorder messages;
    // The answers go to the three confirmations in order: Hayır to the first delete of card 2,
    // then Evet to the second, then Evet to card 1.
    messages.answer({false, true, true});
    openCards();
    const QString question =
        "Bu kaydı silmek istiyor musunuz?\nTüm harcamalar ve ödemeler silinecek";

    focusCard(1);
    m_window->Btn_Kart_Sil->click();
    // Card 2 still hangs under card 1, so the delete is refused with an Information box and no
    // question.
    QCOMPARE(messages.texts(), QStringList{"Önce ek kartları siliniz !"});
    QCOMPARE(messages.last().kind, Messages::Kind::Information);
    QCOMPARE(messages.last().caption, QString("Uyarı"));
    // count sees the connection's uncommitted state, so 3 means nothing was deleted, not even
    // pending.
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KARTI"), 3);

    // The supplementary card: Hayır keeps it, Evet deletes it with its spending.
    messages.clear();
    focusCard(2);
    m_window->Btn_Kart_Sil->click();
    m_window->Btn_Kart_Sil->click();
    // The same question twice shows that Hayır left card 2 in place to be asked about again.
    QCOMPARE(messages.texts(), QStringList({question, question}));
    QCOMPARE(messages.last().kind, Messages::Kind::Confirm);
    QCOMPARE(messages.last().caption, QString("Dikkat"));
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KARTI WHERE ID = 2"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE KART_ID = 2"), 0);

    // Now the main card goes, with its spending, payment and movements.
    messages.clear();
    focusCard(1);
    m_window->Btn_Kart_Sil->click();
    // With card 2 gone, card 1 gets the plain question, and its dependent rows go with it.
    QCOMPARE(messages.texts(), QStringList{question});
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KARTI"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KART_HARCAMA"), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KART_ODEME"), 0);
    // Init inserts no movement rows, yet after İptal three are back, so the database itself holds
    // movement rows that this delete removes.
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KART_HAREKET"), 0);

    (keep ? m_window->Btn_Tamam : m_window->Btn_Iptal)->click();
    QTRY_VERIFY(m_window.isNull());
    // The rollback drops whatever is still pending. With Tamam only card 3 is left; with İptal, 3
    // cards, 2 spendings, 1 payment and 3 movements are back.
    m_dm->Database.rollbackRetaining();
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KARTI"), keep ? 1 : 3);
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KART_HARCAMA"), keep ? 0 : 2);
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KART_ODEME"), keep ? 0 : 1);
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KART_HAREKET"), keep ? 0 : 3);
    QCOMPARE(cards().recordCount(), keep ? 1 : 3);
}

void TestCardDefinitions::rightsRefuseAddAndDeleteButCellEditsAreSaved()
{
    QVERIFY(m_program->logIn("OKUR"));
    MessageRecorder messages;
    openCards();
    focusCard(2);
    // A card is focused so that Kart Sil has something to act on; with no card it says nothing, as
    // the empty-tree test shows.
    for (QPushButton *button :
         {m_window->Btn_Asil_Kart_Ekle, m_window->Btn_Ek_Kart_Ekle, m_window->Btn_Kart_Sil})
        button->click();
    QCOMPARE(messages.texts(), QStringList({"Yetkiniz Yok !", "Yetkiniz Yok !", "Yetkiniz Yok !"}));
    for (const Messages::Message &message : messages.shown())
        QCOMPARE(message.kind, Messages::Kind::Warning);
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KARTI"), 3);

    // Changing the cells of existing cards needs no right.
    messages.clear();
    focusCard(3);
    // editCell opens the description editor directly, not through the add buttons that were just
    // refused.
    m_window->Tree_Kart->editCell(cards().currentRow(), column("KART_ACIKLAMA"));
    typeInto("ESKİ KART");
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    // Still reading ESKİ KART after a rollback shows that Tamam committed the edit.
    m_dm->Database.rollbackRetaining();
    QCOMPARE(m_dm->Database.connection()
                 .selectValue("SELECT KART_ACIKLAMA FROM KREDI_KARTI WHERE ID = 3")
                 .toString(),
             QString("ESKİ KART"));
}

void TestCardDefinitions::emptyTreeAndMissingDescriptionAreRefused()
{
    execute("DELETE FROM KREDI_KARTI");
    m_dm->Database.commitRetaining();
    MessageRecorder messages;
    openCards();
    // Nothing to hang a supplementary card under; nothing to delete, and nothing said.
    m_window->Btn_Ek_Kart_Ekle->click();
    QCOMPARE(messages.texts(), QStringList{"Ek kart eklemek için önce asıl kart ekleyiniz !"});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    messages.clear();
    m_window->Btn_Kart_Sil->click();
    QVERIFY(messages.isEmpty());
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KARTI"), 0);

    // A card without a description is not saved; the cursor goes to the description.
    m_window->Btn_Asil_Kart_Ekle->click();
    // Waits for the description editor that the add opened before moving to another cell, so the
    // description is left empty.
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    m_window->Tree_Kart->editCell(cards().currentRow(), column("KART_TURU"));
    typeInto("VISA");
    m_window->Btn_Tamam->click();
    QCOMPARE(messages.texts(), QStringList{"Kredi Kartı Açıklama boş bırakılamaz !"});
    QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    QVERIFY(!m_window.isNull() && m_window->isVisible());
    // The refusal moved the cursor back from KART_TURU to the description.
    QCOMPARE(m_window->Tree_Kart->currentIndex().column(), column("KART_ACIKLAMA"));
    m_dm->Database.rollbackRetaining(); // nothing was committed
    QCOMPARE(count("SELECT COUNT(*) FROM KREDI_KARTI"), 0);
}

void TestCardDefinitions::badKeysAreRefusedAtTheField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QVariant>("stored");
    // Accepted keys replace the field's old text and refused ones are dropped: 1 and 2 fill the
    // mask's first places while a and b don't, so the number stays incomplete.
    QTest::newRow("letters in the card number")
        << "KART_NO"
        << "12ab"
        << "12__-XXXX-XXXX-____"
        << "yalnızca rakam"
        << QVariant("1111-XXXX-XXXX-2222"); // incomplete: the stored number stays
    QTest::newRow("limit typed as text") << "KART_LIMITI"
                                         << "abc"
                                         << "10.000,00"
                                         << "Kart limitine" << QVariant(10000.0);
    // Only the minus is refused, so 5 replaces the limit, while abc above leaves 10.000,00 as it
    // was.
    QTest::newRow("negative limit") << "KART_LIMITI"
                                    << "-5"
                                    << "5"
                                    << "Kart limitine" << QVariant(5.0);
    // 0 is refused, so the spinner keeps 5, the stored day.
    QTest::newRow("day 0") << "HESAP_KESIM_TARIHI"
                           << "0"
                           << "5"
                           << "Gün 1 veya" << QVariant(5);
}

void TestCardDefinitions::badKeysAreRefusedAtTheField()
{
    QFETCH(QString, field);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, message);
    QFETCH(QVariant, stored);
    MessageRecorder messages;
    openCards();
    focusCard(1);
    // Cleared so that the tooltip check can pass only on a tooltip these keys raise.
    QToolTip::hideText();
    BandedTree *tree = m_window->Tree_Kart;
    tree->editCell(cards().currentRow(), column(field));
    const QModelIndex cell = tree->currentIndex();
    // The editor is an index widget of whichever band view holds the column, and it may appear
    // only after editCell returns.
    QTRY_VERIFY(tree->viewOf(cell.column())->indexWidget(cell));
    QWidget *editor = tree->viewOf(cell.column())->indexWidget(cell);
    auto *line = qobject_cast<QLineEdit *>(editor);
    if (!line) {
        // The day spinner: all its text selected, as a click into it leaves it.
        line = editor->findChild<QLineEdit *>();
        line->selectAll();
    }
    // keyClicks is enough here because every key in the table is ASCII.
    QTest::keyClicks(line, keys);
    QCOMPARE(line->displayText().trimmed(), shown);
    QTRY_VERIFY2(QToolTip::text().contains(message), qPrintable(QToolTip::text()));
    // An incomplete number cannot be stored: the save is refused with why, the editor stays.
    const bool incomplete = field == "KART_NO";
    // true asks the editor to save. Only the incomplete card number makes it return false.
    QCOMPARE(tree->closeOpenEditor(true), !incomplete);
    // Comparing as strings lets 10000.0 match the stored limit and 5 the stored day, whatever
    // number type the field holds.
    QCOMPARE(cards().value(field).toString(), stored.toString());
    if (incomplete)
        QVERIFY2(messages.texts().value(0).contains("eksik yazılmış"),
                 qPrintable(messages.texts().join("|")));
    else
        QVERIFY(messages.isEmpty());
}

QTEST_MAIN(TestCardDefinitions)
#include "tst_carddefinitions.moc"
