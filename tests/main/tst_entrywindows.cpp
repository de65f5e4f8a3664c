#include "data/Schema.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "ledger/CardHeader.h"
#include "ledger/Ledger.h"
#include "ledger/TFrm_Kart_Harcama.h"
#include "ledger/TFrm_Kart_Odeme.h"
#include "ledger/TFrm_Kayit_Bilgisi.h"
#include "main/TFRMANAFORM.h"
#include "main/tabs/OperationsGroup.h"
#include "main/tabs/PaymentListTab.h"
#include "main/tabs/PeriodFilter.h"
#include "main/tabs/SpendingListTab.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/Editors.h"
#include "ui/Messages.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace {

const QDate today(2023, 3, 20);

// The rows of the spending window, in order.
const QStringList spendingRows{
    "title",    "İşlem Tarihi", "İşlem Saati", "Valor",       "separator", "İşlem Tutarı", "Nevi",
    "Açıklama", "separator",    "İş Yeri No",  "Terminal No", "Onay No",   "H.Y. Personel"};

} // namespace

// The spending, payment and record audit windows driven through the main window's controls on
// a real company database: what each kind of entry shows and stores, the confirmation rules and
// audit stamps, updates and deletions with their questions, the rights, Turkish typing and its
// refusals, cancellation, and two users on one server.
class TestEntryWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void spendingKinds_data();
    void spendingKinds();
    void updateStampsAndKeepsTheKind();
    void deletingASpendingAndAPlan_data();
    void deletingASpendingAndAPlan();
    void paymentKinds_data();
    void paymentKinds();
    void cancelLeavesNoRowAndKeepsTheDrawnKey();
    void typingIsTurkishAndUnreadableTextIsRefused();
    void rightsAreTestedFirst_data();
    void rightsAreTestedFirst();
    void emptyListsAndTheAuditWindow();
    void addingWithoutACardIsRefused();
    void conflictWithAnotherUserOnTheServer();
    void plansWrittenAtOnceOnTheServerGetTheirOwnNumbers();

private:
    void execute(const QString &sql, const QVariantMap &parameters = {});
    QVariant select(const QString &sql, const QVariantMap &parameters = {});
    void openMainWindow();
    // A new company database on the test server; skips the test when there is no server.
    std::optional<fb::ConnectionParameters> serverCompany();
    // Triggers `open` and runs `act` on the entry window it shows; `act` must close it.
    template<typename Window>
    bool onWindow(const std::function<void()> &open, const std::function<void(Window &)> &act);
    void chooseSpending(const QString &item);
    void choosePayment(const QString &item);
    // Focuses a row of the window's grid and types into its editor, ending with Enter.
    static void type(EntryWindow &window, const QString &field, const QString &text);
    static QStringList visibleRows(const EntryWindow &window);

    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    TFrm_DataModule *m_dm = nullptr;
    QPointer<TFRMANAFORM> m_window;
};

void TestEntryWindows::init()
{
    // No test waits on a message box: whatever a test does not record itself is recorded here.
    m_messages = std::make_unique<MessageRecorder>();
    m_folder = std::make_unique<TestFolder>();
    QDir(m_folder->path()).mkpath(QStringLiteral("Ayarlar"));
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    m_program->context.setToday(today);
    TFrm_DataModule_Firma &registry = m_program->registry;
    registry.IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    registry.IBDatabase.open();
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL, DEGISTIR, INCELE, YONETICI) "
        "VALUES (1, 'ADMIN', 'x', 'True', 'True', 'True', 'True', 'True')");
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, SIL, DEGISTIR, INCELE, YONETICI) "
        "VALUES (2, 'İZLEYİCİ', 'x', 'False', 'False', 'False', 'True', 'False')");
    registry.IBDatabase.commitRetaining();
    QVERIFY(m_program->logIn("ADMIN"));
    m_dm = &m_program->company;
    if (!QByteArray(QTest::currentTestFunction()).contains("OnTheServer")) {
        m_dm->Database.setParameters(TestDatabases::createCompany(m_folder->file("C1.FDB")));
        m_dm->Database.open();
    }
}

void TestEntryWindows::cleanup()
{
    delete m_window;
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
    m_messages.reset();
}

void TestEntryWindows::execute(const QString &sql, const QVariantMap &parameters)
{
    m_dm->Database.connection().execute(sql, parameters);
}

QVariant TestEntryWindows::select(const QString &sql, const QVariantMap &parameters)
{
    return m_dm->Database.connection().selectValue(sql, parameters);
}

// Card 1 (main, its period 05.03.2023-05.04.2023 on the fixed today) with supplementary card 2;
// a bank and a staff member; one spending and one payment of card 1.
void TestEntryWindows::openMainWindow()
{
    execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_TURU, KART_NO, "
            "HESAP_KESIM_TARIHI, SON_ODEME_TARIHI, KART_LIMITI, AKTIF) VALUES (1, NULL, 'ANA "
            "KART', 'TİCARİ', '4000-XXXX-XXXX-0001', 5, 15, 10000, 1)");
    execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_NO, HESAP_KESIM_TARIHI, "
            "SON_ODEME_TARIHI, KART_LIMITI, AKTIF) VALUES (2, 1, 'EK KART', "
            "'4000-XXXX-XXXX-0002', 5, 15, 2000, 1)");
    execute("INSERT INTO BANKA (ID, BANKA_ADI, BANKA_SUBE, HESAP_NO) VALUES (7, 'ZİRAAT', "
            "'KIZILAY', 'TR12 0001')");
    execute("INSERT INTO PERSONEL (ID, PERSONEL_ADI) VALUES (3, 'MEHMET')");
    execute("INSERT INTO NEVI (ID, NEVI) VALUES (1, 'GIDA')");
    execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
            "HAREKET_TIPI, HARCAMA, NEVI) VALUES (1, 1, 1, '10.03.2023', '10.03.2023', "
            "'ALIŞVERİŞ', 100, 'GIDA')");
    execute("INSERT INTO KREDI_KART_ODEME (ID, KART_ID, ASIL_KART_ID, TARIH, HAREKET_TIPI, ODEME) "
            "VALUES (1, 1, 1, '10.03.2023', 'NAKİT ÖDEME', 40)");
    // The fixture's rows took their keys by hand: the generators start past them.
    for (const QString generator : {"GEN_KREDI_KART_HARCAMA_ID", "GEN_KREDI_KART_ODEME_ID"})
        select(QString("SELECT GEN_ID(%1, 100) FROM RDB$DATABASE").arg(generator));
    m_dm->Database.commitRetaining();
    m_window = new TFRMANAFORM(m_program->context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QVERIFY(m_dm->Tbl_Kredi_Karti.locate("ID", 1));
    QCOMPARE(m_window->Edt_Harcamalar->text(), QString("100,00"));
}

template<typename Window>
bool TestEntryWindows::onWindow(const std::function<void()> &open,
                                const std::function<void(Window &)> &act)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *window = qobject_cast<Window *>(QApplication::activeModalWidget());
        if (!window || !window->isVisible() || seen)
            return;
        seen = true;
        poll.stop();
        act(*window);
        // A failed check left the window open: close it so that the test ends.
        if (window->isVisible() && QTest::currentTestFailed())
            window->done(QDialog::Rejected);
    });
    poll.start();
    open();
    poll.stop();
    return seen;
}

void TestEntryWindows::chooseSpending(const QString &item)
{
    for (QAction *action : m_window->Tab_Harcama->Grp_Islemler->Menu_Ekle->actions())
        if (action->text() == item)
            return action->trigger();
    QFAIL(qPrintable("no menu item " + item));
}

void TestEntryWindows::choosePayment(const QString &item)
{
    for (QAction *action : m_window->Tab_Odeme->Grp_Islemler->Menu_Ekle->actions())
        if (action->text() == item)
            return action->trigger();
    QFAIL(qPrintable("no menu item " + item));
}

void TestEntryWindows::type(EntryWindow &window, const QString &field, const QString &text)
{
    // An editor already open on the row (after a refusal) is typed into as it is.
    const bool open = window.Grd_Giris->focusedRow() == window.rowOf(field) &&
                      qobject_cast<QLineEdit *>(QApplication::focusWidget());
    if (!open)
        window.Grd_Giris->focusRow(window.rowOf(field));
    QTRY_VERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    editor->selectAll();
    editor->del();
    editor->setCursorPosition(0);
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

QStringList TestEntryWindows::visibleRows(const EntryWindow &window)
{
    QStringList rows;
    for (int row = 0; row < window.Grd_Giris->rowCountDeclared(); ++row) {
        if (!window.Grd_Giris->isRowVisible(row))
            continue;
        const VerticalRow &declared = window.Grd_Giris->row(row);
        rows << (declared.kind == VerticalRow::Kind::Title       ? QString("title")
                 : declared.kind == VerticalRow::Kind::Separator ? QString("separator")
                                                                 : declared.caption);
    }
    return rows;
}

void TestEntryWindows::spendingKinds_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("movementType");
    QTest::addColumn<bool>("allRows");
    QTest::addColumn<double>("stored"); // for a typed 250,00
    QTest::addColumn<bool>("valueDateIsDate");

    QTest::newRow("Alışveriş") << "Alışveriş"
                               << "ALIŞVERİŞ" << true << 250.0 << false;
    QTest::newRow("Alışveriş İptal negated") << "Alışveriş İptal"
                                             << "ALIŞVERİŞ İPTAL" << true << -250.0 << false;
    QTest::newRow("Nakit Avans") << "Nakit Avans"
                                 << "NAKİT AVANS" << false << 250.0 << true;
    QTest::newRow("Gecikme Faizi") << "Gecikme Faizi"
                                   << "GECİKME FAİZİ" << false << 250.0 << true;
    QTest::newRow("Limit Aşım Cezası") << "Limit Aşım Cezası"
                                       << "LİMİT AŞIM CEZASI" << false << 250.0 << true;
    QTest::newRow("Diğer Harcama") << "Diğer Harcama"
                                   << "DİĞER HARCAMA" << false << 250.0 << true;
}

// Each item of "Harcama Ekle" begins a spending of its type on the selected card, shows the
// rows of its kind, and its confirmation applies the kind's rule, stamps the user and mirrors
// the spending in a movement; the list, the category grid and the card totals follow.
void TestEntryWindows::spendingKinds()
{
    QFETCH(QString, item);
    QFETCH(QString, movementType);
    QFETCH(bool, allRows);
    QFETCH(double, stored);
    QFETCH(bool, valueDateIsDate);
    openMainWindow();
    // A supplementary card's spending belongs to its main card's account.
    QVERIFY(m_dm->Tbl_Kredi_Karti.locate("ID", 2));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    int height = 0;
    const bool opened = onWindow<TFrm_Kart_Harcama>(
        [&] { chooseSpending(item); },
        [&](TFrm_Kart_Harcama &window) {
            QCOMPARE(window.windowTitle(), QString("Kredi Kartı : Harcama Girişi"));
            QCOMPARE(window.title(), "Hareket Tipi : " + movementType);
            QCOMPARE(window.Pnl_Kart->findChildren<QLabel *>().size() >= 3, true);
            QStringList expected = spendingRows;
            if (!allRows)
                expected = {"title", "İşlem Tarihi", "İşlem Tutarı", "Açıklama", "H.Y. Personel"};
            QCOMPARE(visibleRows(window), expected);
            // The date row has the focus with its editor open, ready for typing.
            QTRY_COMPARE(window.Grd_Giris->focusedRow(), window.rowOf("TARIH"));
            QTRY_VERIFY(qobject_cast<DateEdit *>(QApplication::focusWidget()));
            height = window.height();
            type(window, "TARIH", "01.03.2023");
            type(window, "HARCAMA", "250,00");
            type(window, "ACIKLAMA", "DENEME");
            window.Btn_Tamam->click();
        });
    QVERIFY2(opened, qPrintable(m_messages->texts().join("|")));
    // Purchases show every row at the designed height, the other kinds a shorter window.
    if (allRows)
        QVERIFY2(height >= 353, qPrintable(QString::number(height)));

    const QVariantMap row{{"TYPE", movementType}};
    const QString where = " FROM KREDI_KART_HARCAMA WHERE HAREKET_TIPI = :TYPE AND ID > 1";
    QCOMPARE(select("SELECT COUNT(*)" + where, row).toInt(), 1);
    QCOMPARE(select("SELECT HARCAMA" + where, row).toDouble(), stored);
    QCOMPARE(select("SELECT KART_ID" + where, row).toInt(), 2);
    QCOMPARE(select("SELECT ASIL_KART_ID" + where, row).toInt(), 1);
    QCOMPARE(select("SELECT TARIH" + where, row).toDate(), QDate(2023, 3, 1));
    QCOMPARE(select("SELECT VALOR" + where, row).toDate(),
             valueDateIsDate ? QDate(2023, 3, 1) : today);
    QCOMPARE(select("SELECT EKLEYEN" + where, row).toString(), QString("ADMIN"));
    const QDateTime stamped = select("SELECT EKLEME_TARIH" + where, row).toDateTime();
    QVERIFY(stamped >= before && stamped <= QDateTime::currentDateTime().addSecs(1));
    QVERIFY(select("SELECT DUZENLEYEN" + where, row).isNull());
    // Its movement, committed for every other copy of the program.
    fb::Connection other;
    other.open(m_dm->Database.parameters());
    QCOMPARE(other
                 .selectValue("SELECT M.HARCAMA FROM KREDI_KART_HAREKET M JOIN KREDI_KART_HARCAMA "
                              "H ON H.ID = M.HARCAMA_ID WHERE H.HAREKET_TIPI = :TYPE AND H.ID > 1",
                              row)
                 .toDouble(),
             stored);
    // The window reloaded the lists of the selected card.
    QCOMPARE(m_dm->Tbl_Kart_Bakiye.value("HARCAMA").toDouble(), stored);
    QCOMPARE(m_window->Edt_Harcamalar->text(), stored < 0 ? QString("-250,00") : QString("250,00"));
    if (!allRows) {
        // The shorter kinds open a lower window.
        onWindow<TFrm_Kart_Harcama>([&] { chooseSpending("Alışveriş"); },
                                    [&](TFrm_Kart_Harcama &window) {
                                        QVERIFY2(window.height() > height,
                                                 qPrintable(QString::number(height)));
                                        window.Btn_Iptal->click();
                                    });
    }
}

// "Harcama Güncelle" opens the focused spending with the kind of its type; re-confirming a
// cancellation keeps it negative, an instalment row changes alone, and the change is stamped.
void TestEntryWindows::updateStampsAndKeepsTheKind()
{
    openMainWindow();
    execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
            "HAREKET_TIPI, HARCAMA, TAKSIT_ID, KALAN_BORC_TAKSIT, PERSONEL_ID) VALUES (2, 1, 1, "
            "'11.03.2023', '11.03.2023', 'TAKSİTLİ ALIŞVERİŞ', 50, 4, '(100,00) 50,00x2 - "
            "1.taksit', 3)");
    execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
            "HAREKET_TIPI, HARCAMA, TAKSIT_ID, KALAN_BORC_TAKSIT) VALUES (3, 1, 1, '11.03.2023', "
            "'11.04.2023', 'TAKSİTLİ ALIŞVERİŞ', 50, 4, '(100,00) 50,00x2 - 2.taksit')");
    execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
            "HAREKET_TIPI, HARCAMA) VALUES (4, 1, 1, '12.03.2023', '12.03.2023', "
            "'ALIŞVERİŞ İPTAL', -30)");
    execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, HARCAMA) "
            "VALUES (5, 1, 1, '13.03.2023', NULL, 7)");
    m_dm->Database.commitRetaining();
    m_window->Tab_Harcama->Grp_Tarih->Btn_Tumunu_Listele->click();
    const auto update = [&](qint64 id, const QString &amount, const QStringList &rows) {
        QVERIFY(m_dm->Tbl_Kart_Harcama.locate("ID", id));
        QVERIFY(onWindow<TFrm_Kart_Harcama>(
            [&] { m_window->Tab_Harcama->Grp_Islemler->Btn_Guncelle->click(); },
            [&](TFrm_Kart_Harcama &window) {
                QCOMPARE(visibleRows(window), rows);
                // A look-up row shows the name of what it stores.
                QCOMPARE(window.Grd_Giris->text(window.rowOf("PERSONEL_ID")),
                         id == 2 ? QString("MEHMET") : QString());
                type(window, "HARCAMA", amount);
                window.Btn_Tamam->click();
            }));
    };
    update(2, "75", spendingRows);
    QCOMPARE(select("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID = 2").toDouble(), 75.0);
    QCOMPARE(select("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID = 3").toDouble(), 50.0);
    QCOMPARE(select("SELECT KALAN_BORC_TAKSIT FROM KREDI_KART_HARCAMA WHERE ID = 2").toString(),
             QString("(100,00) 50,00x2 - 1.taksit"));
    QCOMPARE(select("SELECT DUZENLEYEN FROM KREDI_KART_HARCAMA WHERE ID = 2").toString(),
             QString("ADMIN"));
    QVERIFY(!select("SELECT DUZENLEME_TARIH FROM KREDI_KART_HARCAMA WHERE ID = 2").isNull());
    QVERIFY(select("SELECT EKLEYEN FROM KREDI_KART_HARCAMA WHERE ID = 2").isNull());

    update(4, "250,00", spendingRows); // entered positive, stored as a cancellation
    QCOMPARE(select("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID = 4").toDouble(), -250.0);

    // A spending of no known type shows every row, and its confirmation stamps nothing.
    update(5, "8", spendingRows);
    QCOMPARE(select("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID = 5").toDouble(), 8.0);
    QVERIFY(select("SELECT DUZENLEYEN FROM KREDI_KART_HARCAMA WHERE ID = 5").isNull());
    QVERIFY(select("SELECT VALOR FROM KREDI_KART_HARCAMA WHERE ID = 5").isNull());
}

void TestEntryWindows::deletingASpendingAndAPlan_data()
{
    QTest::addColumn<bool>("wholePlan");
    QTest::newRow("the whole plan, on every card") << true;
    QTest::newRow("the focused instalment only") << false;
}

// "Harcama Sil" asks first; a row of a plan asks about the whole plan, whose rows go on every
// card. A deletion reloads the list only: the card totals keep their figures.
void TestEntryWindows::deletingASpendingAndAPlan()
{
    QFETCH(bool, wholePlan);
    openMainWindow();
    for (const auto &[id, card] : {std::pair{2, 1}, {3, 1}, {4, 2}})
        execute("INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
                "HAREKET_TIPI, HARCAMA, TAKSIT_ID) VALUES (:ID, :KART, 1, '11.03.2023', "
                "'11.03.2023', 'TAKSİTLİ ALIŞVERİŞ', 10, 9)",
                {{"ID", id}, {"KART", card}});
    m_dm->Database.commitRetaining();
    m_window->Tab_Harcama->Grp_Tarih->Btn_Tumunu_Listele->click();
    const QString totals = m_window->Edt_Harcamalar->text();

    MessageRecorder messages;
    QPushButton *remove = m_window->Tab_Harcama->Grp_Islemler->Btn_Sil;
    // Hayır to the first question deletes nothing.
    QVERIFY(m_dm->Tbl_Kart_Harcama.locate("ID", 1));
    messages.answer({false});
    remove->click();
    QCOMPARE(messages.texts(), QStringList{"Bu kaydı silmek istiyor musunuz ?"});
    QCOMPARE(messages.last().caption, QString("Dikkat"));
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 4);

    // A single spending: one question.
    messages.clear();
    messages.answer({true});
    remove->click();
    QCOMPARE(messages.texts(), QStringList{"Bu kaydı silmek istiyor musunuz ?"});
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_HAREKET WHERE HARCAMA_ID = 1").toInt(), 0);

    messages.clear();
    QVERIFY(m_dm->Tbl_Kart_Harcama.locate("ID", 3));
    messages.answer({true, wholePlan});
    remove->click();
    QCOMPARE(messages.texts(),
             (QStringList{"Bu kaydı silmek istiyor musunuz ?", "Tüm taksitler silinecek !"}));
    fb::Connection other;
    other.open(m_dm->Database.parameters());
    QCOMPARE(other
                 .selectValue("SELECT LIST(ID, ',') FROM (SELECT ID FROM KREDI_KART_HARCAMA "
                              "ORDER BY ID)")
                 .toString(),
             wholePlan ? QString() : QString("2,4"));
    QCOMPARE(m_dm->Tbl_Kart_Harcama.recordCount(), wholePlan ? 0 : 1);
    QCOMPARE(m_window->Edt_Harcamalar->text(), totals);
}

void TestEntryWindows::paymentKinds_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("chooseBank");

    const QStringList head{"title", "İşlem Tarihi", "İşlem Tutarı", "Açıklama"};
    QTest::newRow("Nakit Ödeme") << "Nakit Ödeme" << head + QStringList{"Ö.Y. Personel"} << false;
    QTest::newRow("Hesaptan Ödeme") << "Hesaptan Ödeme"
                                    << head + QStringList{"BANKA BİLGİLERİ", "Banka Adı",
                                                          "Banka Şube", "Hesap No", "Ö.Y. Personel"}
                                    << true;
    QTest::newRow("ATM") << "ATM"
                         << head + QStringList{"BANKA BİLGİLERİ", "Banka Adı", "Banka Şube",
                                               "Ö.Y. Personel"}
                         << true;
    QTest::newRow("Karttan Ödeme")
        << "Karttan Ödeme" << head + QStringList{"BANKA BİLGİLERİ", "Banka Adı",   "Kart Adı",
                                                 "Kart No",         "Kart Sahibi", "Ö.Y. Personel"}
        << true;
    QTest::newRow("Diğer Ödeme") << "Diğer Ödeme" << head + QStringList{"Ö.Y. Personel"} << false;
}

// Each item of "Ödeme Ekle" shows the rows of its kind; choosing a bank shows its branch and
// account at once; the payment is stamped and mirrored, and writes nothing on another card.
void TestEntryWindows::paymentKinds()
{
    QFETCH(QString, item);
    QFETCH(QStringList, rows);
    QFETCH(bool, chooseBank);
    openMainWindow();
    QVERIFY(onWindow<TFrm_Kart_Odeme>(
        [&] { choosePayment(item); },
        [&](TFrm_Kart_Odeme &window) {
            QCOMPARE(window.windowTitle(), QString("Kredi Kartı : Ödeme Girişi"));
            QCOMPARE(visibleRows(window), rows);
            type(window, "ODEME", "1.500,25");
            if (chooseBank) {
                window.Grd_Giris->focusRow(window.rowOf("BANKA_ID"));
                QTRY_VERIFY(qobject_cast<LookupEdit *>(QApplication::focusWidget()));
                auto *banks = qobject_cast<LookupEdit *>(QApplication::focusWidget());
                QTest::keyClick(banks, Qt::Key_Down); // the first bank, ZİRAAT
                const int branch = window.rowOf("BANKA_SUBE");
                QCOMPARE(window.Grd_Giris->text(branch), QString("KIZILAY"));
                QCOMPARE(window.Grd_Giris->text(window.rowOf("BANKA_ID")), QString("ZİRAAT"));
                QCOMPARE(window.Grd_Giris->text(window.rowOf("HESAP_NO")), QString("TR12 0001"));
            }
            window.Btn_Tamam->click();
        }));
    const QString where = " FROM KREDI_KART_ODEME WHERE ID <> 1";
    QCOMPARE(select("SELECT ODEME" + where).toDouble(), 1500.25);
    QCOMPARE(select("SELECT EKLEYEN" + where).toString(), QString("ADMIN"));
    QCOMPARE(select("SELECT BANKA_ID" + where), chooseBank ? QVariant(7) : QVariant());
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_HAREKET WHERE ODEME_ID IS NOT NULL AND "
                    "KART_ID <> 1")
                 .toInt(),
             0);
    QCOMPARE(m_window->Edt_Odemeler->text(), QString("1.540,25"));
}

// "İ&ptal" right after a menu choice, also after a bank was chosen (which stored the row),
// leaves neither the row nor its movement; the key drawn is not used again.
void TestEntryWindows::cancelLeavesNoRowAndKeepsTheDrawnKey()
{
    openMainWindow();
    qint64 drawn = 0;
    QVERIFY(onWindow<TFrm_Kart_Harcama>([&] { chooseSpending("Alışveriş"); },
                                        [&](TFrm_Kart_Harcama &window) {
                                            drawn = m_dm->Tbl_Kart_Harcama.value("ID").toLongLong();
                                            QCOMPARE(m_dm->Tbl_Kart_Harcama.recordCount(),
                                                     2); // the begun row is in the list
                                            type(window, "HARCAMA", "99");
                                            window.Btn_Iptal->click();
                                        }));
    QCOMPARE(m_dm->Tbl_Kart_Harcama.recordCount(), 1);
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 1);
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_HAREKET WHERE HARCAMA_ID IS NOT NULL").toInt(),
             1);
    QVERIFY(onWindow<TFrm_Kart_Odeme>(
        [&] { choosePayment("EFT"); },
        [&](TFrm_Kart_Odeme &window) {
            window.Grd_Giris->focusRow(window.rowOf("BANKA_ID"));
            QTRY_VERIFY(qobject_cast<LookupEdit *>(QApplication::focusWidget()));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTRY_COMPARE(window.Grd_Giris->text(window.rowOf("BANKA_SUBE")), QString("KIZILAY"));
            window.Btn_Iptal->click();
        }));
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_ODEME").toInt(), 1);
    QCOMPARE(m_dm->Tbl_Kart_Odeme.recordCount(), 1);
    QVERIFY(onWindow<TFrm_Kart_Harcama>(
        [&] { chooseSpending("Nakit Avans"); },
        [&](TFrm_Kart_Harcama &window) {
            QVERIFY(m_dm->Tbl_Kart_Harcama.value("ID").toLongLong() > drawn);
            window.Btn_Iptal->click();
        }));
}

// Amounts, dates and times are typed as a Turkish user writes them; a text an editor cannot
// read is refused with a sentence saying why, the row keeps its value, and "&Tamam" stops.
void TestEntryWindows::typingIsTurkishAndUnreadableTextIsRefused()
{
    openMainWindow();
    MessageRecorder messages;
    QVERIFY(onWindow<TFrm_Kart_Harcama>(
        [&] { chooseSpending("Alışveriş"); },
        [&](TFrm_Kart_Harcama &window) {
            // More digits than the amount columns hold.
            type(window, "HARCAMA", "12345678901234567");
            QCOMPARE(messages.texts(),
                     QStringList{"Tutar en fazla 16 basamak olabilir (kuruştan önce)."});
            messages.clear();
            type(window, "HARCAMA", "1.234,50");
            type(window, "SAAT", "14:30");
            type(window, "VALOR", "05.04.2023");
            QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join("|")));

            type(window, "TARIH", "31.02.2023");
            QCOMPARE(messages.texts(),
                     QStringList{"\"31.02.2023\" geçerli bir tarih değil. Tarihi "
                                 "gün.ay.yıl olarak yazınız, örneğin 05.03.2023."});
            QCOMPARE(messages.last().caption, QString("Uyarı"));
            // The editor stays on its text, to be corrected; the row keeps today.
            QCOMPARE(window.Grd_Giris->focusedRow(), window.rowOf("TARIH"));
            QCOMPARE(m_dm->Tbl_Kart_Harcama.value("TARIH").toDate(), today);
            messages.clear();
            window.Btn_Tamam->click();
            QCOMPARE(messages.texts().size(), 1);
            QVERIFY(window.isVisible());
            QCOMPARE(
                select("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE EKLEYEN IS NOT NULL").toInt(),
                0);
            messages.clear();
            type(window, "TARIH", "05.03.2023");
            QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join("|")));
            window.Btn_Tamam->click();
        }));
    QCOMPARE(select("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID <> 1").toDouble(), 1234.5);
    QCOMPARE(select("SELECT SAAT FROM KREDI_KART_HARCAMA WHERE ID <> 1").toTime(), QTime(14, 30));
    QCOMPARE(select("SELECT TARIH FROM KREDI_KART_HARCAMA WHERE ID <> 1").toDate(),
             QDate(2023, 3, 5));
    QCOMPARE(select("SELECT VALOR FROM KREDI_KART_HARCAMA WHERE ID <> 1").toDate(),
             QDate(2023, 4, 5));
}

void TestEntryWindows::rightsAreTestedFirst_data()
{
    QTest::addColumn<bool>("spending");
    QTest::addColumn<QString>("control"); // a menu item, or the button's caption
    QTest::newRow("add a spending") << true << "Alışveriş";
    QTest::newRow("change a spending") << true << "Harcama Güncelle";
    QTest::newRow("delete a spending") << true << "Harcama Sil";
    QTest::newRow("add a payment") << false << "EFT";
    QTest::newRow("change a payment") << false << "Ödeme Güncelle";
    QTest::newRow("delete a payment") << false << "Ödeme Sil";
}

// Without the right, each operation stops at "Yetkiniz Yok !" before anything is begun.
void TestEntryWindows::rightsAreTestedFirst()
{
    QFETCH(bool, spending);
    QFETCH(QString, control);
    openMainWindow();
    QVERIFY(m_program->logIn("İZLEYİCİ"));
    MessageRecorder messages;
    OperationsGroup *group =
        spending ? m_window->Tab_Harcama->Grp_Islemler : m_window->Tab_Odeme->Grp_Islemler;
    const auto press = [&] {
        for (QPushButton *button : {group->Btn_Guncelle, group->Btn_Sil})
            if (button->text() == control)
                return button->click();
        spending ? chooseSpending(control) : choosePayment(control);
    };
    QVERIFY(!onWindow<EntryWindow>(press, [](EntryWindow &window) { window.Btn_Iptal->click(); }));
    QCOMPARE(messages.texts(), QStringList{"Yetkiniz Yok !"});
    QCOMPARE(messages.last().caption, QString("Uyarı"));
    QCOMPARE(m_dm->Tbl_Kart_Harcama.state(), Dataset::State::Browse);
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 1);
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_ODEME").toInt(), 1);
}

// Deleting from an empty list says so; changing does nothing. "Kayıt Bilgisi" shows who
// entered the focused row and when, and four empty rows for an empty list.
void TestEntryWindows::emptyListsAndTheAuditWindow()
{
    openMainWindow();
    execute("UPDATE KREDI_KART_HARCAMA SET EKLEYEN = 'AYŞE', EKLEME_TARIH = '10.03.2023 "
            "09:05:07'");
    m_dm->Database.commitRetaining();
    m_window->Tab_Harcama->Grp_Tarih->Btn_Tumunu_Listele->click();
    const auto audit = [&](Dataset &source) -> QStringList {
        QStringList texts;
        TFrm_Kayit_Bilgisi window(source, m_window);
        window.show();
        for (int row = 0; row < 4; ++row)
            texts << window.Grd_Kayit_Bilgisi->text(row);
        // "Tamam" has the focus.
        texts << QString::number(
            QTest::qWaitFor([&] { return QApplication::focusWidget() == window.Btn_Tamam; }));
        return texts;
    };
    QCOMPARE(audit(m_dm->Tbl_Kart_Harcama),
             (QStringList{"10.03.2023 09:05:07", "AYŞE", QString(), QString(), "1"}));

    QVERIFY(m_dm->Tbl_Kredi_Karti.locate("ID", 2)); // no spending, no payment
    QCOMPARE(audit(m_dm->Tbl_Kart_Harcama),
             (QStringList{QString(), QString(), QString(), QString(), "1"}));
    MessageRecorder messages;
    for (OperationsGroup *group :
         {m_window->Tab_Harcama->Grp_Islemler, m_window->Tab_Odeme->Grp_Islemler}) {
        messages.clear();
        QVERIFY(!onWindow<EntryWindow>([&] { group->Btn_Guncelle->click(); },
                                       [](EntryWindow &window) { window.Btn_Iptal->click(); }));
        QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join("|")));
        group->Btn_Sil->click();
        QCOMPARE(messages.texts(), QStringList{"Silinecek kayıt bulunumadı !"});
        QCOMPARE(messages.last().caption, QString("Bilgi"));
    }
}

// A company without an active card: every add says so and begins nothing.
void TestEntryWindows::addingWithoutACardIsRefused()
{
    m_window = new TFRMANAFORM(m_program->context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    for (const QString item : {"Alışveriş", "Taksit Girişi", "EFT"}) {
        MessageRecorder messages;
        QVERIFY(
            !onWindow<QDialog>([&] { item == "EFT" ? choosePayment(item) : chooseSpending(item); },
                               [](QDialog &window) { window.done(QDialog::Rejected); }));
        QCOMPARE(messages.texts(), QStringList{"Tanımlı Kart Yok !"});
    }
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
    QCOMPARE(select("SELECT COUNT(*) FROM KREDI_KART_ODEME").toInt(), 0);
}

// Two copies of the program on one server: a spending another copy holds (changed, not yet
// committed) refuses this copy's change with the conflict, the window stays open, and neither
// user's committed work is lost.
std::optional<fb::ConnectionParameters> TestEntryWindows::serverCompany()
{
    const QString host = qEnvironmentVariable("PELVORA_TEST_FB_HOST");
    const QString folder = qEnvironmentVariable("PELVORA_TEST_FB_DATA");
    if (host.isEmpty() || folder.isEmpty())
        return std::nullopt;
    const fb::ConnectionParameters parameters{
        QString("%1:%2/giris-%3.fdb").arg(host, folder, QUuid::createUuid().toString(QUuid::Id128)),
        qEnvironmentVariable("PELVORA_TEST_FB_USER", "SYSDBA"),
        qEnvironmentVariable("PELVORA_TEST_FB_PASSWORD")};
    fb::Connection creator;
    Schema::createDatabase(creator, parameters, Schema::Kind::Company);
    return parameters;
}

#define SERVER_COMPANY(parameters)                                                                 \
    const std::optional<fb::ConnectionParameters> parameters = serverCompany();                    \
    if (!parameters)                                                                               \
        QSKIP("No Firebird test server: PELVORA_TEST_FB_HOST and PELVORA_TEST_FB_DATA are not "    \
              "set (scripts/fbserver.sh start DIR writes them to DIR/server.env).");

void TestEntryWindows::conflictWithAnotherUserOnTheServer()
{
    SERVER_COMPANY(server)
    const fb::ConnectionParameters &parameters = *server;
    m_dm->Database.setParameters(parameters);
    m_dm->Database.open();
    openMainWindow();

    fb::Connection otherCopy;
    otherCopy.open(parameters);
    otherCopy.execute("UPDATE KREDI_KART_HARCAMA SET HARCAMA = 111 WHERE ID = 1");
    MessageRecorder messages;
    QVERIFY(m_dm->Tbl_Kart_Harcama.locate("ID", 1));
    QVERIFY(onWindow<TFrm_Kart_Harcama>(
        [&] { m_window->Tab_Harcama->Grp_Islemler->Btn_Guncelle->click(); },
        [&](TFrm_Kart_Harcama &window) {
            type(window, "HARCAMA", "222");
            window.Btn_Tamam->click();
            QCOMPARE(messages.texts().size(), 1);
            QVERIFY2(messages.last().text.startsWith("Kayıt şu anda başka bir kullanıcı"),
                     qPrintable(messages.last().text));
            QVERIFY(window.isVisible());
            // The other copy finishes; this one gives up its change.
            otherCopy.commitRetaining();
            window.Btn_Iptal->click();
        }));
    QCOMPARE(select("SELECT HARCAMA FROM KREDI_KART_HARCAMA WHERE ID = 1").toDouble(), 111.0);
    QCOMPARE(m_dm->Tbl_Kart_Harcama.value("HARCAMA").toDouble(), 111.0);
    // Both copies' committed payments stand.
    QCOMPARE(otherCopy.selectValue("SELECT COUNT(*) FROM KREDI_KART_ODEME").toInt(), 1);
}

// Two copies writing instalment plans at the same moment never share a plan number.
void TestEntryWindows::plansWrittenAtOnceOnTheServerGetTheirOwnNumbers()
{
    SERVER_COMPANY(server)
    fb::Connection setup;
    setup.open(*server);
    setup.execute("INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_LIMITI, AKTIF) VALUES (1, "
                  "'ORTAK KART', 1000, 1)");
    setup.commitRetaining();
    constexpr int plansPerCopy = 5;
    QList<qint64> numbers[2];
    QString errors[2];
    const auto copy = [&](int which) {
        try {
            TFrm_DataModule module;
            module.Database.setParameters(*server);
            module.Database.open();
            module.Tbl_Kredi_Karti.open();
            Ledger ledger(module, QString("KULLANICI %1").arg(which));
            Ledger::PlanRecord record;
            record.date = today;
            for (int i = 0; i < plansPerCopy; ++i)
                numbers[which].append(ledger.writePlan(
                    record, {{today, 5}, {today.addMonths(1), 5}}, QDateTime::currentDateTime()));
        } catch (const fb::Error &error) {
            errors[which] = error.text();
        }
    };
    std::unique_ptr<QThread> first(QThread::create(copy, 0));
    std::unique_ptr<QThread> second(QThread::create(copy, 1));
    first->start();
    second->start();
    first->wait();
    second->wait();
    QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
    QList<qint64> all = numbers[0] + numbers[1];
    std::sort(all.begin(), all.end());
    QCOMPARE(std::adjacent_find(all.begin(), all.end()), all.end());
    QCOMPARE(setup.selectValue("SELECT COUNT(DISTINCT TAKSIT_ID) FROM KREDI_KART_HARCAMA").toInt(),
             2 * plansPerCopy);
}

QTEST_MAIN(TestEntryWindows)
#include "tst_entrywindows.moc"
