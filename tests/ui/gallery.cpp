// Every shared widget on a demo company, for a look and a screenshot; with --hareket N it
// fills the company with N movements and prints how the banded grid copes with them.
//
//   pelvora-gallery [--screenshot FILE] [--hareket N] [--klasor DIR]

#include "data/ConnectionSettings.h"
#include "data/DemoData.h"
#include "data/Schema.h"
#include "data/TFrm_DataModule.h"
#include "data/fb/Error.h"
#include "data/fb/Runtime.h"
#include "ui/ActionGuard.h"
#include "ui/BandedGrid.h"
#include "ui/BandedTree.h"
#include "ui/DataTree.h"
#include "ui/Editors.h"
#include "ui/GridModel.h"
#include "ui/Messages.h"
#include "ui/VerticalGrid.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <sys/resource.h>

using Band = GridColumn::Band;
using Footer = GridColumn::Footer;

namespace {

// Column list for the movements grid. Date, month and year sit in the left band and the three
// money columns in the right band; the others give no band and take the grid's default. Tarih's
// footer counts records, Harcama and Ödeme sum their column in their own colour, and Bakiye names
// no field: its value comes from balancePlus HARCAMA and balanceMinus ODEME.
std::vector<GridColumn> movementColumns()
{
    const QColor green(0, 128, 0);
    return {
        {.caption = "Tarih",
         .field = "TARIH",
         .band = Band::Left,
         .width = 78,
         .footer = Footer::Count,
         .footerPattern = "Kayıt : ,0",
         .footerBold = true},
        {.caption = "Ay",
         .field = "AY",
         .band = Band::Left,
         .width = 30,
         .alignment = Qt::AlignRight},
        {.caption = "Yıl",
         .field = "YIL",
         .band = Band::Left,
         .width = 42,
         .alignment = Qt::AlignRight},
        {.caption = "Kredi Kart Açıklama",
         .field = "KART_ACIKLAMA",
         .width = 150,
         .headerFilter = true},
        {.caption = "Kredi Kartı No", .field = "KART_NO", .width = 135},
        {.caption = "Açıklama", .field = "ACIKLAMA", .width = 190},
        {.caption = "Kalan Borç/Taksit",
         .field = "KALAN_BORC_TAKSIT",
         .width = 110,
         .alignment = Qt::AlignRight},
        {.caption = "Hareket Tipi", .field = "HAREKET_TIPI", .width = 130, .headerFilter = true},
        {.caption = "Nevi", .field = "NEVI", .width = 100},
        {.caption = "Harcama",
         .field = "HARCAMA",
         .band = Band::Right,
         .width = 100,
         .alignment = Qt::AlignRight,
         .pattern = "#,##0.00",
         .color = Qt::red,
         .footer = Footer::Sum,
         .footerBold = true,
         .footerColor = Qt::red},
        {.caption = "Ödeme",
         .field = "ODEME",
         .band = Band::Right,
         .width = 100,
         .alignment = Qt::AlignRight,
         .pattern = "#,##0.00",
         .color = Qt::blue,
         .footer = Footer::Sum,
         .footerBold = true,
         .footerColor = Qt::blue},
        {.caption = "Bakiye",
         .band = Band::Right,
         .width = 96,
         .alignment = Qt::AlignRight,
         .color = green,
         .balancePlus = "HARCAMA",
         .balanceMinus = "ODEME"},
    };
}

// Seconds since the timer's last start or restart, after which it is restarted, so each call in
// measure() times only the step since the previous call.
double seconds(QElapsedTimer &timer)
{
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    timer.restart();
    return elapsed;
}

// Times the grid's work on a large movement list and prints it; asserts nothing.
void measure(QTextStream &out, TFrm_DataModule &module, BandedGrid &grid)
{
    Dataset &list = module.Tbl_Kart_Hareketleri;
    QElapsedTimer timer;
    timer.start();
    // Closing and reopening puts the full read inside the timed span; the printed row count is
    // what the reopened list holds.
    list.close();
    list.open();
    out << QStringLiteral("Okuma (%1 satır): %2 sn\n")
               .arg(list.recordCount())
               .arg(seconds(timer), 0, 'f', 2);
    // Both results are thrown away: the calls are made so that the Harcama footer and the Bakiye
    // of the last row are worked out inside this timed span.
    grid.footerText(grid.columnOf(QStringLiteral("HARCAMA")));
    grid.cellText(list.recordCount() - 1, grid.columnOf(QStringLiteral("Bakiye")));
    out << QStringLiteral("Alt toplamlar ve yürüyen bakiye: %1 sn\n")
               .arg(seconds(timer), 0, 'f', 3);
    QTableView *middle = grid.view(Band::Middle);
    // The scroll bar moves in 200 steps of recordCount / 200 rows, rounded down: 50,000 rows give
    // steps of 250 and a last value of 49,750, while fewer than 200 rows give steps of 0, so every
    // step stays at the top.
    const int steps = 200;
    for (int step = 0; step < steps; ++step) {
        grid.verticalScrollBar()->setValue(step * (list.recordCount() / steps));
        // repaint() paints at once rather than queuing an update, so the drawing of all three
        // bands falls inside the loop being timed.
        middle->viewport()->repaint();
        grid.view(Band::Left)->viewport()->repaint();
        grid.view(Band::Right)->viewport()->repaint();
    }
    const double scrolling = seconds(timer);
    out << QStringLiteral("%1 kaydırma ve üç bandın çizimi: %2 sn (%3 ms/adım)\n")
               .arg(steps)
               .arg(scrolling, 0, 'f', 3)
               .arg(scrolling * 1000 / steps, 0, 'f', 2);
    // After each sort the first row's Bakiye is asked for, so the timed span covers the balance in
    // the new order as well as the sort itself.
    grid.sortByColumn(grid.columnOf(QStringLiteral("HARCAMA")), Qt::DescendingOrder);
    grid.cellText(0, grid.columnOf(QStringLiteral("Bakiye")));
    out << QStringLiteral("Tutara göre sıralama + bakiye: %1 sn\n").arg(seconds(timer), 0, 'f', 3);
    grid.sortByColumn(grid.columnOf(QStringLiteral("ACIKLAMA")));
    grid.cellText(0, grid.columnOf(QStringLiteral("Bakiye")));
    out << QStringLiteral("Açıklamaya göre sıralama (Türkçe) + bakiye: %1 sn\n")
               .arg(seconds(timer), 0, 'f', 3);
    // The footer is asked for again after filtering so its sum over the remaining rows is part of
    // the time.
    grid.setFilterText(grid.columnOf(QStringLiteral("ACIKLAMA")), QStringLiteral("market"));
    grid.footerText(grid.columnOf(QStringLiteral("HARCAMA")));
    out << QStringLiteral("Süzme 'market' (%1 satır kaldı) + alt toplam: %2 sn\n")
               .arg(grid.rowCount())
               .arg(seconds(timer), 0, 'f', 3);
    // The ACIKLAMA filter is not cleared first; the printed count is taken with both conditions
    // set.
    grid.setFilterText(grid.columnOf(QStringLiteral("HARCAMA")), QStringLiteral("100,00"));
    out << QStringLiteral("İkinci koşul 'Harcama = 100,00' (%1 satır): %2 sn\n")
               .arg(grid.rowCount())
               .arg(seconds(timer), 0, 'f', 3);
    grid.clearFilters();
    grid.clearSort();
    out << QStringLiteral("Koşulları ve sıralamayı kaldırma: %1 sn\n")
               .arg(seconds(timer), 0, 'f', 3);
    // Fitting columns to their content is timed on its own, and the same filter is then timed
    // again with fitted columns.
    grid.setColumnsFitContent(true);
    out << QStringLiteral("Sütunları içeriğe sığdırma (örnek satırlarla): %1 sn\n")
               .arg(seconds(timer), 0, 'f', 3);
    grid.setFilterText(grid.columnOf(QStringLiteral("ACIKLAMA")), QStringLiteral("market"));
    out << QStringLiteral("Sığdırılmış sütunlarla süzme (%1 satır): %2 sn\n")
               .arg(grid.rowCount())
               .arg(seconds(timer), 0, 'f', 3);
    grid.clearFilters();
    grid.setColumnsFitContent(false);
    timer.restart();
    // ru_maxrss is the peak resident size, which Linux reports in kilobytes, so dividing by 1024
    // gives megabytes; integer division rounds both figures down.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    out << QStringLiteral("Süreç bellek tepe değeri: %1 MB (satırlar: %2 MB)\n")
               .arg(usage.ru_maxrss / 1024)
               .arg(list.memoryUsage() / (1024 * 1024));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    Messages::installTurkishTranslation(application);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Görüntüyü kaydedip çık."),
                                        QStringLiteral("DOSYA"));
    const QCommandLineOption movements(QStringLiteral("hareket"),
                                       QStringLiteral("Ölçüm için hareket sayısı."),
                                       QStringLiteral("N"));
    const QCommandLineOption folderOption(
        QStringLiteral("klasor"), QStringLiteral("Veri tabanının klasörü (tekrar kullanılır)."),
        QStringLiteral("DIR"));
    const QCommandLineOption cardsTab(QStringLiteral("kart-tanimlari"),
                                      QStringLiteral("Kart tanımları sekmesini göster."));
    parser.addOptions({screenshot, movements, folderOption, cardsTab});
    // process() prints the help or an error for a bad option and ends the program itself, so the
    // lines below only run with a valid command line.
    parser.process(application);
    fb::Runtime::configure();

    // Made on every run even when --klasor is given; without --klasor the database goes here and
    // is removed with the folder when main returns, so it is rebuilt each run.
    QTemporaryDir temporary;
    const QString folder =
        parser.isSet(folderOption) ? parser.value(folderOption) : temporary.path();
    QDir().mkpath(folder);
    // A missing or non-numeric --hareket reads as 0, and any value of 0 or less means no measuring
    // and the file GALERI.FDB. A count such as 50000 names its own file, GALERI-50000.FDB, so one
    // --klasor can keep a filled database for each count.
    const qint64 movementCount = parser.value(movements).toLongLong();
    const QString path =
        QDir(folder).filePath(movementCount > 0 ? QStringLiteral("GALERI-%1.FDB").arg(movementCount)
                                                : QStringLiteral("GALERI.FDB"));
    TFrm_DataModule module;
    try {
        // An existing file is opened as it is, without rebuilding or refilling, so a reused
        // --klasor skips the filling on later runs.
        if (!QFileInfo::exists(path)) {
            fb::Connection connection;
            Schema::createDatabase(connection, ConnectionSettings::defaults().parametersFor(path),
                                   Schema::Kind::Company);
            DemoData::Options options;
            options.movements = movementCount;
            // Cards are asked for only together with movements: 200 of them when a count is given.
            options.cards = movementCount > 0 ? 200 : 0;
            DemoData::fill(connection, options);
            // The building connection is closed before the module opens the same file with its own
            // connection.
            connection.close();
        }
        module.Database.setParameters(ConnectionSettings::defaults().parametersFor(path));
        module.Database.open();
        // The seven datasets the widgets below are built on are opened inside the try, so an
        // fb::Error from creating, filling or opening ends the program with its message and exit
        // code 1.
        for (Dataset *dataset : {&module.Tbl_Kredi_Karti, &module.Tbl_Kart_Hareketleri,
                                 &module.Tbl_Kart_Harcama, &module.Tbl_Nevi, &module.Tbl_Personel,
                                 &module.Tbl_Banka, &module.Tbl_Kredi_Karti_Kayit})
            dataset->open();
    } catch (const fb::Error &error) {
        out << error.displayText() << '\n';
        return 1;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Pelvora ortak bileşenler"));
    auto *split = new QHBoxLayout(&window);

    auto *tree = new DataTree(&window);
    tree->setDataSource(module.Ds_Kredi_Karti,
                        {QStringLiteral("ID"), QStringLiteral("EK_KART_ID"),
                         QStringLiteral("KART_ACIKLAMA"), QStringLiteral("KART_NO")},
                        QStringLiteral("Kredi Kartları Listesi"));
    tree->setFixedWidth(244);
    split->addWidget(tree);

    auto *right = new QVBoxLayout;
    // Stretch 1 against the tree's fixed 244 px gives the right column all the width left over.
    split->addLayout(right, 1);
    auto *movementsGrid = new BandedGrid(&window);
    movementsGrid->setDataSource(module.Ds_Kart_Hareketleri, movementColumns());
    movementsGrid->setEvenRowColor(QColor(234, 244, 234));
    // The movements grid and the bottom row share the right column's spare height 3 : 2 by their
    // stretch factors.
    right->addWidget(movementsGrid, 3);

    auto *bottom = new QHBoxLayout;
    right->addLayout(bottom, 2);

    // The spending entry form on the selected card's first spending.
    auto *entry = new QGroupBox(QStringLiteral("Dikey ızgara (harcama girişi)"), &window);
    auto *entryLayout = new QVBoxLayout(entry);
    auto *form = new VerticalGrid(entry);
    using Kind = VerticalRow::Kind;
    // Each editor entry is a factory that is handed the parent, so the form makes the editor
    // widget itself. The Nevi lookup captures module by reference; module is declared before
    // window, so it is destroyed after every widget the form creates.
    form->setRows(module.Tbl_Kart_Harcama,
                  {
                      {.kind = Kind::Title, .caption = QStringLiteral("Hareket Tipi : ALIŞVERİŞ")},
                      {.caption = QStringLiteral("İşlem Tarihi"),
                       .field = QStringLiteral("TARIH"),
                       .editor = [](QWidget *parent) { return new DateEdit(parent); }},
                      {.caption = QStringLiteral("İşlem Saati"),
                       .field = QStringLiteral("SAAT"),
                       .pattern = QStringLiteral("HH:mm"),
                       .editor = [](QWidget *parent) { return new TimeEdit(parent); }},
                      {.caption = QStringLiteral("Valor"),
                       .field = QStringLiteral("VALOR"),
                       .editor = [](QWidget *parent) { return new DateEdit(parent); }},
                      {.kind = Kind::Separator},
                      {.caption = QStringLiteral("İşlem Tutarı"),
                       .field = QStringLiteral("HARCAMA"),
                       .pattern = QStringLiteral(",0.00"),
                       .editor = [](QWidget *parent) { return new AmountEdit(parent); }},
                      {.caption = QStringLiteral("Nevi"),
                       .field = QStringLiteral("NEVI"),
                       .editor =
                           [&module](QWidget *parent) {
                               return new LookupEdit(module.Ds_Nevi, QStringLiteral("NEVI"),
                                                     QStringLiteral("NEVI"), parent);
                           }},
                      {.caption = QStringLiteral("Açıklama"), .field = QStringLiteral("ACIKLAMA")},
                      {.kind = Kind::Separator},
                      {.caption = QStringLiteral("Onay No"), .field = QStringLiteral("ONAY_NO")},
                  });
    form->setCaptionWidth(87);
    entryLayout->addWidget(form);
    // The stretch below the form keeps it at the top of the group box instead of spreading its
    // rows over the height.
    entryLayout->addStretch();
    entry->setFixedWidth(330);
    bottom->addWidget(entry);

    // Two in-place editing widgets share one place: the banks grid and the card definitions tree.
    auto *editing = new QTabWidget(&window);
    auto *banks = new QWidget(editing);
    auto *banksLayout = new QVBoxLayout(banks);
    auto *banksGrid = new BandedGrid(banks);
    banksGrid->setDataSource(module.Ds_Banka, {
                                                  {.caption = QStringLiteral("Banka Adı"),
                                                   .field = QStringLiteral("BANKA_ADI"),
                                                   .width = 120},
                                                  {.caption = QStringLiteral("Banka Şube"),
                                                   .field = QStringLiteral("BANKA_SUBE"),
                                                   .width = 110,
                                                   .headerFilter = true},
                                                  {.caption = QStringLiteral("Hesap No"),
                                                   .field = QStringLiteral("HESAP_NO"),
                                                   .width = 110,
                                                   .headerFilter = true},
                                              });
    // Unlike the movements grid, this one is edited in place, shows no footer and stretches its
    // columns over its width.
    banksGrid->setEditable(true);
    banksGrid->setFooterVisible(false);
    banksGrid->setStretchColumns(true);
    // The even-row colour comes from the application palette's tool-tip base rather than a fixed
    // value.
    banksGrid->setEvenRowColor(QPalette().color(QPalette::ToolTipBase));
    banksLayout->addWidget(banksGrid);
    editing->addTab(banks, QStringLiteral("Yerinde düzenlenen ızgara (bankalar)"));
    using Band = GridColumn::Band;
    auto *cardTree = new BandedTree(editing);
    // The first list names ID and EK_KART_ID ahead of the columns, as the card list tree above is
    // given them; only KART_NO, KART_LIMITI and AKTIF get editor factories.
    cardTree->setDataSource(
        module.Ds_Kredi_Karti_Kayit, {QStringLiteral("ID"), QStringLiteral("EK_KART_ID")},
        {
            {.caption = QStringLiteral("Kredi Kartı Açıklama"),
             .field = QStringLiteral("KART_ACIKLAMA"),
             .band = Band::Left,
             .width = 170},
            {.caption = QStringLiteral("Kart No"),
             .field = QStringLiteral("KART_NO"),
             .width = 130,
             .editor =
                 [](QWidget *parent) { return new MaskEdit(MaskEdit::cardNumberMask(), parent); }},
            {.caption = QStringLiteral("Banka Adı"),
             .field = QStringLiteral("BANKA_ADI"),
             .width = 110},
            {.caption = QStringLiteral("Kart Limiti"),
             .field = QStringLiteral("KART_LIMITI"),
             .band = Band::Right,
             .width = 90,
             .alignment = Qt::AlignRight,
             .pattern = QStringLiteral(",0.00  ;-,0.00 "),
             .editor = [](QWidget *parent) { return new AmountEdit(parent); }},
            {.caption = QStringLiteral("Aktif"),
             .field = QStringLiteral("AKTIF"),
             .band = Band::Right,
             .width = 45,
             .checkBox = true,
             .editor =
                 [](QWidget *parent) {
                     return new CheckEdit(CheckEdit::Storage::Integer, parent);
                 }},
        });
    editing->addTab(cardTree, QStringLiteral("Bantlı ağaç (kart tanımları)"));
    // With --kart-tanimlari the card tree's tab is brought to the front; otherwise the first tab
    // added, the banks grid, stays current, and that is what a screenshot shows.
    if (parser.isSet(cardsTab))
        editing->setCurrentWidget(cardTree);
    bottom->addWidget(editing, 1);

    auto *editors = new QGroupBox(QStringLiteral("Düzenleyiciler"), &window);
    auto *editorsLayout = new QFormLayout(editors);
    auto *date = new DateEdit(editors);
    // One date editor holds today and the next is left without a value, so both states are shown
    // side by side.
    date->setValue(QDate::currentDate());
    editorsLayout->addRow(QStringLiteral("Tarih"), date);
    auto *emptyDate = new DateEdit(editors);
    editorsLayout->addRow(QStringLiteral("Boş tarih"), emptyDate);
    auto *time = new TimeEdit(editors);
    time->setValue(QTime(14, 35));
    editorsLayout->addRow(QStringLiteral("Saat"), time);
    auto *amount = new AmountEdit(editors);
    amount->setAlignment(Qt::AlignRight);
    amount->setValue(1234567.5);
    editorsLayout->addRow(QStringLiteral("Tutar"), amount);
    auto *card = new MaskEdit(MaskEdit::cardNumberMask(), editors);
    card->setValue(QStringLiteral("4543-XXXX-XXXX-0012"));
    editorsLayout->addRow(QStringLiteral("Kart No"), card);
    auto *phone = new MaskEdit(MaskEdit::phoneMask(), editors);
    phone->setValue(QStringLiteral("(312)555-0101"));
    editorsLayout->addRow(QStringLiteral("Telefon"), phone);
    auto *day = new SpinEdit(1, editors);
    day->setVariantValue(15);
    editorsLayout->addRow(QStringLiteral("Hesap Kesim"), day);
    auto *staff = new LookupEdit(module.Ds_Personel, QStringLiteral("PERSONEL_ADI"),
                                 QStringLiteral("ID"), editors);
    // Set only when Tbl_Personel has rows: the lookup is given the ID in row 0 as its value.
    if (module.Tbl_Personel.recordCount() > 0)
        staff->setValue(
            module.Tbl_Personel.value(0, module.Tbl_Personel.fieldIndex(QStringLiteral("ID"))));
    editorsLayout->addRow(QStringLiteral("Personel"), staff);
    auto *active = new CheckEdit(CheckEdit::Storage::Integer, editors);
    active->setValue(0);
    active->setText(QStringLiteral("Aktif/Pasif (0: gri)"));
    editorsLayout->addRow(QString(), active);
    auto *ask = new QPushButton(QStringLiteral("Mesaj: Dikkat"), editors);
    // Both buttons run their slot through ActionGuard::wrap with the window, and take the window
    // as connection context, so the connections end when the window is destroyed.
    QObject::connect(
        ask, &QPushButton::clicked, &window, ActionGuard::wrap(&window, [&window] {
            // The information box appears only when the question is answered yes.
            if (Messages::confirm(&window, QStringLiteral("Bu kaydı silmek istiyor musunuz?")))
                Messages::information(&window, QStringLiteral("Evet dediniz."));
        }));
    auto *fail = new QPushButton(QStringLiteral("Koruyucu: hatalı komut"), editors);
    // This slot sends a statement straight to the database connection, outside any dataset, so
    // whatever it throws reaches the ActionGuard wrapper.
    QObject::connect(fail, &QPushButton::clicked, &window, ActionGuard::wrap(&window, [&module] {
                         module.Database.connection().execute(
                             QStringLiteral("SELECT * FROM YOK_BOYLE_TABLO"));
                     }));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ask);
    buttons->addWidget(fail);
    editorsLayout->addRow(buttons);
    editors->setFixedWidth(330);
    bottom->addWidget(editors);

    // A view worth looking at: a text condition typed, a sort, a date condition set from code.
    movementsGrid->setFilterText(movementsGrid->columnOf(QStringLiteral("ACIKLAMA")),
                                 QStringLiteral("a"));
    // This sort and the ACIKLAMA filter above are both undone before measuring.
    movementsGrid->sortByColumn(movementsGrid->columnOf(QStringLiteral("TARIH")),
                                Qt::AscendingOrder);

    window.resize(1500, 900);
    window.show();

    // With a movement count the program measures and exits instead of running the event loop, so
    // --screenshot is not acted on in that mode.
    if (movementCount > 0) {
        // Painting needs a window on the screen.
        QElapsedTimer shown;
        shown.start();
        // The event loop is not running yet, so events are pumped for one second, up to 50 ms per
        // call, letting the window appear and paint before any repaint() is timed.
        while (shown.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // The demo filter and sort are removed so the timings start from the whole, unsorted list.
        movementsGrid->clearFilters();
        movementsGrid->clearSort();
        measure(out, module, *movementsGrid);
        out.flush();
        // Returning here skips exec(); the window is destroyed as main ends.
        return 0;
    }
    if (parser.isSet(screenshot)) {
        // The timers fire only once exec() runs the event loop: half a second in, row 1 of the
        // form gets focus, and 300 ms later the whole window is grabbed, saved to the --screenshot
        // file, and the application quits. Both use the window as context, so they do nothing once
        // it is gone.
        QTimer::singleShot(500, &window, [&] {
            form->focusRow(1);
            QTimer::singleShot(300, &window, [&] {
                window.grab().save(parser.value(screenshot));
                application.quit();
            });
        });
    }
    // Without --screenshot this runs until the window is closed.
    return application.exec();
}
