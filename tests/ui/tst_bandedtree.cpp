#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedTree.h"
#include "ui/Editors.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <memory>

using Band = GridColumn::Band;

// Types text as key presses carrying the characters, Turkish letters included.
static void typeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// The editable card tree: nodes by key and parent in three bands, every cell edited in place.
class TestBandedTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void supplementaryCardsHangUnderTheirMainCardInEveryBand();
    void editedDescriptionIsPostedWhenTheRowIsLeft();
    void rowTheDatabaseRefusesKeepsTheFocus();
    void checkBoxEditorCoversTheCellsBox();
    void enterAndTabWalkTheCellsAndTheNodes_data();
    void enterAndTabWalkTheCellsAndTheNodes();
    void cardNumberEditor_data();
    void cardNumberEditor();

private:
    Dataset &cards() { return m_module->Tbl_Kredi_Karti_Kayit; }
    int rowOf(int id);
    // The card ID and the field of the focused cell, once its editor is open.
    QString focusedCell();

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TFrm_DataModule> m_module;
    std::unique_ptr<BandedTree> m_tree;
};

void TestBandedTree::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_module = std::make_unique<TFrm_DataModule>();
    m_module->Database.setParameters(TestDatabases::createCompany(m_folder->file("FIRMA.FDB")));
    m_module->Database.open();
    // Card 2 is a supplementary card of card 1; card 3 has no number yet and is passive.
    const QList<QVariantList> rows = {
        {1, QVariant(), "ŞİRKET KARTI", "1000-XXXX-XXXX-0001", 1},
        {3, QVariant(), "İŞ KARTI", QVariant(), 0},
        {2, 1, "EK KART", "2000-XXXX-XXXX-0002", 1},
    };
    for (const QVariantList &card : rows)
        m_module->Database.connection().execute(
            "INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_NO, AKTIF, KART_TURU, "
            "BANKA_ADI) "
            "VALUES (:I, :E, :A, :N, :K, 'VISA', 'AKBANK')",
            {{"I", card[0]}, {"E", card[1]}, {"A", card[2]}, {"N", card[3]}, {"K", card[4]}});
    m_module->Database.commitRetaining();
    cards().open();
    m_tree = std::make_unique<BandedTree>();
    m_tree->setDataSource(
        m_module->Ds_Kredi_Karti_Kayit, {"ID", "EK_KART_ID"},
        {
            {.caption = "Kredi Kartı Açıklama",
             .field = "KART_ACIKLAMA",
             .band = Band::Left,
             .width = 160},
            {.caption = "Kart Türü", .field = "KART_TURU", .width = 80},
            {.caption = "Kart No",
             .field = "KART_NO",
             .width = 130,
             .editor = [](QWidget *p) { return new MaskEdit(MaskEdit::cardNumberMask(), p); }},
            {.caption = "Banka Adı", .field = "BANKA_ADI", .width = 120},
            {.caption = "Kart Limiti",
             .field = "KART_LIMITI",
             .band = Band::Right,
             .width = 90,
             .alignment = Qt::AlignRight,
             .pattern = ",0.00  ;-,0.00 ",
             .editor = [](QWidget *p) { return new AmountEdit(p); }},
            {.caption = "Aktif/Pasif",
             .field = "AKTIF",
             .band = Band::Right,
             .width = 60,
             .checkBox = true,
             .editor = [](QWidget *p) { return new CheckEdit(CheckEdit::Storage::Integer, p); }},
        });
    m_tree->resize(420, 300); // narrower than the columns: the middle band scrolls
    m_tree->show();
    QVERIFY(QTest::qWaitForWindowActive(m_tree.get()));
}

void TestBandedTree::cleanup()
{
    m_tree.reset();
    m_module.reset();
    m_folder.reset();
}

int TestBandedTree::rowOf(int id)
{
    for (int row = 0; row < cards().recordCount(); ++row)
        if (cards().value(row, cards().fieldIndex("ID")).toInt() == id)
            return row;
    return -1;
}

QString TestBandedTree::focusedCell()
{
    const QModelIndex current = m_tree->currentIndex();
    if (!current.isValid() || !m_tree->viewOf(current.column())->indexWidget(current))
        return {};
    const int row = m_tree->datasetRow(current);
    return cards().value(row, cards().fieldIndex("ID")).toString() + " " +
           m_tree->treeModel()->columns().at(size_t(current.column())).field;
}

void TestBandedTree::supplementaryCardsHangUnderTheirMainCardInEveryBand()
{
    QAbstractItemModel *model = m_tree->treeModel();
    QCOMPARE(model->rowCount(), 2);
    const QModelIndex main = model->index(0, 0);
    QCOMPARE(main.data().toString(), QString("ŞİRKET KARTI"));
    QCOMPARE(model->index(1, 0).data().toString(), QString("İŞ KARTI"));
    const QModelIndex supplementary = model->index(0, 0, main);
    QCOMPARE(supplementary.data().toString(), QString("EK KART"));
    QCOMPARE(supplementary.siblingAtColumn(2).data().toString(), QString("2000-XXXX-XXXX-0002"));
    // The left band draws the tree; the other bands show each node on the same line.
    QTreeView *left = m_tree->view(Band::Left);
    QTreeView *right = m_tree->view(Band::Right);
    QVERIFY(left->visualRect(supplementary).left() > left->visualRect(main).left());
    for (const QModelIndex &node : {main, supplementary, model->index(1, 0)})
        QCOMPARE(right->visualRect(node.siblingAtColumn(5)).top(), left->visualRect(node).top());
    // Active cards show a ticked box, passive ones a greyed box.
    QCOMPARE(main.siblingAtColumn(5).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model->index(1, 5).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
    // The middle band scrolls sideways; the fixed bands stay where they are.
    QScrollBar *horizontal = m_tree->horizontalScrollBar();
    QVERIFY(horizontal->isVisible());
    const int leftX = left->mapTo(m_tree.get(), QPoint()).x();
    horizontal->setValue(horizontal->maximum());
    QCOMPARE(m_tree->view(Band::Middle)->horizontalScrollBar()->value(), horizontal->maximum());
    QCOMPARE(left->mapTo(m_tree.get(), QPoint()).x(), leftX);
    QCOMPARE(left->header()->offset(), 0);
    // Collapsing in the tree hides the supplementary card's line in every band.
    left->collapse(main);
    QVERIFY(!m_tree->view(Band::Middle)->isExpanded(main) && !right->isExpanded(main));
    // The tree's own Insert and Delete keys add and remove nothing.
    QTest::keyClick(left, Qt::Key_Insert);
    QTest::keyClick(left, Qt::Key_Delete);
    QCOMPARE(cards().recordCount(), 3);
    QCOMPARE(cards().state(), Dataset::State::Browse);
}

void TestBandedTree::editedDescriptionIsPostedWhenTheRowIsLeft()
{
    m_tree->editCell(rowOf(3), 0);
    QTRY_COMPARE(focusedCell(), QString("3 KART_ACIKLAMA"));
    QCOMPARE(cards().fieldByName("ID").asInteger(), 3); // the focused node is the current row
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    typeText(editor, "YENİ İŞ KARTI");
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_COMPARE(focusedCell(), QString("3 KART_TURU"));
    QCOMPARE(cards().state(), Dataset::State::Edit); // still on the row: not posted yet
    // Leaving the row posts it; the commit makes it permanent.
    m_tree->editCell(rowOf(1), 0);
    QTRY_COMPARE(focusedCell(), QString("1 KART_ACIKLAMA"));
    QCOMPARE(cards().state(), Dataset::State::Browse);
    QCOMPARE(cards().fieldByName("ID").asInteger(), 1);
    m_module->Database.commitRetaining();
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT KART_ACIKLAMA FROM KREDI_KARTI WHERE ID = 3")
                 .toString(),
             QString("YENİ İŞ KARTI"));
}

// Leaving a row posts it; when the database refuses the row (a type longer than its column),
// the failure is shown and the focus stays on the row, still being edited.
void TestBandedTree::rowTheDatabaseRefusesKeepsTheFocus()
{
    MessageRecorder messages;
    QVERIFY(cards().locate("ID", 3));
    cards().edit();
    cards().setValue("KART_TURU", QString(101, QLatin1Char('X')));
    QTreeView *left = m_tree->view(Band::Left);
    left->selectionModel()->setCurrentIndex(m_tree->indexOfRow(rowOf(1)),
                                            QItemSelectionModel::ClearAndSelect);
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    QCOMPARE(cards().fieldByName("ID").asInteger(), 3);
    QCOMPARE(cards().state(), Dataset::State::Edit);
    QCOMPARE(m_tree->datasetRow(m_tree->currentIndex()), rowOf(3));
    // Put right, the row is stored as the focus leaves it.
    cards().setValue("KART_TURU", "TROY");
    left->selectionModel()->setCurrentIndex(m_tree->indexOfRow(rowOf(1)),
                                            QItemSelectionModel::ClearAndSelect);
    QCOMPARE(cards().fieldByName("ID").asInteger(), 1);
    QCOMPARE(m_module->Database.connection()
                 .selectValue("SELECT KART_TURU FROM KREDI_KARTI WHERE ID = 3")
                 .toString(),
             QString("TROY"));
}

// The open check box lies over the box the cell paints: one box shows, not two side by side.
void TestBandedTree::checkBoxEditorCoversTheCellsBox()
{
    m_tree->editCell(rowOf(1), 5);
    const QModelIndex cell = m_tree->currentIndex();
    QTreeView *right = m_tree->view(Band::Right);
    QTRY_VERIFY(qobject_cast<CheckEdit *>(right->indexWidget(cell)));
    QCOMPARE(right->indexWidget(cell)->geometry(), right->visualRect(cell));
}

void TestBandedTree::enterAndTabWalkTheCellsAndTheNodes_data()
{
    QTest::addColumn<int>("startId");
    QTest::addColumn<int>("startColumn");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QStringList>("visited");
    const int tab = Qt::Key_Tab, enter = Qt::Key_Return, back = Qt::Key_Backtab;
    QTest::newRow("across the bands")
        << 1 << 0 << QList<int>{enter, tab, enter, tab, tab}
        << QStringList{"1 KART_TURU", "1 KART_NO", "1 BANKA_ADI", "1 KART_LIMITI", "1 AKTIF"};
    QTest::newRow("last cell to the first of the supplementary card")
        << 1 << 5 << QList<int>{tab, enter} << QStringList{"2 KART_ACIKLAMA", "2 KART_TURU"};
    QTest::newRow("supplementary card to the next main card")
        << 2 << 5 << QList<int>{enter} << QStringList{"3 KART_ACIKLAMA"};
    QTest::newRow("shift+tab back over the row boundary")
        << 3 << 0 << QList<int>{back, back} << QStringList{"2 AKTIF", "2 KART_LIMITI"};
    QTest::newRow("the last cell of the last node stays")
        << 3 << 5 << QList<int>{tab} << QStringList{"3 AKTIF"};
}

void TestBandedTree::enterAndTabWalkTheCellsAndTheNodes()
{
    QFETCH(int, startId);
    QFETCH(int, startColumn);
    QFETCH(QList<int>, keys);
    QFETCH(QStringList, visited);
    m_tree->editCell(rowOf(startId), startColumn);
    QTRY_VERIFY(!focusedCell().isEmpty());
    for (qsizetype step = 0; step < keys.size(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(keys[step]));
        QTRY_COMPARE(focusedCell(), visited[step]);
        QCOMPARE(cards().fieldByName("ID").asString(), visited[step].section(' ', 0, 0));
    }
    // Walking through cells changes nothing.
    QCOMPARE(cards().state(), Dataset::State::Browse);
}

void TestBandedTree::cardNumberEditor_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("complete number is stored with its literals")
        << "12345678" << QVariant("1234-XXXX-XXXX-5678");
    QTest::newRow("incomplete number is refused, the editor staying open")
        << "123456" << QVariant();
}

void TestBandedTree::cardNumberEditor()
{
    QFETCH(QString, typed);
    QFETCH(QVariant, stored);
    m_tree->editCell(rowOf(3), m_tree->columnOf("KART_NO"));
    QTRY_COMPARE(focusedCell(), QString("3 KART_NO"));
    auto *editor = qobject_cast<MaskEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->setCursorPosition(0);
    QTest::keyClicks(editor, typed);
    MessageRecorder messages;
    QTest::keyClick(editor, Qt::Key_Return);
    if (stored.isNull()) {
        // Enter on text the mask cannot store says why and leaves the editor where it is.
        QCOMPARE(messages.texts(),
                 QStringList{"\"1234-XXXX-XXXX-56__\" eksik yazılmış. Boş kalan haneleri "
                             "doldurunuz ya da alanı tamamen boşaltınız."});
        QCOMPARE(focusedCell(), QString("3 KART_NO"));
        QCOMPARE(QApplication::focusWidget(), editor);
        messages.clear();
    } else {
        QVERIFY(messages.isEmpty());
        QTRY_COMPARE(focusedCell(), QString("3 BANKA_ADI"));
    }
    // Leaving the row posts whatever was taken.
    m_tree->editCell(rowOf(1), 0);
    QTRY_COMPARE(focusedCell(), QString("1 KART_ACIKLAMA"));
    m_module->Database.commitRetaining();
    const QVariant inDatabase =
        m_module->Database.connection().selectValue("SELECT KART_NO FROM KREDI_KARTI WHERE ID = 3");
    QCOMPARE(inDatabase.isNull(), stored.isNull());
    if (!stored.isNull())
        QCOMPARE(inDatabase.toString(), stored.toString());
}

QTEST_MAIN(TestBandedTree)
#include "tst_bandedtree.moc"
