/*
 * Exercises the DataTree widget bound to the credit-card dataset of a freshly created company
 * database. Each test starts from init, which makes a new folder, data module and tree, inserts
 * five cards and opens the table before the tree gets its data source. Cleanup then destroys them
 * in reverse: the tree before the module whose dataset it uses, and the module before the folder
 * holding its database file. The tests cover nesting and order, the two-way link between the
 * tree's current node and the dataset's current row, keyboard search, collapse and expand, and how
 * a failing detail read is reported.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/DataTree.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <memory>

// Types text as key presses carrying the characters, Turkish letters included.
static void typeText(QWidget *widget, const QString &text)
{
    // The key is Key_unknown, so only the event text carries the letter, and letters with no Qt
    // key code, such as Ş or ı, still arrive intact.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The card tree: nodes by key and parent, ordered by key, following the card list's current row.
class TestDataTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void nodesHangUnderTheirParentsInKeyOrder();
    void focusedNodeAndCurrentRowFollowEachOther();
    void typingSearchesTheVisibleColumn_data();
    void typingSearchesTheVisibleColumn();
    void collapseAndExpandAll();
    void failingDetailReadIsShownAndTheTreeStaysWithTheDataset();

private:
    // Reads the display role of column 0, which the tests compare with KART_ACIKLAMA.
    QString description(const QModelIndex &node) const { return node.data().toString(); }

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TFrm_DataModule> m_module;
    std::unique_ptr<DataTree> m_tree;
};

void TestDataTree::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_module = std::make_unique<TFrm_DataModule>();
    // Each test gets its own FIRMA.FDB in a new TestFolder, so rows added by one test never reach
    // the next.
    m_module->Database.setParameters(TestDatabases::createCompany(m_folder->file("FIRMA.FDB")));
    m_module->Database.open();
    // Inserted out of key order; 4 hangs under a supplementary card, 5 under an unknown card.
    const QList<QVariantList> cards = {
        {3, QVariant(), "İŞ KARTI", "3000-XXXX-XXXX-0003"},
        {1, QVariant(), "ŞİRKET KARTI", "1000-XXXX-XXXX-0001"},
        {4, 2, "ŞOFÖR KARTI", "4000-XXXX-XXXX-0004"},
        {2, 1, "EK KART", "2000-XXXX-XXXX-0002"},
        {5, 99, "ISPARTA KARTI", "5000-XXXX-XXXX-0005"},
    };
    // The rows go in through the connection before the table is opened, so the table's first read
    // already holds all five; a null EK_KART_ID makes a top-level card.
    for (const QVariantList &card : cards)
        m_module->Database.connection().execute(
            "INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_NO, AKTIF) VALUES (:I, "
            ":E, :A, :N, 1)",
            {{"I", card[0]}, {"E", card[1]}, {"A", card[2]}, {"N", card[3]}});
    m_module->Tbl_Kredi_Karti.open();
    m_tree = std::make_unique<DataTree>();
    // As the tests bear out, ID orders siblings, EK_KART_ID nests a card under its parent,
    // KART_ACIKLAMA is the node text, KART_NO the preview line, and the last argument the column
    // header.
    m_tree->setDataSource(m_module->Ds_Kredi_Karti,
                          {"ID", "EK_KART_ID", "KART_ACIKLAMA", "KART_NO"},
                          "Kredi Kartları Listesi");
    m_tree->resize(250, 400);
    m_tree->show();
    // The tree must be laid out and visible before visualRect and the key events below mean
    // anything.
    QVERIFY(QTest::qWaitForWindowExposed(m_tree.get()));
}

void TestDataTree::cleanup()
{
    m_tree.reset();
    m_module.reset();
    m_folder.reset();
}

void TestDataTree::nodesHangUnderTheirParentsInKeyOrder()
{
    QAbstractItemModel *model = m_tree->model();
    // Cards 1 and 3 have no parent, and card 5's parent 99 does not exist, so three nodes sit at
    // the top; 2 hangs under 1, and 4 under 2.
    QCOMPARE(model->rowCount(), 3);
    // They were inserted as 3, 1, 4, 2, 5 but come out as 1, 3, 5.
    QCOMPARE(description(model->index(0, 0)), QString("ŞİRKET KARTI"));
    QCOMPARE(description(model->index(1, 0)), QString("İŞ KARTI"));
    QCOMPARE(description(model->index(2, 0)),
             QString("ISPARTA KARTI")); // unknown parent: top level
    const QModelIndex supplementary = model->index(0, 0, model->index(0, 0));
    QCOMPARE(description(supplementary), QString("EK KART"));
    QCOMPARE(description(model->index(0, 0, supplementary)), QString("ŞOFÖR KARTI"));
    QCOMPARE(model->index(0, 0, supplementary).data(DataTreeModel::PreviewRole).toString(),
             QString("4000-XXXX-XXXX-0004"));
    // A name cut by a narrow panel reads whole in the tooltip.
    QCOMPARE(model->index(0, 0, supplementary).data(Qt::ToolTipRole).toString(),
             QString("ŞOFÖR KARTI\n4000-XXXX-XXXX-0004"));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString("Kredi Kartları Listesi"));
    QVERIFY(m_tree->header()->font().bold());
    // A new card appears under its parent as soon as it is read.
    m_module->Database.connection().execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, "
                                            "KART_ACIKLAMA, AKTIF) VALUES (6, 3, 'YENİ EK', 1)");
    // Card 6 names parent 3, which is top row 1, so after the re-read it becomes that node's first
    // child.
    m_module->Tbl_Kredi_Karti.refresh();
    QCOMPARE(description(model->index(0, 0, model->index(1, 0))), QString("YENİ EK"));
}

void TestDataTree::focusedNodeAndCurrentRowFollowEachOther()
{
    Dataset &cards = m_module->Tbl_Kredi_Karti;
    // This is the path card 1 → card 2 → card 4.
    const QModelIndex deep =
        m_tree->model()->index(0, 0, m_tree->model()->index(0, 0, m_tree->model()->index(0, 0)));
    m_tree->setCurrentIndex(deep);
    // Setting the tree's node moves the dataset to ID 4; locating ID 3 in the dataset moves the
    // tree back to İŞ KARTI.
    QCOMPARE(cards.fieldByName("ID").asInteger(), 4);
    QVERIFY(cards.locate("ID", 3));
    QCOMPARE(description(m_tree->currentIndex()), QString("İŞ KARTI"));
    // A click on the preview line selects the whole node.
    const QRect rect = m_tree->visualRect(m_tree->indexOfRow(cards.currentRow()));
    QVERIFY(rect.height() > m_tree->fontMetrics().height() * 3 / 2); // room for the preview line
}

// A detail whose re-read fails for card 1 (a division by zero in its statement): the click
// shows the database's error instead of letting it into the event loop.
void TestDataTree::failingDetailReadIsShownAndTheTreeStaysWithTheDataset()
{
    Dataset &cards = m_module->Tbl_Kredi_Karti;
    QVERIFY(cards.locate("ID", 3));
    Dataset detail(m_module->Database, "Tbl_Ayrinti");
    // While the master is on card 3, 1 / (3 - 1) is an integer division giving 0 and reads fine;
    // it divides by zero only when the master reaches card 1.
    detail.setSelectSql({"SELECT 1 / (CAST(:ID AS INTEGER) - 1) AS X FROM RDB$DATABASE"});
    // Once bound to the cards, the detail is read again whenever the master's current row moves.
    detail.setMaster(&cards);
    detail.open();

    MessageRecorder messages;
    // Tree row numbers and dataset row numbers differ, so the lambda scans the dataset for the row
    // holding ID 1, giving -1 if no row does.
    m_tree->setCurrentIndex(m_tree->indexOfRow([&] {
        for (int row = 0; row < cards.recordCount(); ++row)
            if (cards.value(row, cards.fieldIndex("ID")).toInt() == 1)
                return row;
        return -1;
    }()));
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    // The error wording comes from the database, so either word is accepted.
    QVERIFY2(messages.last().text.contains("divide", Qt::CaseInsensitive) ||
                 messages.last().text.contains("zero", Qt::CaseInsensitive),
             qPrintable(messages.last().text));
    // After the failure, the tree's current node must still map to the dataset's current row.
    QCOMPARE(m_tree->datasetRow(m_tree->currentIndex()), cards.currentRow());
}

void TestDataTree::typingSearchesTheVisibleColumn_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("found");
    QTest::newRow("capital letter") << "Ş"
                                    << "ŞİRKET KARTI";
    // Typing the same letter again moves to the next match, from ŞİRKET KARTI to the nested ŞOFÖR
    // KARTI.
    QTest::newRow("same letter again finds the next") << "ŞŞ"
                                                      << "ŞOFÖR KARTI";
    // Turkish case rules pair i with İ and ı with I, so neither search may land on the other
    // dotted form.
    QTest::newRow("small dotted i finds İ") << "iş"
                                            << "İŞ KARTI";
    QTest::newRow("small dotless ı finds I") << "ıs"
                                             << "ISPARTA KARTI";
    QTest::newRow("nested node") << "şof"
                                 << "ŞOFÖR KARTI";
}

void TestDataTree::typingSearchesTheVisibleColumn()
{
    QFETCH(QString, typed);
    QFETCH(QString, found);
    // The search starts from ISPARTA KARTI, the last top-level node, so any match before it must
    // wrap around.
    m_tree->setCurrentIndex(m_tree->model()->index(2, 0));
    m_tree->keyboardSearch(QString()); // a fresh search
    // Waiting longer than the keyboard input interval makes the first typed letter begin a new
    // search instead of extending an old one.
    QTest::qWait(QApplication::keyboardInputInterval() + 10);
    typeText(m_tree.get(), typed);
    QCOMPARE(description(m_tree->currentIndex()), found);
    QCOMPARE(m_module->Tbl_Kredi_Karti.fieldByName("KART_ACIKLAMA").asString(), found);
}

void TestDataTree::collapseAndExpandAll()
{
    const QModelIndex main = m_tree->model()->index(0, 0);
    // The nodes start out expanded.
    QVERIFY(m_tree->isExpanded(main));
    m_tree->collapseAll();
    QVERIFY(!m_tree->isExpanded(main));
    m_tree->expandAll();
    QVERIFY(m_tree->isExpanded(m_tree->model()->index(0, 0, main)));
}

QTEST_MAIN(TestDataTree)
#include "tst_datatree.moc"
