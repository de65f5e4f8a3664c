/*
 * Builds the about dialog: an information icon beside a column of texts (the product's name
 * enlarged, its version, its purpose, the maker with web and mail labels, then the program's
 * licence and an HTML table of the linked libraries), with a Tamam button below. The layout's
 * fixed-size constraint makes the dialog exactly as large as its contents. execute builds the box
 * on the stack and runs it modally, so it is destroyed as soon as exec returns.
 */
#include "TFRMHAKKINDA.h"

#include "ui/Product.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The libraries the program links and their licences, as Debian ships them
// (docs/licences.md names their files and packages).
struct Library
{
    const char *name;
    const char *licence;
};

// The rows appear in this order; the strings are UTF-8 because several hold Turkish letters, which
// is why libraryTable reads them with fromUtf8.
constexpr Library libraries[] = {
    {"Qt 6 (Core, Gui, Widgets, PrintSupport, Svg)", "LGPL-3"},
    {"Firebird istemcisi ve gömülü sunucu", "IPL-1.0, IDPL-1.0"},
    {"libsodium", "ISC"},
    {"FreeXL", "MPL-1.1 / LGPL-2.1+ / GPL-2+"},
    {"QuaZip", "LGPL-2.1+ (statik bağlama istisnalı)"},
    {"zlib", "Zlib"},
    {"GNU C kütüphanesi", "LGPL-2.1+"},
    {"GNU C++ kütüphanesi", "GPL-3+ (GCC çalışma kütüphanesi istisnalı)"},
};

// One HTML row per library, name and licence each escaped so that a "<" or "&" in either cannot
// break the markup; the label shows this only because its text format is set to rich text below.
QString libraryTable()
{
    QString rows;
    for (const Library &library : libraries)
        rows += QStringLiteral("<tr><td>%1</td><td style=\"padding-left:12px\">%2</td></tr>")
                    .arg(QString::fromUtf8(library.name).toHtmlEscaped(),
                         QString::fromUtf8(library.licence).toHtmlEscaped());
    return QStringLiteral("<b>Lisanslar</b><table style=\"margin-top:4px\">%1</table>").arg(rows);
}

} // namespace

// CustomizeWindowHint drops the default decorations, so only the title bar and close box named
// here appear, with no minimise or maximise buttons.
TFRMHAKKINDA::TFRMHAKKINDA(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("Hakkında"));

    auto *icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);

    Lbl_Urun = new QLabel(Product::name(), this);
    QFont title = Lbl_Urun->font();
    // The title is 1.8 times the label's default point size, e.g. 9 pt becomes 16.2 pt.
    title.setPointSizeF(title.pointSizeF() * 1.8);
    title.setBold(true);
    Lbl_Urun->setFont(title);
    Lbl_Surum = new QLabel(QStringLiteral("Sürüm %1").arg(Product::version()), this);
    auto *purpose =
        new QLabel(QStringLiteral("Kredi kartı harcama, ödeme ve hesap kesim takibi"), this);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    Lbl_Firma = new QLabel(Product::maker(), this);
    QFont bold = Lbl_Firma->font();
    bold.setBold(true);
    Lbl_Firma->setFont(bold);
    Lbl_Web = Product::webLabel(this);
    Lbl_Mail = Product::mailLabel(this);

    auto *licenceLine = new QFrame(this);
    licenceLine->setFrameShape(QFrame::HLine);
    licenceLine->setFrameShadow(QFrame::Sunken);
    Lbl_Lisans = new QLabel(
        QStringLiteral("Pelvora, Mozilla Public License 2.0 (MPL-2.0) ile lisanslanmıştır."), this);
    Lbl_Kutuphaneler = new QLabel(libraryTable(), this);
    // Forces HTML rendering instead of leaving Qt to guess the format from the text.
    Lbl_Kutuphaneler->setTextFormat(Qt::RichText);

    auto *texts = new QVBoxLayout;
    texts->addWidget(Lbl_Urun);
    texts->addWidget(Lbl_Surum);
    texts->addWidget(purpose);
    texts->addSpacing(8);
    texts->addWidget(line);
    texts->addWidget(Lbl_Firma);
    texts->addWidget(Lbl_Web);
    texts->addWidget(Lbl_Mail);
    texts->addSpacing(8);
    texts->addWidget(licenceLine);
    texts->addWidget(Lbl_Lisans);
    texts->addWidget(Lbl_Kutuphaneler);

    auto *body = new QHBoxLayout;
    body->addWidget(icon);
    body->addSpacing(12);
    // Stretch 1 gives any extra width to the text column; the icon keeps its 48-pixel size.
    body->addLayout(texts, 1);

    auto *buttons = new QDialogButtonBox(this);
    Btn_Tamam = buttons->addButton(QStringLiteral("Tamam"), QDialogButtonBox::AcceptRole);
    // Enter presses Tamam.
    Btn_Tamam->setDefault(true);
    // Only acceptance is wired here; Escape and the close box reject through QDialog's own
    // handling, which closes the box as well.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    // The dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFRMHAKKINDA::execute(QWidget *parent)
{
    // A stack object: exec blocks until the box closes and the box is destroyed on return.
    TFRMHAKKINDA box(parent);
    box.exec();
}
