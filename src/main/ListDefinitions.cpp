/*
 * Describes the columns and look of each exportable list once, so that the grid and the command
 * line share them. Small builders (text, date, coloured, remainingDebt) make single columns, and
 * movementColumns and spendingColumns assemble the layouts that several lists share. all() builds
 * every definition on its first call and keeps them in one static vector. of and byName search
 * that vector, and apply copies a definition's columns and look onto a BandedGrid.
 */
#include "ListDefinitions.h"

#include "StatementTable.h"
#include "data/Columns.h"
#include "data/Dataset.h"
#include "data/Formats.h"
#include "ui/BandedGrid.h"

#include <QPalette>
#include <QToolTip>

namespace {

using Band = GridColumn::Band;
using Footer = GridColumn::Footer;

// Red marks spendings, blue marks payments and green marks balances, both in the cells and in
// their footers.
const QColor red(255, 0, 0);
const QColor blue(0, 0, 255);
const QColor green(0, 128, 0);
// The display pattern of amounts: thousands grouped, two decimals.
const QString amount = QStringLiteral("#,##0.00");

// A column of the middle band.
GridColumn text(const QString &caption, const QString &field)
{
    return {.caption = caption, .field = field};
}

// A date column of a fixed band, with the count of rows under it when asked.
GridColumn date(const QString &caption, const QString &field, Band band, bool count = false)
{
    return {.caption = caption,
            .field = field,
            .band = band,
            .footer = count ? Footer::Count : Footer::None,
            .footerBold = true};
}

// Shared by the spending, movement and remaining-instalment lists. It is right-aligned but has no
// pattern or colour, so its value is shown as the dataset holds it.
GridColumn remainingDebt()
{
    return {.caption = QStringLiteral("Kalan Borç/Taksit"),
            .field = Column::KalanBorcTaksit,
            .alignment = Qt::AlignRight};
}

// An amount in colour with its sum, bold in the same colour, under it.
GridColumn coloured(const QString &caption, const QString &field, const QColor &colour,
                    const QString &pattern, Band band = Band::Right)
{
    // The band defaults to the right one, and one colour serves both the cells and their sum.
    return {.caption = caption,
            .field = field,
            .band = band,
            .alignment = Qt::AlignRight,
            .pattern = pattern,
            .color = colour,
            .footer = Footer::Sum,
            .footerBold = true,
            .footerColor = colour};
}

// The movement lists: the date, its month and year, the card's own columns where the list holds
// every card, the movement's details, its amounts and the running balance: spendings minus
// payments from the first row of the view down.
std::vector<GridColumn> movementColumns(const std::vector<GridColumn> &cardColumns,
                                        const std::vector<GridColumn> &detailColumns)
{
    // Columns appear in vector order, so the three date columns lead and the row count sits under
    // Tarih.
    std::vector<GridColumn> columns{
        date(QStringLiteral("Tarih"), Column::Tarih, Band::Left, true),
        date(QStringLiteral("Ay"), Column::Ay, Band::Left),
        date(QStringLiteral("Yıl"), Column::Yil, Band::Left),
    };
    // Empty for the single-card lists, which then go straight from the dates to the description.
    columns.insert(columns.end(), cardColumns.begin(), cardColumns.end());
    for (GridColumn column : {
             text(QStringLiteral("Açıklama"), Column::Aciklama),
             remainingDebt(),
             text(QStringLiteral("Hareket Tipi"), Column::HareketTipi),
             text(QStringLiteral("Nevi"), Column::Nevi),
         })
        columns.push_back(column);
    columns.insert(columns.end(), detailColumns.begin(), detailColumns.end());
    columns.push_back(coloured(QStringLiteral("Harcama"), Column::Harcama, red, amount));
    columns.push_back(coloured(QStringLiteral("Ödeme"), Column::Odeme, blue, QString()));
    // This column has no field, so it is not read from the dataset. Its value is the running sum
    // of Harcama minus Odeme and depends on the rows in view and their order. For example, rows
    // with Harcama 100, then Odeme 40, then Harcama 25 show 100, 60 and 85.
    columns.push_back({.caption = QStringLiteral("Bakiye"),
                       .band = Band::Right,
                       .alignment = Qt::AlignRight,
                       .pattern = amount,
                       .color = green,
                       .balancePlus = Column::Harcama,
                       .balanceMinus = Column::Odeme});
    return columns;
}

// The spending lists: the dates, the card's own columns where the list holds every card, the
// spending's details and its amount.
std::vector<GridColumn> spendingColumns(const std::vector<GridColumn> &cardColumns)
{
    // The spending lists count their rows under İşlem Tarihi and also show the value date Valor.
    std::vector<GridColumn> columns{
        date(QStringLiteral("İşlem Tarihi"), Column::Tarih, Band::Left, true),
        date(QStringLiteral("Valor"), Column::Valor, Band::Left),
    };
    columns.insert(columns.end(), cardColumns.begin(), cardColumns.end());
    for (GridColumn column : {
             text(QStringLiteral("Açıklama"), Column::Aciklama),
             remainingDebt(),
             text(QStringLiteral("Hareket Tipi"), Column::HareketTipi),
             text(QStringLiteral("Nevi"), Column::Nevi),
             text(QStringLiteral("Saat"), Column::Saat),
             text(QStringLiteral("İş Yeri No"), Column::IsYeriNo),
             text(QStringLiteral("Terminal No"), Column::TerminalNo),
             text(QStringLiteral("Onay No"), Column::OnayNo),
             text(QStringLiteral("Harcamayı Yapan Personel"), Column::PersonelAdi),
             coloured(QStringLiteral("İşlem Tutarı"), Column::Harcama, red, amount),
         })
        columns.push_back(column);
    return columns;
}

// A single-card list, so it has no card columns.
ListDefinition harcama()
{
    return {
        .kind = ListKind::Harcama,
        .name = QStringLiteral("harcama"),
        .caption = QStringLiteral("Harcama Listesi"),
        .columns = spendingColumns({}),
        .evenRowColor = QColor(251, 238, 227),
    };
}

// Laid out directly rather than through the shared builders. İşlem Tutarı is the payment amount,
// shown in blue with its sum.
ListDefinition odeme()
{
    return {
        .kind = ListKind::Odeme,
        .name = QStringLiteral("odeme"),
        .caption = QStringLiteral("Ödeme Listesi"),
        .columns =
            {
                date(QStringLiteral("İşlem Tarihi"), Column::Tarih, Band::Left, true),
                text(QStringLiteral("Açıklama"), Column::Aciklama),
                text(QStringLiteral("Hareket Tipi"), Column::HareketTipi),
                text(QStringLiteral("Banka Adı"), Column::BankaAdi),
                text(QStringLiteral("Banka Şube"), Column::BankaSube),
                text(QStringLiteral("Hesap No"), Column::HesapNo),
                text(QStringLiteral("Ödemenin Yapıldığı Kart Adı"), Column::KartAdi),
                text(QStringLiteral("Ödemenin Yapıldığı Kartın Sahibi"), Column::KartSahibi),
                text(QStringLiteral("Ödemeyi Yapan Personel"), Column::PersonelAdi),
                coloured(QStringLiteral("İşlem Tutarı"), Column::Odeme, blue, amount),
            },
        .evenRowColor = QColor(240, 251, 255),
    };
}

ListDefinition kartHareket()
{
    // Two columns are captioned Bakiye: the visible one computed from the view, and the hidden one
    // added below that carries the dataset's field.
    std::vector<GridColumn> columns = movementColumns({}, {});
    // The dataset's own balance, not shown.
    columns.push_back({.caption = QStringLiteral("Bakiye"),
                       .field = Column::Bakiye,
                       .band = Band::Right,
                       .visible = false});
    return {
        .kind = ListKind::KartHareket,
        .name = QStringLiteral("kart-hareket"),
        .caption = QStringLiteral("Seçili Kart Hareketler"),
        .columns = columns,
        .evenRowColor = QColor(234, 244, 234),
    };
}

// Valor leads in the left band, matching the value-date order of its statement, while the row
// count sits under Tarih in the middle band.
ListDefinition kalanTaksit()
{
    return {
        .kind = ListKind::KalanTaksit,
        .name = QStringLiteral("kalan-taksit"),
        .caption = QStringLiteral("Seçili Kart Kalan Taksit"),
        .columns =
            {
                date(QStringLiteral("Valor"), Column::Valor, Band::Left),
                date(QStringLiteral("Tarih"), Column::Tarih, Band::Middle, true),
                text(QStringLiteral("Açıklama"), Column::Aciklama),
                remainingDebt(),
                text(QStringLiteral("Hareket Tipi"), Column::HareketTipi),
                text(QStringLiteral("Nevi"), Column::Nevi),
                coloured(QStringLiteral("Harcama"), Column::Harcama, red, amount),
            },
        .evenRowColor = QColor(234, 244, 234),
    };
}

ListDefinition hesapKesim()
{
    using F = StatementTable::Field;
    // The statement table's columns are named through StatementTable::fieldName from the integer
    // field constants, not through Column.
    const auto field = [](int f) { return StatementTable::fieldName(f); };
    const auto amountColumn = [&](const QString &caption, int f, Band band = Band::Middle) {
        return GridColumn{.caption = caption,
                          .field = field(f),
                          .band = band,
                          .alignment = Qt::AlignRight,
                          .pattern = amount};
    };
    const auto plain = [&](const QString &caption, int f) {
        return GridColumn{.caption = caption, .field = field(f)};
    };
    GridColumn description{.caption = QStringLiteral("Kredi Kartı Açıklama"),
                           .field = field(F::KART_ACIKLAMA),
                           .band = Band::Left,
                           .footer = Footer::Count,
                           .footerPattern = QStringLiteral("Kayıt : ,0")};
    GridColumn number{
        .caption = QStringLiteral("Kart No"), .field = field(F::KART_NO), .band = Band::Left};
    GridColumn spendings = amountColumn(QStringLiteral("Harcama"), F::HARCAMA);
    spendings.color = red;
    GridColumn payments = amountColumn(QStringLiteral("Ödeme"), F::ODEME);
    payments.color = blue;
    GridColumn overall = amountColumn(QStringLiteral("Genel Bakiye"), F::GENEL_BAKIYE);
    GridColumn statement = amountColumn(QStringLiteral("Kart Ekstre"), F::BAKIYE, Band::Right);
    statement.color = green;
    GridColumn open = amountColumn(QStringLiteral("Açık Limit"), F::ACIKLIMIT, Band::Right);
    // Each of the five amount columns gets a bold sum. Only four get a footer colour below, so the
    // sum under Açık Limit keeps no colour set.
    for (GridColumn *sum : {&spendings, &payments, &overall, &statement, &open}) {
        sum->footer = Footer::Sum;
        sum->footerBold = true;
    }
    spendings.footerColor = red;
    payments.footerColor = blue;
    overall.footerColor = green;
    statement.footerColor = green;
    // The days-left texts in the colours of the detail panel's counts: blue while days are
    // left, red on the day itself.
    const auto countColour = [](int countField) {
        return [countField](const Dataset &table, int row) {
            const QVariant count =
                table.value(row, table.fieldIndex(StatementTable::fieldName(countField)));
            if (count.isNull())
                return QColor();
            return count.toInt() > 0 ? QColor(Qt::blue) : QColor(Qt::red);
        };
    };
    GridColumn cutOffDays = plain(QStringLiteral("Hesap Kesim Kalan Gün"), F::HESAP_KESIM_GUN);
    cutOffDays.colorOf = countColour(F::HESAP_KESIM_DEGER);
    GridColumn dueDays = plain(QStringLiteral("Son Ödeme Kalan Gün"), F::SON_ODEME_GUN);
    dueDays.colorOf = countColour(F::SON_ODEME_DEGER);
    GridColumn cutOffCount = plain(QStringLiteral("Hesap Kesim"), F::HESAP_KESIM_DEGER);
    GridColumn dueCount = plain(QStringLiteral("Son Ödeme"), F::SON_ODEME_DEGER);
    // A chained assignment that right-aligns both count columns.
    cutOffCount.alignment = dueCount.alignment = Qt::AlignRight;
    return {
        .kind = ListKind::HesapKesim,
        .name = QStringLiteral("hesap-kesim"),
        .caption = QStringLiteral("Kart Hesap Kesim-Son Ödeme"),
        .columns =
            {
                description,
                number,
                plain(QStringLiteral("Önceki Hesap Kesim"), F::ONCEKI_HESAP_KESIM),
                plain(QStringLiteral("Hesap Kesim"), F::HESAP_KESIM),
                plain(QStringLiteral("Son Ödeme"), F::SON_ODEME),
                plain(QStringLiteral("Kart Sahibi"), F::KART_SAHIBI),
                amountColumn(QStringLiteral("Kart Limiti"), F::KART_LIMITI),
                amountColumn(QStringLiteral("Önceki Bakiye"), F::ONCEKI_BAKIYE),
                spendings,
                payments,
                cutOffCount,
                cutOffDays,
                dueCount,
                dueDays,
                amountColumn(QStringLiteral("Taksit"), F::TAKSIT),
                overall,
                statement,
                open,
            },
        .evenRowColor = QColor(229, 221, 213),
    };
}

// The columns have no band set, stretch to share the grid's width, and the list has no filter row
// and a bold header.
ListDefinition kartToplam()
{
    const auto sum = [](const QString &caption, const QString &field, const QColor &colour) {
        return GridColumn{.caption = caption,
                          .field = field,
                          .alignment = Qt::AlignRight,
                          .color = colour,
                          .footer = Footer::Sum,
                          .footerBold = true,
                          .footerColor = colour};
    };
    return {
        .kind = ListKind::KartToplam,
        .name = QStringLiteral("kart-toplam"),
        .caption = QStringLiteral("Kart Toplam Raporu"),
        .columns =
            {
                text(QStringLiteral("Kredi Kartı Açıklama"), Column::KartAciklama),
                text(QStringLiteral("Kart No"), Column::KartNo),
                {.caption = QStringLiteral("Kart Limiti"),
                 .field = Column::KartLimiti,
                 .alignment = Qt::AlignRight},
                sum(QStringLiteral("Harcama"), Column::Harcama, red),
                sum(QStringLiteral("Ödeme"), Column::Odeme, blue),
                sum(QStringLiteral("Bakiye"), Column::Bakiye, green),
                sum(QStringLiteral("Açık Limit"), Column::AcikLimit, QColor()),
            },
        .evenRowColor = QColor(220, 248, 198),
        .filterRow = false,
        .headerBold = true,
        .stretchColumns = true,
    };
}

// Holds every card, so each row names its card, and the payment's bank and the spending's staff
// member are added as detail columns.
ListDefinition hareketler()
{
    return {
        .kind = ListKind::Hareketler,
        .name = QStringLiteral("hareketler"),
        .caption = QStringLiteral("Kart Hareketleri Tümü"),
        .columns = movementColumns(
            {
                text(QStringLiteral("Kredi Kart Açıklama"), Column::KartAciklama),
                text(QStringLiteral("Kredi Kartı No"), Column::KartNo),
                text(QStringLiteral("Kreid Kart Sahibi"), Column::KartSahibi),
            },
            {
                text(QStringLiteral("Ödemenin Yapıldığı Banka"), Column::BankaAdi),
                text(QStringLiteral("Harcamayı Yapan Personel"), Column::PersonelAdi),
            }),
        .evenRowColor = QColor(234, 244, 234),
    };
}

// No evenRowColor is set, so evenRowTint falls back to the tooltip background. The same holds for
// taksit.
ListDefinition harcamalar()
{
    return {
        .kind = ListKind::Harcamalar,
        .name = QStringLiteral("harcamalar"),
        .caption = QStringLiteral("Kart Harcamaları Tümü"),
        .columns = spendingColumns({
            text(QStringLiteral("Kredi Kartı Açıklama"), Column::KartAciklama),
            text(QStringLiteral("Kredi Kartı No"), Column::KartNo),
            text(QStringLiteral("Kart Sahibi"), Column::KartSahibi),
        }),
    };
}

ListDefinition taksit()
{
    std::vector<GridColumn> columns{
        {.caption = QStringLiteral("Kredi Kartı Açıklama"),
         .field = Column::KartAciklama,
         .band = Band::Left,
         .footer = Footer::Count,
         .footerBold = true},
        {.caption = QStringLiteral("Kesim"), .field = Column::Kesim, .width = 45},
        {.caption = QStringLiteral("Ödeme"), .field = Column::Odeme, .width = 45},
    };
    // Twelve month columns, AY1 to AY12, captioned with the month names and each summed in its
    // footer.
    for (int month = 1; month <= 12; ++month)
        columns.push_back({.caption = Formats::monthName(month),
                           .field = QStringLiteral("AY%1").arg(month),
                           .alignment = Qt::AlignRight,
                           .footer = Footer::Sum});
    GridColumn total = coloured(QStringLiteral("Toplam"), Column::Toplam, red, amount);
    columns.push_back(total);
    columns.push_back({.caption = QStringLiteral("Limit"),
                       .field = Column::Limit,
                       .band = Band::Right,
                       .alignment = Qt::AlignRight});
    columns.push_back({.caption = QStringLiteral("Açık Limit"),
                       .field = Column::AcikLimitYillik,
                       .band = Band::Right,
                       .alignment = Qt::AlignRight,
                       .footer = Footer::Sum});
    columns.push_back({.caption = QStringLiteral("Oran"),
                       .field = Column::Oran,
                       .band = Band::Right,
                       .alignment = Qt::AlignRight});
    return {
        .kind = ListKind::Taksit,
        .name = QStringLiteral("taksit"),
        .caption = QStringLiteral("Kart Taksit Raporu"),
        .columns = columns,
    };
}

} // namespace

// An invalid evenRowColor selects the inactive tooltip base colour of the tooltip palette.
QColor ListDefinition::evenRowTint() const
{
    return evenRowColor.isValid()
               ? evenRowColor
               : QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
}

const std::vector<ListDefinition> &ListDefinitions::all()
{
    // Built on the first call and never changed afterwards, so references and pointers returned by
    // of and byName stay valid for the rest of the run.
    static const std::vector<ListDefinition> lists{harcama(),     odeme(),      kartHareket(),
                                                   kalanTaksit(), hesapKesim(), kartToplam(),
                                                   hareketler(),  harcamalar(), taksit()};
    return lists;
}

// A linear search of all(). Each ListKind needs an entry in all(), because reaching Q_UNREACHABLE
// is undefined behaviour.
const ListDefinition &ListDefinitions::of(ListKind kind)
{
    for (const ListDefinition &list : all())
        if (list.kind == kind)
            return list;
    Q_UNREACHABLE();
}

const ListDefinition *ListDefinitions::byName(const QString &name)
{
    // The name must match exactly, case included.
    for (const ListDefinition &list : all())
        if (list.name == name)
            return &list;
    return nullptr;
}

// Names come in the order of all(), for example "harcama, odeme, kart-hareket, …".
QString ListDefinitions::names()
{
    QStringList names;
    for (const ListDefinition &list : all())
        names << list.name;
    return names.join(QStringLiteral(", "));
}

void ListDefinitions::apply(BandedGrid &grid, DataSource &source, ListKind kind)
{
    const ListDefinition &list = of(kind);
    grid.setDataSource(source, list.columns);
    grid.setEvenRowColor(list.evenRowTint());
    grid.setFilterRowVisible(list.filterRow);
    grid.setHeaderBold(list.headerBold);
    // Without stretching, the columns are sized to their content instead.
    if (list.stretchColumns)
        grid.setStretchColumns(true);
    else
        grid.setColumnsFitContent(true);
}
