/*
 * Exercises the main window end to end on scratch registry and company databases with today fixed.
 * Before each test, init logs in an administrator and loads five cards (one inactive, one hanging
 * under another) with spendings and payments chosen so that sums, periods and day counts can be
 * traced. openWindow is called by each test itself, so tests that change data, rights or settings
 * do so before the window reads them. Modal windows are answered through a polling timer and
 * messages are captured by MessageRecorder; cleanup deletes the window before the program it was
 * built on.
 */
#include "admin/TFrm_Firma_Tanimlari.h"
#include "admin/TFrm_Kullanici.h"
#include "data/TFrm_DataModule.h"
#include "data/TFrm_DataModule_Firma.h"
#include "data/fb/Runtime.h"
#include "main/PrintMenu.h"
#include "main/TFRMANAFORM.h"
#include "main/TFRMHAKKINDA.h"
#include "main/TFrm_Acilis_Uyari.h"
#include "main/charts/CategoryChart.h"
#include "main/tabs/PaymentListTab.h"
#include "main/tabs/PeriodFilter.h"
#include "main/tabs/SpendingListTab.h"
#include "reports/TFrm_DataModule_Rapor.h"
#include "support/InkCheck.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/DataTree.h"
#include "ui/Editors.h"
#include "ui/Messages.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <memory>

// The main window on a real registry and company database: the card tree, the selected card's
// detail panel and lists, the toolbar, the start-up warnings, the rights of the definitions
// menu and the exit command.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void treeHangsSupplementaryCardsUnderTheirMainCard();
    void selectedCardFillsTheDetailPanel_data();
    void selectedCardFillsTheDetailPanel();
    void selectedCardSetsThePeriodOfTheSpendingsAndTheDistribution();
    void withoutActiveCardsEverythingIsEmpty();
    void detailPanelAndHeadersShowTheirTextsWhole();
    void programFormatsHoldInTheWholeProgram();
    void toolbarInItsOrderSwitchesTabs();
    void windowCoversTheWorkArea();
    void cardPanelKeepsItsWidthAndTheTreeTakesAFoldedDonutsRoom();
    void startUpOpensTheWarningsOnlyForExactTrue_data();
    void startUpOpensTheWarningsOnlyForExactTrue();
    void definitionsNeedTheAdministratorRight_data();
    void definitionsNeedTheAdministratorRight();
    void exitAsksFirst();
    void closeBoxClosesWithoutAsking();
    void warningsButtonOpensWhateverTheFlag();
    void aboutBoxShowsProductVersionAndLicences();

private:
    void execute(const QString &sql, const QVariantMap &parameters = {});
    void openWindow();
    void selectCard(qint64 id);
    // Runs `check` on the next modal window to appear, while the returned watcher lives.
    [[nodiscard]] std::unique_ptr<QTimer> onNextModal(std::function<void(QWidget *)> check);

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    // Raw pointers into m_program; they are cleared in cleanup, and before any reset of m_program,
    // so neither dangles.
    TFrm_DataModule_Firma *m_registry = nullptr;
    TFrm_DataModule *m_dm = nullptr;
    QPointer<TFRMANAFORM> m_window;
};

void TestMainWindow::init()
{
    m_folder = std::make_unique<TestFolder>();
    QDir(m_folder->path()).mkpath(QStringLiteral("Ayarlar"));
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    m_program->context.setToday(QDate(2023, 3, 20));
    m_registry = &m_program->registry;
    m_dm = &m_program->company;
    m_registry->IBDatabase.setParameters(
        TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    m_registry->IBDatabase.open();
    m_registry->IBDatabase.connection().execute("INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, "
                                                "YONETICI) VALUES (1, 'ADMIN', 'x', 'True')");
    m_registry->IBDatabase.commitRetaining();
    // Logged in before the company database opens; a test that changes the user's rights logs in
    // again afterwards.
    QVERIFY(m_program->logIn("ADMIN"));

    m_dm->Database.setParameters(TestDatabases::createCompany(m_folder->file("C1.FDB")));
    m_dm->Database.open();

    // 1 main card with 2 under it; 3 without movements; 4 paid more than spent; 5 inactive.
    const QList<QVariantList> cards{{1, QVariant(), "ANA KART", 5, 15, 10000, 1},
                                    {2, 1, "EK KART", 5, 15, 2000, 1},
                                    {3, QVariant(), "BOŞ KART", 25, 5, 5000, 1},
                                    {4, QVariant(), "FAZLA ÖDENMİŞ", 1, 10, 1000, 1},
                                    {5, QVariant(), "KAPALI KART", 5, 15, 1000, 0}};
    // Every card shares number, type, bank, name and holder, so the detail panel tells cards apart
    // only by description and the dated fields.
    for (const QVariantList &card : cards)
        execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_NO, KART_TURU, "
                "BANKA_ADI, "
                "KART_ADI, KART_SAHIBI, HESAP_KESIM_TARIHI, SON_ODEME_TARIHI, KART_LIMITI, AKTIF) "
                "VALUES (:ID, :EK, :ACIKLAMA, '4000 1234', 'VISA', 'MAVİ BANKA', 'ALTIN', 'AYŞE', "
                ":K, :S, "
                ":LIMIT, :AKTIF)",
                {{"ID", card[0]},
                 {"EK", card[1]},
                 {"ACIKLAMA", card[2]},
                 {"K", card[3]},
                 {"S", card[4]},
                 {"LIMIT", card[5]},
                 {"AKTIF", card[6]}});
    // Card 1: three spendings valued in the period 05.03.2023-05.04.2023 (one without a
    // category), one before it, and a payment.
    const QList<QVariantList> spendings{{1, 1, QDate(2023, 3, 5), 100.0, "GIDA"},
                                        {2, 1, QDate(2023, 3, 10), 250.5, "AKARYAKIT"},
                                        {3, 1, QDate(2023, 4, 5), 10.0, QVariant()},
                                        {4, 1, QDate(2023, 2, 20), 40.0, "GIDA"},
                                        {5, 4, QDate(2023, 3, 1), 100.0, "GIDA"}};
    // TARIH and VALOR both take the given date, and ASIL_KART_ID equals KART_ID, so each spending
    // counts on its own card.
    for (const QVariantList &spending : spendings)
        execute(
            "INSERT INTO KREDI_KART_HARCAMA (ID, KART_ID, ASIL_KART_ID, TARIH, VALOR, "
            "HAREKET_TIPI, "
            "HARCAMA, NEVI) VALUES (:ID, :KART, :KART, :VALOR, :VALOR, 'ALIŞVERİŞ', :TUTAR, :NEVI)",
            {{"ID", spending[0]},
             {"KART", spending[1]},
             {"VALOR", spending[2]},
             {"TUTAR", spending[3]},
             {"NEVI", spending[4]}});
    // Card 1 paid 60 and card 4 paid 350, card 4 thereby paying more than its 100 spent.
    const QList<QVariantList> payments{{1, 1, 60.0}, {2, 4, 350.0}};
    for (const QVariantList &payment : payments)
        execute(
            "INSERT INTO KREDI_KART_ODEME (ID, KART_ID, ASIL_KART_ID, TARIH, HAREKET_TIPI, ODEME) "
            "VALUES (:ID, :KART, :KART, '2023-03-01', 'NAKİT ÖDEME', :TUTAR)",
            {{"ID", payment[0]}, {"KART", payment[1]}, {"TUTAR", payment[2]}});
    m_dm->Database.commitRetaining();
}

void TestMainWindow::cleanup()
{
    delete m_window;
    m_registry = nullptr;
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestMainWindow::execute(const QString &sql, const QVariantMap &parameters)
{
    // Runs uncommitted; callers commit themselves, or rely on the connection committing when it
    // closes.
    m_dm->Database.connection().execute(sql, parameters);
}

void TestMainWindow::openWindow()
{
    m_window = new TFRMANAFORM(m_program->context);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestMainWindow::selectCard(qint64 id)
{
    DataTree *tree = m_window->Tree_Kart;
    // A linear scan for the dataset row holding the ID, since the tree is addressed by dataset
    // row.
    const int row = [&] {
        for (int r = 0; r < m_dm->Tbl_Kredi_Karti.recordCount(); ++r)
            if (m_dm->Tbl_Kredi_Karti.value(r, m_dm->Tbl_Kredi_Karti.fieldIndex("ID"))
                    .toLongLong() == id)
                return r;
        return -1;
    }();
    QVERIFY(row >= 0);
    // Moving the tree's current index is expected to move the dataset cursor, which the comparison
    // below confirms.
    tree->setCurrentIndex(tree->indexOfRow(row));
    QCOMPARE(m_dm->Tbl_Kredi_Karti.value("ID").toLongLong(), id);
}

std::unique_ptr<QTimer> TestMainWindow::onNextModal(std::function<void(QWidget *)> check)
{
    // Polls every 20 ms because the modal's own event loop runs inside the triggering call; the
    // timer is stopped before check so check runs once.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(20);
    connect(timer.get(), &QTimer::timeout, this, [timer = timer.get(), check] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer->stop();
        check(modal);
    });
    timer->start();
    return timer;
}

void TestMainWindow::treeHangsSupplementaryCardsUnderTheirMainCard()
{
    openWindow();
    DataTreeModel *model = m_window->Tree_Kart->treeModel();
    // Active cards only, by ID; card 2 under card 1.
    QCOMPARE(model->rowCount(), 3);
    const QModelIndex main = model->index(0, 0);
    QCOMPARE(main.data().toString(), QStringLiteral("ANA KART"));
    QCOMPARE(main.data(DataTreeModel::PreviewRole).toString(), QStringLiteral("4000 1234"));
    QCOMPARE(model->rowCount(main), 1);
    QCOMPARE(model->index(0, 0, main).data().toString(), QStringLiteral("EK KART"));
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(),
             QStringLiteral("Kredi Kartları Listesi"));

    // Expanded by default; the two menu actions fold and unfold the supplementary cards.
    QVERIFY(m_window->Tree_Kart->isExpanded(main));
    m_window->Mn_Ek_Kartlari_Gizle->trigger();
    QVERIFY(!m_window->Tree_Kart->isExpanded(main));
    m_window->Mn_Tum_Kartlar->trigger();
    QVERIFY(m_window->Tree_Kart->isExpanded(main));
    // The card definitions window opens from the tree's menu too.
    QVERIFY(m_window->Mn_Kredi_Kartlari->isEnabled());
}

void TestMainWindow::selectedCardFillsTheDetailPanel_data()
{
    QTest::addColumn<qint64>("card");
    QTest::addColumn<QStringList>("dateLines"); // cut-off line, count, due line, count
    QTest::addColumn<QStringList>("totals");    // Harcamalar, Ödemeler, Bakiye, Açık Limit
    // Card 1 worked through: spendings 100 + 250.5 + 10 + 40 = 400,50 (the one before the period
    // included), payment 60, balance 60 − 400.50 = −340,50, open limit 10000 − 340.50 = 9.659,50.
    // Cut-off day 5 lies 16 days ahead and due day 15 lies 26 days ahead.
    QTest::newRow("spent and paid") << qint64(1)
                                    << QStringList{"Hesap Kesim Günü: 05.04.2023", "16 Gün Kaldı.",
                                                   "Son Ödeme Günü  : 15.04.2023", "26 Gün Kaldı."}
                                    << QStringList{"400,50", "60,00", "-340,50", "9.659,50"};
    // Without movements the four totals stay empty rather than showing 0,00; day 25 is 5 days
    // ahead this month, and due day 5 is 16 days ahead next month.
    QTest::newRow("no movements") << qint64(3)
                                  << QStringList{"Hesap Kesim Günü: 25.03.2023", "5 Gün Kaldı.",
                                                 "Son Ödeme Günü  : 05.04.2023", "16 Gün Kaldı."}
                                  << QStringList{"", "", "", ""};
    // Balance 350 − 100 = 250,00 and open limit 1000 + 250 = 1.250,00; cut-off day 1 is 12 days
    // ahead, due day 10 is 21 days ahead.
    QTest::newRow("paid more than spent")
        << qint64(4)
        << QStringList{"Hesap Kesim Günü: 01.04.2023", "12 Gün Kaldı.",
                       "Son Ödeme Günü  : 10.04.2023", "21 Gün Kaldı."}
        << QStringList{"100,00", "350,00", "250,00", "1.250,00"};
}

void TestMainWindow::selectedCardFillsTheDetailPanel()
{
    QFETCH(qint64, card);
    QFETCH(QStringList, dateLines);
    QFETCH(QStringList, totals);
    openWindow();
    // Coming from another card shows that the panel refills on a change of card, not only on the
    // first load.
    selectCard(card == 1 ? 3 : 1); // come from another card
    selectCard(card);

    QCOMPARE(m_window->Edt_Kart_Aciklama->text(),
             m_dm->Tbl_Kredi_Karti.value("KART_ACIKLAMA").toString());
    QCOMPARE(m_window->Edt_Kart_Turu->text(), QStringLiteral("VISA"));
    QCOMPARE(m_window->Edt_Kart_No->text(), QStringLiteral("4000 1234"));
    QCOMPARE(m_window->Edt_Banka_Adi->text(), QStringLiteral("MAVİ BANKA"));
    QCOMPARE(m_window->Edt_Kart_Adi->text(), QStringLiteral("ALTIN"));
    QCOMPARE(m_window->Edt_Kart_Sahibi->text(), QStringLiteral("AYŞE"));
    QCOMPARE(
        (QStringList{m_window->Lbl_Hesap_Kesim->text(), m_window->Lbl_Hesap_Kesim_Kalan->text(),
                     m_window->Lbl_Son_Odeme->text(), m_window->Lbl_Son_Odeme_Kalan->text()}),
        dateLines);
    // The cut-off count is shown in bold blue.
    QCOMPARE(m_window->Lbl_Hesap_Kesim_Kalan->palette().color(QPalette::WindowText),
             QColor(Qt::blue));
    QVERIFY(m_window->Lbl_Hesap_Kesim_Kalan->font().bold());
    QCOMPARE((QStringList{m_window->Edt_Harcamalar->text(), m_window->Edt_Odemeler->text(),
                          m_window->Edt_Bakiye->text(), m_window->Edt_Acik_Limit->text()}),
             totals);
}

void TestMainWindow::selectedCardSetsThePeriodOfTheSpendingsAndTheDistribution()
{
    openWindow();
    // Passing from card 3 to card 1 sets both lists' period from card 1's cut-off day 5: from the
    // last such day to the next.
    selectCard(3);
    selectCard(1);
    for (PeriodFilter *period :
         {m_window->Tab_Harcama->Grp_Tarih, m_window->Tab_Odeme->Grp_Tarih}) {
        QCOMPARE(period->Edt_Baslangic->value().toDate(), QDate(2023, 3, 5));
        QCOMPARE(period->Edt_Bitis->value().toDate(), QDate(2023, 4, 5));
    }

    const auto distribution = [this] {
        QMap<QString, double> sums;
        Dataset &dataset = m_dm->Tbl_Kart_Dagilim;
        for (int row = 0; row < dataset.recordCount(); ++row)
            sums.insert(dataset.value(row, dataset.fieldIndex("NEVI")).toString(),
                        dataset.value(row, dataset.fieldIndex("DAGILIM")).toDouble());
        return sums;
    };
    // Both ends of the period count; the spending without a category is left out.
    QCOMPARE(m_dm->Tbl_Kart_Harcama.recordCount(), 3);
    // Spendings 1, 2 and 3 fall in the period; 250.5 + 100 gives the footer's 350,50.
    QCOMPARE(distribution(), (QMap<QString, double>{{"AKARYAKIT", 250.5}, {"GIDA", 100.0}}));
    QCOMPARE(m_window->Grid_Dagilim->footerText(m_window->Grid_Dagilim->columnOf("DAGILIM")),
             QStringLiteral("350,50"));

    // "Tümünü Listele" widens both, "Sorgula" narrows them again, and so does Escape in the tab.
    PeriodFilter *period = m_window->Tab_Harcama->Grp_Tarih;
    period->Btn_Tumunu_Listele->click();
    // All four spendings, so GIDA becomes 100 + 40 = 140.
    QCOMPARE(m_dm->Tbl_Kart_Harcama.recordCount(), 4);
    QCOMPARE(distribution(), (QMap<QString, double>{{"AKARYAKIT", 250.5}, {"GIDA", 140.0}}));
    period->Btn_Sorgula->click();
    QCOMPARE(m_dm->Tbl_Kart_Harcama.recordCount(), 3);
    period->Btn_Tumunu_Listele->click();
    period->Edt_Bitis->setFocus();
    // Escape in the end editor narrows back to the card's period, as Sorgula does.
    QTest::keyClick(period->Edt_Bitis, Qt::Key_Escape);
    QCOMPARE(m_dm->Tbl_Kart_Harcama.recordCount(), 3);
}

// The dots and accents of Turkish capitals and the tails of descenders are drawn whole in the
// detail panel's lines and boxes, and the headers' explanations wrap in a narrow panel instead
// of being cut off.
void TestMainWindow::detailPanelAndHeadersShowTheirTextsWhole()
{
    openWindow();
    const QString letters = QStringLiteral("İÖÜÇŞĞ gjpşç");
    QStringList faults;
    for (QLabel *label : {m_window->Lbl_Hesap_Kesim, m_window->Lbl_Hesap_Kesim_Kalan,
                          m_window->Lbl_Son_Odeme, m_window->Lbl_Son_Odeme_Kalan}) {
        const QString missing = InkCheck::missing(
            label, label->font(), letters, [label](const QString &text) { label->setText(text); });
        if (!missing.isEmpty())
            faults << label->objectName() + QStringLiteral(" ") + missing;
    }
    for (QLineEdit *box :
         {m_window->Edt_Kart_Aciklama, m_window->Edt_Kart_Limiti, m_window->Edt_Banka_Adi}) {
        // Short enough for the narrowest box on the small test screen.
        const QString missing =
            InkCheck::missing(box, box->font(), QStringLiteral("Öş"),
                              [box](const QString &text) { box->setText(text); });
        if (!missing.isEmpty())
            faults << QStringLiteral("box ") + missing;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));

    // The left panel at its designed width: the explanation wraps and is as tall as it needs.
    m_window->Splitter->setSizes({244, 1000});
    // Labels are picked by their text beginning with "Kredi kartı", not by object name.
    for (QLabel *label : m_window->findChildren<QLabel *>()) {
        if (!label->text().startsWith(QStringLiteral("Kredi kartı")))
            continue;
        QVERIFY(label->wordWrap());
        // QTRY, because the wrapped height settles only after the resized splitter's layout has
        // run.
        QTRY_VERIFY2(label->heightForWidth(label->width()) <= label->height(),
                     qPrintable(label->text()));
    }
}

// The main window fixes the program's formats: Qt's own editors and dialogs read them from the
// system locale, the program's own code from the default one.
void TestMainWindow::programFormatsHoldInTheWholeProgram()
{
    openWindow();
    const QDate date(2023, 3, 5);
    const QTime time(9, 5, 7);
    // The default and the system locale both give the dotted date, the colon time, dot grouping
    // with a decimal comma, and the month name.
    for (const QLocale &locale : {QLocale(), QLocale::system()}) {
        QCOMPARE(locale.toString(date, QLocale::ShortFormat), QStringLiteral("05.03.2023"));
        QCOMPARE(locale.toString(time, QLocale::LongFormat), QStringLiteral("09:05:07"));
        QCOMPARE(locale.toString(1234.5, 'f', 2), QStringLiteral("1.234,50"));
        QCOMPARE(locale.monthName(3), QStringLiteral("Mart"));
    }
}

void TestMainWindow::withoutActiveCardsEverythingIsEmpty()
{
    // Every card is made inactive and committed before the window opens.
    execute("UPDATE KREDI_KARTI SET AKTIF = 0");
    m_dm->Database.commitRetaining();
    openWindow();
    QCOMPARE(m_window->Tree_Kart->treeModel()->rowCount(), 0);
    // Every read-only box is empty; editable boxes are not checked.
    for (QLineEdit *box : m_window->findChildren<QLineEdit *>())
        if (box->isReadOnly())
            QVERIFY2(box->text().isEmpty(), qPrintable(box->text()));
    // The label prefixes remain without a date, and the Son Ödeme prefix here has no padding
    // spaces, unlike the filled label.
    QCOMPARE(m_window->Lbl_Hesap_Kesim->text(), QStringLiteral("Hesap Kesim Günü: "));
    QCOMPARE(m_window->Lbl_Son_Odeme->text(), QStringLiteral("Son Ödeme Günü: "));
    QVERIFY(m_window->Lbl_Hesap_Kesim_Kalan->text().isEmpty());
}

void TestMainWindow::toolbarInItsOrderSwitchesTabs()
{
    openWindow();
    QStringList captions;
    // Separators are recorded as "|", and each captioned action's tooltip repeats its caption.
    for (QAction *action : m_window->ToolBar->actions()) {
        if (action->isSeparator())
            captions << "|";
        else if (!action->text().isEmpty())
            captions << action->text();
        if (!action->text().isEmpty())
            QCOMPARE(action->toolTip(), action->text());
    }
    QCOMPARE(captions.join(','),
             QStringLiteral("Kredi Kartları,|,Harcamalar,Ödemeler,|,Kart Arama,|,İşlemler,Analiz,"
                            "Toplamlar,Hareketler,|,Excel'le Aktar,Yazdır,|,Uyarı,Tanımlar,"
                            "Hakkında,Programdan Çıkış"));
    QStringList definitions;
    for (QAction *action : m_window->pm_tanimlar->actions())
        definitions << (action->isSeparator() ? QStringLiteral("|") : action->text());
    QCOMPARE(definitions.join(','),
             QStringLiteral("Nevi Tanımları,Personel Tanımaları,Banka Tanımları,|,"
                            "Kullanıcı Tanımları,Şirketim"));
    // Seven reports, four separators and "Çıktı Tasarla" (tst_reportmenu runs them).
    QCOMPARE(m_window->pm_yazdir->actions().size(), 12);

    // The window starts on the selected card's tab.
    QCOMPARE(m_window->Pc_Ana->currentIndex(), int(TFRMANAFORM::SeciliKartIslemleri));
    // Ödemeler switches the inner card tab; Toplamlar, Hareketler and Analiz switch the outer tab.
    m_window->Btn_Odemeler->trigger();
    QCOMPARE(m_window->Pc_Kart->currentIndex(), int(TFRMANAFORM::OdemeListesi));
    m_window->Btn_Toplamlar->trigger();
    QCOMPARE(m_window->Pc_Ana->currentIndex(), int(TFRMANAFORM::KartToplamRaporu));
    m_window->Btn_Hareketler->trigger();
    QCOMPARE(m_window->Pc_Ana->currentIndex(), int(TFRMANAFORM::KartHareketleriTumu));
    m_window->Btn_Analiz->trigger();
    QCOMPARE(m_window->Pc_Ana->currentIndex(), int(TFRMANAFORM::HesapKesimSonOdeme));
    // Coming back to the card's own tab starts on its spending list.
    m_window->Btn_Islemler->trigger();
    QCOMPARE(m_window->Pc_Ana->currentIndex(), int(TFRMANAFORM::SeciliKartIslemleri));
    QCOMPARE(m_window->Pc_Kart->currentIndex(), int(TFRMANAFORM::HarcamaListesi));
    m_window->Btn_Odemeler->trigger();
    m_window->Btn_Harcamalar->trigger();
    QCOMPARE(m_window->Pc_Kart->currentIndex(), int(TFRMANAFORM::HarcamaListesi));
}

void TestMainWindow::windowCoversTheWorkArea()
{
    openWindow();
    const QRect area = m_window->screen()->availableGeometry();
    // The frame, not just the client area, equals the available geometry, and maximising is not
    // offered.
    QCOMPARE(m_window->frameGeometry(), area);
    QVERIFY(!(m_window->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(m_window->windowFlags() & Qt::WindowMinimizeButtonHint);
}

// The card panel starts at its designed width and, once the user has moved it, at the width they
// left it; a folded donut leaves no grey gap under the card tree.
void TestMainWindow::cardPanelKeepsItsWidthAndTheTreeTakesAFoldedDonutsRoom()
{
    const auto open = [this] {
        openWindow();
        // A fixed size makes the splitter widths of the two windows comparable.
        m_window->setFixedSize(1280, 760);
        QApplication::processEvents();
    };
    open();
    QSplitter *splitter = m_window->Splitter;
    QCOMPARE(splitter->sizes().constFirst(), 244);

    QSplitterHandle *handle = splitter->handle(1);
    const QPoint from = handle->rect().center();
    // The handle is dragged 60 pixels right; only a lower bound on the new width is checked.
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + QPoint(60, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(60, 0));
    const int moved = splitter->sizes().constFirst();
    QVERIFY2(moved > 280, qPrintable(QString::number(moved)));
    // Deleting and reopening shows that the moved width carries over to the next window.
    delete m_window.data();
    open();
    QCOMPARE(m_window->Splitter->sizes().constFirst(), moved);

    CategoryChart *chart = m_window->Chart_Kategori;
    QVERIFY(chart->isChartShown());
    const int tree = m_window->Tree_Kart->height();
    const int donut = chart->height();
    chart->setChartShown(false);
    QApplication::processEvents();
    const int header = chart->height();
    QVERIFY2(header < donut / 2, qPrintable(QString("%1 of %2").arg(header).arg(donut)));
    // The tree grows by exactly the room the chart gives up, donut height minus header height.
    QCOMPARE(m_window->Tree_Kart->height(), tree + donut - header);
    chart->setChartShown(true);
    QApplication::processEvents();
    QCOMPARE(chart->height(), donut);
}

void TestMainWindow::startUpOpensTheWarningsOnlyForExactTrue_data()
{
    QTest::addColumn<QString>("durum");
    QTest::addColumn<bool>("opens");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("true") << "true" << false;
    QTest::newRow("False") << "False" << false;
}

void TestMainWindow::startUpOpensTheWarningsOnlyForExactTrue()
{
    QFETCH(QString, durum);
    QFETCH(bool, opens);
    QFile ini(m_folder->file("Ayarlar/Acilis.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // The flag is written to Acilis.ini before startUp reads it.
    ini.write(QStringLiteral("[VADE_LISTE]\nDURUM=%1\n").arg(durum).toUtf8());
    ini.close();

    bool opened = false;
    bool mainWindowShown = false;
    // Records whether the modal is the warnings window, and whether the main window was already
    // visible when that modal appeared.
    const auto watcher = onNextModal([&](QWidget *modal) {
        auto *warnings = qobject_cast<TFrm_Acilis_Uyari *>(modal);
        opened = warnings != nullptr;
        mainWindowShown =
            m_program->context.mainWindow() && m_program->context.mainWindow()->isVisible();
        if (warnings)
            warnings->Btn_Kapat->click();
        else
            modal->close();
    });
    m_window = TFRMANAFORM::startUp(m_program->context);
    if (!opens)
        QTest::qWait(100); // the warnings window would have opened inside startUp()
    QCOMPARE(opened, opens);
    // When the warnings window opens, the main window is already visible; when none opens,
    // mainWindowShown stays false.
    QCOMPARE(mainWindowShown, opens);
    QVERIFY(m_window && m_window->isVisible());
    // No modal is left open once startUp has returned.
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindow::definitionsNeedTheAdministratorRight_data()
{
    QTest::addColumn<QString>("yonetici");
    QTest::addColumn<bool>("granted");
    QTest::newRow("True") << "True" << true;
    QTest::newRow("true") << "true" << false;
    QTest::newRow("False") << "False" << false;
}

void TestMainWindow::definitionsNeedTheAdministratorRight()
{
    QFETCH(QString, yonetici);
    QFETCH(bool, granted);
    // The single user's YONETICI is rewritten and the login repeated so the new value is read.
    m_registry->IBDatabase.connection().execute("UPDATE KULLANICI SET YONETICI = :Y",
                                                {{"Y", yonetici}});
    m_registry->IBDatabase.commitRetaining();
    QVERIFY(m_program->logIn("ADMIN"));
    openWindow();

    // Each item gets its own recorder and watcher, so messages and opened windows cannot carry
    // over from one item to the other.
    for (QAction *item : {m_window->Mn_Kullanici_Tanimlari, m_window->Mn_Sirketim}) {
        MessageRecorder messages;
        QString opened;
        const auto watcher = onNextModal([&](QWidget *modal) {
            opened = QString::fromLatin1(modal->metaObject()->className());
            if (auto *users = qobject_cast<TFrm_Kullanici *>(modal))
                users->Btn_Kapat->click();
            else if (auto *companies = qobject_cast<TFrm_Firma_Tanimlari *>(modal))
                companies->Btn_Kapat->click();
        });
        item->trigger();
        if (granted) {
            QCOMPARE(opened, item == m_window->Mn_Sirketim ? QStringLiteral("TFrm_Firma_Tanimlari")
                                                           : QStringLiteral("TFrm_Kullanici"));
            QVERIFY(messages.isEmpty());
        } else {
            // A short wait, so a window opening late would still be recorded.
            QTest::qWait(50);
            QVERIFY(opened.isEmpty());
            // Only the exact text "True" grants; "true" is refused just like "False".
            QCOMPARE(messages.texts(), QStringList{"Giriş Yetkiniz Yok !"});
            QCOMPARE(messages.last().kind, Messages::Kind::Warning);
        }
    }
}

void TestMainWindow::exitAsksFirst()
{
    openWindow();
    {
        MessageRecorder messages;
        // The question is answered no: the window stays up and the company database stays open.
        messages.answer({false});
        m_window->Btn_Cikis->trigger();
        QCOMPARE(messages.texts(), QStringList{"Programdan çıkmak istiyor musunuz?"});
        QCOMPARE(messages.last().caption, QStringLiteral("Uyarı"));
        QCOMPARE(messages.last().kind, Messages::Kind::Question);
    }
    QVERIFY(m_window->isVisible());
    QVERIFY(m_dm->Database.isOpen());

    // Work still pending on the connection is committed when it closes.
    execute("UPDATE KREDI_KARTI SET KART_ADI = 'YENİ' WHERE ID = 3");
    MessageRecorder messages;
    messages.answer({true});
    m_window->Btn_Cikis->trigger();
    QVERIFY(!m_dm->Database.isOpen());
    // QTRY, because the window is deleted only after the triggering call has returned.
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(!m_program->context.mainWindow());
    m_dm->Database.open();
    QCOMPARE(m_dm->Database.connection()
                 .selectValue("SELECT KART_ADI FROM KREDI_KARTI WHERE ID = 3")
                 .toString(),
             QStringLiteral("YENİ"));
}

// The close box asks nothing; the connection stays open until the program ends, and closing it
// then commits what is pending.
void TestMainWindow::closeBoxClosesWithoutAsking()
{
    openWindow();
    execute("UPDATE KREDI_KARTI SET KART_ADI = 'KAPANIŞTA' WHERE ID = 3");
    MessageRecorder messages;
    QVERIFY(m_window->close());
    QVERIFY(messages.isEmpty());
    QTRY_VERIFY(m_window.isNull());
    // Unlike the exit command, the close box leaves the company connection open.
    QVERIFY(m_dm->Database.isOpen());

    // The parameters are taken before m_program is reset and the pointers into it cleared; a
    // separate connection then reads the stored value.
    const fb::ConnectionParameters parameters = TestDatabases::parameters(m_folder->file("C1.FDB"));
    m_registry = nullptr;
    m_dm = nullptr;
    m_program.reset();
    fb::Connection check;
    check.open(parameters);
    QCOMPARE(check.selectValue("SELECT KART_ADI FROM KREDI_KARTI WHERE ID = 3").toString(),
             QStringLiteral("KAPANIŞTA"));
    check.close();
}

void TestMainWindow::warningsButtonOpensWhateverTheFlag()
{
    QFile ini(m_folder->file("Ayarlar/Acilis.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // With DURUM=False, start-up would not open the warnings, yet the button still opens them.
    ini.write("[VADE_LISTE]\nDURUM=False\n");
    ini.close();
    openWindow();
    bool opened = false;
    const auto watcher = onNextModal([&](QWidget *modal) {
        auto *warnings = qobject_cast<TFrm_Acilis_Uyari *>(modal);
        opened = warnings != nullptr;
        if (warnings)
            warnings->Btn_Kapat->click();
        else
            modal->close();
    });
    m_window->Btn_Uyari->trigger();
    QVERIFY(opened);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestMainWindow::aboutBoxShowsProductVersionAndLicences()
{
    openWindow();
    QString version;
    QString licence;
    QString libraries;
    // The about box's labels are read, then the box is closed with its own button.
    const auto watcher = onNextModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<TFRMHAKKINDA *>(modal)) {
            version = box->Lbl_Urun->text() + QLatin1Char(' ') + box->Lbl_Surum->text();
            licence = box->Lbl_Lisans->text();
            libraries = box->Lbl_Kutuphaneler->text();
            box->Btn_Tamam->click();
        } else {
            modal->close();
        }
    });
    m_window->Btn_Hakkinda->trigger();
    // The product label and the version label are joined by a single space.
    QCOMPARE(version, QStringLiteral("Pelvora Sürüm 1.0.3.3"));
    // The program's licence, and the libraries it links with theirs.
    QVERIFY(licence.contains(QStringLiteral("MPL-2.0")));
    QVERIFY(libraries.contains(QStringLiteral("Qt 6")) && libraries.contains("LGPL-3"));
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
