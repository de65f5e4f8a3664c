#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "ledger/TFrm_Taksit_Giris.h"
#include "support/InkCheck.h"
#include "support/TestContext.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/Editors.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"
#include "ui/VerticalGrid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <memory>

using Mode = TFrm_Taksit_Giris::Mode;

namespace {

const QDate today(2024, 1, 10);

} // namespace

// The instalment window on a real company database, driven through its widgets: the record
// typed into its grid, "Taksitlendir", the plan list corrected in place, "&Tamam" and
// "İ&ptal", and the rights of the two menu items. A second connection checks what is
// committed.
class TestInstalmentWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void opensOnAFreshRecordWithItsTextsWhole();
    void planOfTwelve_data();
    void planOfTwelve();
    void editedLineIsStoredWhileTheTextsKeepTheTotal();
    void cancelledWindowWritesNothing();
    void failedWriteKeepsTheWindowAndWritesNothing();
    void nothingToPlan_data();
    void nothingToPlan();
    void menuItemsCheckTheAddRight_data();
    void menuItemsCheckTheAddRight();

private:
    void openWindow(Mode mode);
    // Focuses the record's row of `field` and waits for its editor.
    QWidget *editorOf(const QString &field);
    // Types into the row of `field` as a user would (replacing what is there) and leaves it
    // with Enter; an empty text empties it.
    void typeInto(const QString &field, const QString &text);
    void choose(const QString &field, const QString &shown);
    // Types into a cell of the plan list and leaves its editor open.
    void typeIntoPlan(int row, const QString &field, const QString &text);
    QStringList planColumn(const QString &field) const;
    QVariant committed(const QString &sql, const QVariantMap &parameters = {});

    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TestContext> m_program;
    TFrm_DataModule *m_dm = nullptr;
    std::unique_ptr<fb::Connection> m_checker;
    QPointer<TFrm_Taksit_Giris> m_window;
};

void TestInstalmentWindow::init()
{
    m_folder = std::make_unique<TestFolder>();
    QDir(m_folder->path()).mkpath(QStringLiteral("Ayarlar"));
    m_program = std::make_unique<TestContext>(Settings(m_folder->file("Ayarlar")));
    m_program->context.setToday(today);
    TFrm_DataModule_Firma &registry = m_program->registry;
    registry.IBDatabase.setParameters(TestDatabases::createRegistry(m_folder->file("FIRMA.FDB")));
    registry.IBDatabase.open();
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE) VALUES (1, 'AYŞE', 'x', 'True')");
    registry.IBDatabase.connection().execute(
        "INSERT INTO KULLANICI (ID, KULLANICI_ADI, SIFRE, EKLE, DEGISTIR, SIL, YONETICI) "
        "VALUES (2, 'VELİ', 'x', 'False', 'True', 'True', 'True')");
    registry.IBDatabase.commitRetaining();
    QVERIFY(m_program->logIn("AYŞE"));

    m_dm = &m_program->company;
    const fb::ConnectionParameters company = TestDatabases::createCompany(m_folder->file("C1.FDB"));
    m_dm->Database.setParameters(company);
    m_dm->Database.open();
    fb::Connection &db = m_dm->Database.connection();
    // Card 2 is card 1's supplementary card; the plans are written for card 2.
    db.execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_LIMITI, AKTIF) "
               "VALUES (1, NULL, 'ANA KART', 10000, 1)");
    db.execute("INSERT INTO KREDI_KARTI (ID, EK_KART_ID, KART_ACIKLAMA, KART_LIMITI, AKTIF) "
               "VALUES (2, 1, 'EK KART', 5000, 1)");
    db.execute("INSERT INTO NEVI (ID, NEVI) VALUES (1, 'GİYİM')");
    db.execute("INSERT INTO NEVI (ID, NEVI) VALUES (2, 'YAKIT')");
    db.execute("INSERT INTO PERSONEL (ID, PERSONEL_ADI) VALUES (7, 'ÇAĞLA ÖZ')");
    db.execute("INSERT INTO PERSONEL (ID, PERSONEL_ADI) VALUES (8, 'İSMAİL UÇAR')");
    m_dm->Database.commitRetaining();
    m_dm->Tbl_Kredi_Karti.open();
    QVERIFY(m_dm->Tbl_Kredi_Karti.locate("ID", 2));
    m_dm->Tbl_Kart_Harcama.open();
    m_checker = std::make_unique<fb::Connection>();
    m_checker->open(company);
}

void TestInstalmentWindow::cleanup()
{
    delete m_window;
    m_checker.reset();
    m_dm = nullptr;
    m_program.reset();
    m_folder.reset();
}

void TestInstalmentWindow::openWindow(Mode mode)
{
    m_window = new TFrm_Taksit_Giris(m_program->context, mode);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

QWidget *TestInstalmentWindow::editorOf(const QString &field)
{
    VerticalGrid *grid = m_window->Grd_Taksit;
    const int row = grid->rowOf(field);
    grid->focusRow(row);
    const QModelIndex cell = grid->model()->index(row, 1);
    QWidget *editor = nullptr;
    const bool open = QTest::qWaitFor([&] {
        editor = grid->indexWidget(cell);
        return editor && editor->hasFocus();
    });
    return open ? editor : nullptr;
}

void TestInstalmentWindow::typeInto(const QString &field, const QString &text)
{
    QWidget *editor = editorOf(field);
    QVERIFY(editor);
    if (auto *spin = qobject_cast<QSpinBox *>(editor)) {
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_Delete);
        QTest::keyClicks(spin, text);
        // An emptied spinner is the blank below its minimum, where stepping down ends.
        if (text.isEmpty())
            spin->setValue(spin->minimum());
    } else if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Delete);
        // QTest types ASCII only; Turkish letters are inserted as an input method would.
        if (text.toLatin1() == text.toUtf8())
            QTest::keyClicks(line, text);
        else
            line->insert(text);
    }
    QTest::keyClick(editor, Qt::Key_Return);
}

void TestInstalmentWindow::choose(const QString &field, const QString &shown)
{
    auto *lookup = qobject_cast<LookupEdit *>(editorOf(field));
    QVERIFY(lookup);
    const int index = lookup->findText(shown);
    QVERIFY(index >= 0);
    lookup->setCurrentIndex(index);
    emit lookup->activated(index);
    QTest::keyClick(lookup, Qt::Key_Return);
}

void TestInstalmentWindow::typeIntoPlan(int row, const QString &field, const QString &text)
{
    BandedGrid *plan = m_window->Grd_Plan;
    const int column = plan->columnOf(field);
    plan->setCurrentViewRow(row, column);
    plan->editCurrentCell(column);
    QLineEdit *editor = nullptr;
    QTRY_VERIFY((editor = qobject_cast<QLineEdit *>(
                     plan->viewOf(column)->indexWidget(plan->model()->index(row, column)))));
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

QStringList TestInstalmentWindow::planColumn(const QString &field) const
{
    BandedGrid *grid = m_window->Grd_Plan;
    QStringList texts;
    for (int row = 0; row < grid->rowCount(); ++row)
        texts << grid->cellText(row, grid->columnOf(field)).trimmed();
    return texts;
}

// A value as another copy of the program sees it: committed work only.
QVariant TestInstalmentWindow::committed(const QString &sql, const QVariantMap &parameters)
{
    m_checker->commitRetaining();
    return m_checker->selectValue(sql, parameters);
}

void TestInstalmentWindow::opensOnAFreshRecordWithItsTextsWhole()
{
    openWindow(Mode::Plan);
    QCOMPARE(m_window->windowTitle(), QString("Taksit Girişi"));
    QVERIFY(!(m_window->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(m_window->width() >= 477 && m_window->height() >= 390);
    QCOMPARE(m_window->Grd_Taksit->width(), 257);
    QCOMPARE(m_window->Btn_Tamam->text(), QString("&Tamam"));
    QCOMPARE(m_window->Btn_Iptal->text(), QString("İ&ptal"));

    // Today on both dates, an interval of 30 days, the rest empty; ready for the date.
    const Dataset &fresh = m_window->Tbl_Taksit;
    QCOMPARE(fresh.value("TARIH").toDate(), today);
    QCOMPARE(fresh.value("ILK_TAKSIT").toDate(), today);
    QCOMPARE(fresh.value("VADE_ARALIK").toInt(), 30);
    for (const char *field : {"TUTAR", "HER_AYIN", "TAKSIT_ADET", "NEVI", "PERSONEL_ID"})
        QVERIFY2(fresh.value(field).isNull(), field);
    VerticalGrid *grid = m_window->Grd_Taksit;
    QTRY_COMPARE(grid->focusedRow(), grid->rowOf("TARIH"));
    QTRY_VERIFY(qobject_cast<DateEdit *>(QApplication::focusWidget()));
    QCOMPARE(m_window->Grd_Plan->rowCount(), 0);
    QCOMPARE(m_window->Grd_Plan->footerText(0), QString("Taksit Sayısı : 0"));

    // Escape leaves the window open: only its buttons close it.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(m_window->isVisible());

    // Every caption whole in the record grid, the title included.
    QStringList faults;
    for (int row = 0; row < grid->rowCountDeclared(); ++row) {
        const QString caption = grid->row(row).caption;
        if (caption.isEmpty())
            continue;
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        const QString missing = InkCheck::missing(
            grid->viewport(), grid->font(), caption,
            [grid, row](const QString &text) { grid->setRowCaption(row, text); }, cell);
        grid->setRowCaption(row, caption);
        if (!missing.isEmpty())
            faults << caption + ": " + missing;
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // The staff row shows the name of the staff member whose ID it stores.
    Dataset &record = m_window->Tbl_Taksit;
    const int staffRow = grid->rowOf("PERSONEL_ID");
    const InkCheck::Ink name = InkCheck::drawn(
        grid->viewport(),
        [&record](const QString &text) {
            record.edit();
            record.setValue("PERSONEL_ID", text.isEmpty() ? QVariant() : QVariant(7));
            record.post();
        },
        "ÇAĞLA ÖZ", grid->visualRect(grid->model()->index(staffRow, 1)));
    QVERIFY2(qAbs(name.box.width() - InkCheck::ofText("ÇAĞLA ÖZ", grid->font()).box.width()) <= 2,
             qPrintable(QString::number(name.box.width())));
    // The largest count fits its column beside the sum.
    QTableView *dates = m_window->Grd_Plan->viewOf(0);
    QVERIFY(QFontMetrics(m_window->Grd_Plan->font()).horizontalAdvance("Taksit Sayısı : 999") <
            dates->columnWidth(0) - 8);
}

void TestInstalmentWindow::planOfTwelve_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("firstDate");
    QTest::addColumn<QString>("dayOfMonth");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QStringList>("dates"); // the first three and the last
    QTest::addColumn<double>("writtenAmount");
    QTest::addColumn<QString>("movementType");

    const QString plan = "TAKSİTLİ ALIŞVERİŞ";
    // The day of the first date plays no part; February of a leap year has 29 days.
    QTest::newRow("day of the month 31 from 31.01 of a leap year")
        << Mode::Plan << "31.01.2024"
        << "31"
        << "30" << QStringList{"31.01.2024", "29.02.2024", "31.03.2024", "31.12.2024"} << 100.0
        << plan;
    QTest::newRow("every 30 days when the day is empty")
        << Mode::Plan << "15.01.2023"
        << ""
        << "30" << QStringList{"15.01.2023", "14.02.2023", "16.03.2023", "11.12.2023"} << 100.0
        << plan;
    QTest::newRow("an interval of 0 keeps every line on the first date")
        << Mode::Plan << "20.12.2023"
        << ""
        << "0" << QStringList{"20.12.2023", "20.12.2023", "20.12.2023", "20.12.2023"} << 100.0
        << plan;
    QTest::newRow("cancellation plan: every amount written negated")
        << Mode::Cancellation << "20.12.2023"
        << "5"
        << "30" << QStringList{"20.12.2023", "05.01.2024", "05.02.2024", "05.11.2024"} << -100.0
        << "TAKSİTLİ ALIŞVERİŞ İPTAL";
}

// A purchase of 1.200,05 in 12: eleven lines of 100,00 and the remainder on the last.
void TestInstalmentWindow::planOfTwelve()
{
    QFETCH(Mode, mode);
    QFETCH(QString, firstDate);
    QFETCH(QString, dayOfMonth);
    QFETCH(QString, interval);
    QFETCH(QStringList, dates);
    QFETCH(double, writtenAmount);
    QFETCH(QString, movementType);
    MessageRecorder messages;
    openWindow(mode);
    typeInto("TUTAR", "1.200,05");
    typeInto("ILK_TAKSIT", firstDate);
    typeInto("HER_AYIN", dayOfMonth);
    typeInto("VADE_ARALIK", interval);
    typeInto("TAKSIT_ADET", "12");
    choose("NEVI", "GİYİM");
    typeInto("ACIKLAMA", "MONT ÇARŞI");
    typeInto("ISYERI_NO", "IY-1");
    typeInto("TERMINAL_NO", "T-2");
    typeInto("ONAY_NO", "O-3");
    choose("PERSONEL_ID", "ÇAĞLA ÖZ");
    m_window->Btn_Taksitlendir->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));

    const QStringList shownDates = planColumn("VADE_TARIHI");
    QCOMPARE(shownDates.size(), 12);
    QCOMPARE((QStringList{shownDates[0], shownDates[1], shownDates[2], shownDates[11]}), dates);
    const QStringList amounts = planColumn("TAKSIT_TUTARI");
    QCOMPARE(amounts.count("100,00"), 11);
    QCOMPARE(amounts.last(), QString("100,05"));
    QCOMPARE(m_window->Grd_Plan->footerText(0), QString("Taksit Sayısı : 12"));
    QCOMPARE(m_window->Grd_Plan->footerText(1).trimmed(), QString("1.200,05"));
    // Nothing is written before "&Tamam".
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);

    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    QTRY_VERIFY(m_window.isNull()); // closed and destroyed

    // Twelve committed rows of card 2 under plan number 1, carrying the record; the counter
    // raised; the spending list and the card totals show them.
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID = 1 AND "
                       "KART_ID = 2 AND ASIL_KART_ID = 1 AND HAREKET_TIPI = :T AND TARIH = :D "
                       "AND NEVI = 'GİYİM' AND ACIKLAMA = 'MONT ÇARŞI' AND IS_YERI_NO = 'IY-1' "
                       "AND TERMINAL_NO = 'T-2' AND ONAY_NO = 'O-3' AND PERSONEL_ID = 7 AND "
                       "EKLEYEN = 'AYŞE' AND SAAT IS NULL AND DUZENLEYEN IS NULL",
                       {{"T", movementType}, {"D", today}})
                 .toInt(),
             12);
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 12);
    QCOMPARE(committed("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 2);
    QCOMPARE(committed("SELECT SUM(HARCAMA) FROM KREDI_KART_HARCAMA").toDouble(),
             writtenAmount * 12 + (writtenAmount > 0 ? 0.05 : -0.05));
    const QString sign = writtenAmount > 0 ? "" : "-";
    QCOMPARE(committed("SELECT KALAN_BORC_TAKSIT FROM KREDI_KART_HARCAMA WHERE ID = (SELECT "
                       "MIN(ID) FROM KREDI_KART_HARCAMA)")
                 .toString(),
             "(1.200,05) " + sign + "100,00x12 - 1.taksit");
    QCOMPARE(committed("SELECT KALAN_BORC_TAKSIT FROM KREDI_KART_HARCAMA WHERE ID = (SELECT "
                       "MAX(ID) FROM KREDI_KART_HARCAMA)")
                 .toString(),
             "(1.200,05) " + sign + "100,05x12 - 12.taksit");
    QCOMPARE(committed("SELECT VALOR FROM KREDI_KART_HARCAMA WHERE ID = (SELECT MAX(ID) FROM "
                       "KREDI_KART_HARCAMA)")
                 .toDate(),
             QDate::fromString(dates.last(), "dd.MM.yyyy"));
    QCOMPARE(m_dm->Tbl_Kart_Harcama.recordCount(), 12);
    QVERIFY(m_dm->Tbl_Kart_Bakiye.isOpen());
    QCOMPARE(m_dm->Tbl_Kart_Bakiye.value("HARCAMA").toDouble(),
             writtenAmount * 12 + (writtenAmount > 0 ? 0.05 : -0.05));
    // The lists the window opened are closed again.
    QVERIFY(!m_dm->Tbl_Nevi.isOpen());
    QVERIFY(!m_dm->Tbl_Personel.isOpen());
}

// A line's amount overwritten in the list (and left open in its editor when "&Tamam" is
// clicked) is what is written; the instalment texts keep the record's total.
void TestInstalmentWindow::editedLineIsStoredWhileTheTextsKeepTheTotal()
{
    MessageRecorder messages;
    openWindow(Mode::Plan);
    typeInto("TUTAR", "1000");
    typeInto("TAKSIT_ADET", "3");
    m_window->Btn_Taksitlendir->click();
    QCOMPARE(planColumn("TAKSIT_TUTARI"), (QStringList{"333,33", "333,33", "333,34"}));

    typeIntoPlan(1, "TAKSIT_TUTARI", "300,00");
    m_window->Btn_Tamam->click();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.texts().join('\n')));
    QTRY_VERIFY(m_window.isNull());

    const auto row = [this](int number) {
        return committed("SELECT HARCAMA || ' ' || KALAN_BORC_TAKSIT FROM KREDI_KART_HARCAMA "
                         "WHERE KALAN_BORC_TAKSIT LIKE :K",
                         {{"K", "% - " + QString::number(number) + ".taksit"}})
            .toString();
    };
    QCOMPARE(row(1), QString("333.33 (1.000,00) 333,33x3 - 1.taksit"));
    QCOMPARE(row(2), QString("300.00 (1.000,00) 300,00x3 - 2.taksit"));
    QCOMPARE(row(3), QString("333.34 (1.000,00) 333,34x3 - 3.taksit"));
    QCOMPARE(committed("SELECT COUNT(DISTINCT TAKSIT_ID) FROM KREDI_KART_HARCAMA").toInt(), 1);
    QCOMPARE(committed("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 2);
}

void TestInstalmentWindow::cancelledWindowWritesNothing()
{
    MessageRecorder messages;
    openWindow(Mode::Plan);
    typeInto("TUTAR", "500");
    typeInto("TAKSIT_ADET", "5");
    m_window->Btn_Taksitlendir->click();
    QCOMPARE(m_window->Grd_Plan->rowCount(), 5);
    m_window->Btn_Iptal->click();
    QTRY_VERIFY(m_window.isNull());
    QVERIFY(messages.isEmpty());
    // Nothing written, not even uncommitted, and the counter as it was.
    fb::Connection &own = m_dm->Database.connection();
    QCOMPARE(own.selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
    QCOMPARE(own.selectValue("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 1);

    // The next window starts afresh and its plan takes number 1.
    openWindow(Mode::Plan);
    QVERIFY(m_window->Tbl_Taksit.value("TUTAR").isNull());
    QCOMPARE(m_window->Grd_Plan->rowCount(), 0);
    typeInto("TUTAR", "90");
    typeInto("TAKSIT_ADET", "3");
    m_window->Btn_Taksitlendir->click();
    m_window->Btn_Tamam->click();
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID = 1").toInt(), 3);
}

// A line the database refuses stops the writing: the message is shown, nothing is written, the
// plan number stays free and the window keeps the plan for a correction.
void TestInstalmentWindow::failedWriteKeepsTheWindowAndWritesNothing()
{
    MessageRecorder messages;
    openWindow(Mode::Plan);
    typeInto("TUTAR", "300");
    typeInto("TAKSIT_ADET", "3");
    m_window->Btn_Taksitlendir->click();
    // Too large for the amount column; the editor would refuse to take it, so it goes into the
    // plan's row directly.
    Dataset &plan = m_window->Tbl_Taksit_Plan;
    plan.setCurrentRow(1);
    plan.edit();
    plan.setValue("TAKSIT_TUTARI", 1e18);
    plan.post();
    m_window->Btn_Tamam->click();
    QCOMPARE(messages.shown().size(), size_t(1));
    QCOMPARE(messages.last().kind, Messages::Kind::Failure);
    QVERIFY(!m_window.isNull() && m_window->isVisible());
    QCOMPARE(m_window->Grd_Plan->rowCount(), 3);
    fb::Connection &own = m_dm->Database.connection();
    QCOMPARE(own.selectValue("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
    QCOMPARE(own.selectValue("SELECT TAKSIT_NO FROM TAKSIT_ID").toInt(), 1);

    typeIntoPlan(1, "TAKSIT_TUTARI", "100");
    m_window->Btn_Tamam->click();
    QTRY_VERIFY(m_window.isNull());
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA WHERE TAKSIT_ID = 1").toInt(), 3);
}

void TestInstalmentWindow::nothingToPlan_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QStringList>("messages");
    // The count's spinner emptied: no count (a typed 0 is refused as it is typed).
    QTest::newRow("no instalment count") << "1000"
                                         << "" << QStringList{"Taksit adedi giriniz."};
    QTest::newRow("a total of zero") << "0"
                                     << "4" << QStringList{};
    QTest::newRow("no total") << ""
                              << "4" << QStringList{};
}

// "Taksitlendir" that cannot plan leaves the list as it was, warning only of a missing count;
// "&Tamam" on an empty list does nothing.
void TestInstalmentWindow::nothingToPlan()
{
    QFETCH(QString, total);
    QFETCH(QString, count);
    QFETCH(QStringList, messages);
    MessageRecorder shown;
    openWindow(Mode::Plan);
    m_window->Btn_Tamam->click();
    QVERIFY(m_window->isVisible());
    typeInto("TUTAR", "300");
    typeInto("TAKSIT_ADET", "2");
    m_window->Btn_Taksitlendir->click();
    QCOMPARE(planColumn("TAKSIT_TUTARI"), (QStringList{"150,00", "150,00"}));

    typeInto("TUTAR", total);
    typeInto("TAKSIT_ADET", count);
    m_window->Btn_Iptal->setFocus();
    m_window->Btn_Taksitlendir->click();
    QCOMPARE(shown.texts(), messages);
    QCOMPARE(planColumn("TAKSIT_TUTARI"), (QStringList{"150,00", "150,00"}));
    if (!messages.isEmpty()) {
        QCOMPARE(shown.last().kind, Messages::Kind::Warning);
        QCOMPARE(shown.last().caption, QString("Uyarı"));
        // The count's row takes the focus with its editor open.
        VerticalGrid *grid = m_window->Grd_Taksit;
        QCOMPARE(grid->focusedRow(), grid->rowOf("TAKSIT_ADET"));
        QTRY_VERIFY(qobject_cast<SpinEdit *>(QApplication::focusWidget()));
        // Ctrl with the arrow keys steps the count.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(m_window->Tbl_Taksit.value("TAKSIT_ADET").toInt(), 2);
    }
    QCOMPARE(committed("SELECT COUNT(*) FROM KREDI_KART_HARCAMA").toInt(), 0);
}

void TestInstalmentWindow::menuItemsCheckTheAddRight_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("cancellation");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Taksit Girişi with the add right") << "AYŞE" << false << true;
    QTest::newRow("Taksit İptal with the add right") << "AYŞE" << true << true;
    QTest::newRow("Taksit Girişi without it") << "VELİ" << false << false;
    QTest::newRow("Taksit İptal without it") << "VELİ" << true << false;
}

void TestInstalmentWindow::menuItemsCheckTheAddRight()
{
    QFETCH(QString, user);
    QFETCH(bool, cancellation);
    QFETCH(bool, opens);
    QVERIFY(m_program->logIn(user));
    MessageRecorder messages;
    std::optional<Mode> opened;
    // The window is modal: once it shows, note its mode and leave it through "İ&ptal".
    QTimer::singleShot(0, this, [&opened] {
        auto *window = qobject_cast<TFrm_Taksit_Giris *>(QApplication::activeModalWidget());
        if (!window)
            return;
        opened = window->mode();
        window->Btn_Iptal->click();
    });
    if (cancellation)
        TFrm_Taksit_Giris::taksitIptal(m_program->context, nullptr);
    else
        TFrm_Taksit_Giris::taksitGirisi(m_program->context, nullptr);
    QCOMPARE(opened.has_value(), opens);
    if (opens) {
        QCOMPARE(*opened, cancellation ? Mode::Cancellation : Mode::Plan);
        QVERIFY(messages.isEmpty());
    } else {
        QCOMPARE(messages.texts(), QStringList{"Yetkiniz Yok !"});
        QCOMPARE(messages.last().kind, Messages::Kind::Warning);
    }
}

QTEST_MAIN(TestInstalmentWindow)
#include "tst_instalmentwindow.moc"
