/*
 * Checks that Turkish capitals with dots, marks or cedillas, and letters with descenders, are
 * painted unclipped in the grid, tree and label kinds listed in Place and in cell editors. Each
 * row of lettersAreDrawnWhole builds one widget in a fresh window over a company database made in
 * init. It then hands InkCheck the widget to grab, the font and area to expect, and a show
 * function that puts a text on screen through the widget's own data path. Editors go through
 * missingComparedWithRoom with steps to enlarge and restore them; every other place goes through
 * InkCheck::missing.
 */
#include "data/TFrm_DataModule.h"
#include "data/fb/Runtime.h"
#include "support/InkCheck.h"
#include "support/TestDatabases.h"
#include "support/TestFolder.h"
#include "ui/BandedGrid.h"
#include "ui/DataTree.h"
#include "ui/Editors.h"
#include "ui/GridModel.h"
#include "ui/TextMetrics.h"
#include "ui/VerticalGrid.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

using Band = GridColumn::Band;
using Kind = VerticalRow::Kind;
using Factory = std::function<QWidget *(QWidget *parent)>;

namespace {

// Each capital whose dot, mark or cedilla reaches beyond the plain letter, and the letters that
// reach furthest down.
const QStringList letters{"İ", "Ö", "Ü", "Ç", "Ş", "Ğ", "gjpşç"};

// A label or cell kind of the toolkit, or where an editor opens.
enum class Place
{
    // The first eleven places, down to TreePreview, are checked in place by lettersAreDrawnWhole;
    // the last three open an editor through openEditor instead.
    VerticalValue,
    VerticalCaption,
    VerticalTitle,
    VerticalCategory,
    BandedCell,
    BandedHeader,
    BandedFilterCell,
    BandedFooter,
    LabelOfLineHeight,
    TreeNode,
    TreePreview,
    VerticalEditor,
    BandedEditor,
    BandedFilterEditor,
};

// Chooses the editor factory given to the test column; factoryOf returns an empty function for
// both None and Line.
enum class Editor
{
    None,
    Line,
    Date,
    Time,
    Amount,
    Mask,
    Spin,
    Lookup,
    Check,
};

} // namespace

// QTest::addColumn needs both enums registered with the meta-type system, or the data columns of
// lettersAreDrawnWhole_data would not compile.
Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(Editor)

// The dots and marks of Turkish capitals, and the descenders, are drawn whole in every label and
// cell kind of the toolkit and in every editor opened in a cell, in the application's own font.
class TestLetterInk : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before any test slot; each test still builds its own database in init.
    void initTestCase() { TestDatabases::initialise(); }
    void init();
    void cleanup();
    // Runs once after the last slot, by which time cleanup has destroyed every module and
    // connection that init made.
    void cleanupTestCase() { fb::Runtime::shutdown(); }

    void inkCheckSeesACutOffLine();
    // Feeds 28 rows: eleven places checked in place, the filter editor, and each of eight editors
    // in both grid kinds.
    void lettersAreDrawnWhole_data();
    void lettersAreDrawnWhole();

private:
    // Maps an Editor value to the factory a grid column uses to create its editor; the Lookup
    // factory reads m_module only when it runs.
    Factory factoryOf(Editor editor);
    // Opens the editor of a cell (or of the filter row) and says how to make it show a text.
    QWidget *openEditor(Place place, Editor editor, InkCheck::Show &show);
    // Makes content the only widget of a new 420×320 top-level window, deleting any window shown
    // before in the same test. It then waits until the window is active, so that focus and key
    // handling work.
    void showWindow(QWidget *content);

    // The temporary folder holding the company database file; reset last in cleanup.
    std::unique_ptr<TestFolder> m_folder;
    // The data module with the database connection and the card and bank datasets; replaced for
    // each test by init.
    std::unique_ptr<TFrm_DataModule> m_module;
    // The window made by showWindow; the grids inside it are bound to m_module's datasets.
    std::unique_ptr<QWidget> m_window;
};

// Gives each test a new company database with one card row and one bank row, so grids have a row 0
// and the look-up has a bank with ID 1 to show.
void TestLetterInk::init()
{
    m_folder = std::make_unique<TestFolder>();
    m_module = std::make_unique<TFrm_DataModule>();
    m_module->Database.setParameters(TestDatabases::createCompany(m_folder->file("FIRMA.FDB")));
    m_module->Database.open();
    m_module->Database.connection().execute(
        "INSERT INTO KREDI_KARTI (ID, KART_ACIKLAMA, KART_LIMITI, AKTIF) VALUES (1, 'A', 10, 1)");
    // The bank with ID 1 is the row openEditor later selects in the look-up editor.
    m_module->Database.connection().execute(
        "INSERT INTO BANKA (ID, BANKA_ADI, BANKA_SUBE, HESAP_NO) VALUES (1, 'B', 'Ş', '1')");
    m_module->Database.commitRetaining();
    m_module->Tbl_Kredi_Karti_Kayit.open();
    m_module->Tbl_Banka.open();
}

void TestLetterInk::cleanup()
{
    // The window goes first because its widgets are bound to the module's datasets, and the folder
    // goes last because it holds the database file the module opened.
    m_window.reset();
    m_module.reset();
    m_folder.reset();
}

void TestLetterInk::showWindow(QWidget *content)
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(content);
    layout->addStretch();
    m_window->resize(420, 320);
    m_window->show();
    // The editors need the window to be active before they can take the focus that openEditor
    // waits for.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// The checker itself sees a label cut to half the height of its text's ink.
void TestLetterInk::inkCheckSeesACutOffLine()
{
    QLabel label;
    const auto show = [&label](const QString &text) { label.setText(text); };
    for (const QString &text : letters) {
        // The label is made half as tall as the ink of its text: for ink 22 pixels tall it is 11,
        // which has to cut the letter off.
        label.resize(200, InkCheck::ofText(text, label.font()).box.height() / 2);
        // An empty result would mean the checker missed the cut, so the row fails with the letter
        // as its message.
        QVERIFY2(!InkCheck::missing(&label, label.font(), text, show).isEmpty(), qPrintable(text));
    }
}

Factory TestLetterInk::factoryOf(Editor editor)
{
    switch (editor) {
    case Editor::None:
    case Editor::Line:
        // None and Line share the empty factory; the Line rows then check whichever editor the
        // grid opens without one.
        return {};
    case Editor::Date:
        return [](QWidget *parent) { return new DateEdit(parent); };
    case Editor::Time:
        return [](QWidget *parent) { return new TimeEdit(parent); };
    case Editor::Amount:
        return [](QWidget *parent) { return new AmountEdit(parent); };
    case Editor::Mask:
        // The phone mask is removed again in openEditor before any text is shown.
        return [](QWidget *parent) { return new MaskEdit(MaskEdit::phoneMask(), parent); };
    case Editor::Spin:
        return [](QWidget *parent) { return new SpinEdit(1, parent); };
    case Editor::Lookup:
        // The look-up is built over the module's Ds_Banka, which holds the bank row inserted in
        // init.
        return [this](QWidget *parent) {
            return new LookupEdit(m_module->Ds_Banka, "BANKA_ADI", "ID", parent);
        };
    case Editor::Check:
        return [](QWidget *parent) { return new CheckEdit(CheckEdit::Storage::Integer, parent); };
    }
    // Reached only for a value outside the enumerators, which the data rows never pass.
    return {};
}

QWidget *TestLetterInk::openEditor(Place place, Editor editor, InkCheck::Show &show)
{
    Dataset &cards = m_module->Tbl_Kredi_Karti_Kayit;
    // VerticalEditor uses a vertical grid with one value row; the other two places use a banded
    // grid with one 200-pixel column.
    if (place == Place::VerticalEditor) {
        auto *grid = new VerticalGrid;
        grid->setRows(
            cards,
            {{.caption = "Açıklama", .field = "KART_ACIKLAMA", .editor = factoryOf(editor)}});
        showWindow(grid);
        // Focusing row 0 is expected to open its editor; the wait below finds out whether it did.
        grid->focusRow(0);
    } else {
        auto *grid = new BandedGrid;
        grid->setDataSource(m_module->Ds_Kredi_Karti_Kayit, {{.caption = "Açıklama",
                                                              .field = "KART_ACIKLAMA",
                                                              .width = 200,
                                                              .editor = factoryOf(editor)}});
        // Only BandedEditor makes the grid editable; the filter editor is opened from the header
        // with editing switched off.
        grid->setEditable(place == Place::BandedEditor);
        showWindow(grid);
        if (place == Place::BandedEditor) {
            grid->setCurrentViewRow(0, 0);
        } else {
            // For BandedFilterEditor the click lands 5 pixels inside the first section's left edge
            // and 5 pixels above the header's bottom.
            QHeaderView *header = grid->view(Band::Middle)->horizontalHeader();
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(0) + 5, header->height() - 5));
        }
    }
    // The editor is a child of the cell's viewport; the grid itself takes the focus first.
    auto editorFocused = []() -> QWidget * {
        QWidget *focused = QApplication::focusWidget();
        return focused && focused->parentWidget() &&
                       qobject_cast<QAbstractScrollArea *>(focused->parentWidget()->parentWidget())
                   ? focused
                   : nullptr;
    };
    QWidget *opened = nullptr;
    // QTRY_VERIFY returns with no value on failure, which cannot compile in a function returning a
    // pointer, so it runs inside an immediately called lambda; on timeout the failure is recorded
    // and opened stays null.
    [&] { QTRY_VERIFY((opened = editorFocused())); }();
    // The caller's QVERIFY(target) then stops the test row.
    if (!opened)
        return nullptr;
    // Every editor shows the text through its own painting: the masked ones without their
    // mask, the spin box as its prefix, the look-up as the text of its chosen row, the check
    // box beside its box.
    if (auto *line = qobject_cast<QLineEdit *>(opened)) {
        line->setInputMask(QString());
        // Each call replaces the whole text, so the letters are checked one at a time.
        show = [line](const QString &text) {
            line->setText(text);
            line->setCursorPosition(0); // the cursor stands in the same place in both renderings
        };
    } else if (auto *spin = qobject_cast<SpinEdit *>(opened)) {
        // Gives the spin box a value of 1, so that the shown text is the prefix ahead of that
        // value.
        spin->setVariantValue(1);
        // The spin box's inner line edit, whose selection and cursor the show step resets after
        // each prefix change.
        auto *line = spin->findChild<QLineEdit *>();
        show = [spin, line](const QString &text) {
            spin->setPrefix(text);
            line->deselect(); // no selection block around the text
            line->setCursorPosition(0);
        };
    } else if (auto *lookup = qobject_cast<LookupEdit *>(opened)) {
        // Selects the bank with ID 1 inserted in init; the show step then renames that bank row
        // rather than typing into the editor.
        lookup->setValue(1);
        show = [this](const QString &text) {
            Dataset &banks = m_module->Tbl_Banka;
            // Only the first call puts the bank dataset into edit state; later calls change the
            // same unposted row.
            if (banks.state() == Dataset::State::Browse)
                banks.edit();
            banks.setValue("BANKA_ADI", text);
        };
    } else if (auto *check = qobject_cast<CheckEdit *>(opened)) {
        show = [check](const QString &text) { check->setText(text); };
    }
    return opened;
}

void TestLetterInk::lettersAreDrawnWhole_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<Editor>("editor");
    QTest::newRow("vertical grid value row") << Place::VerticalValue << Editor::None;
    QTest::newRow("vertical grid caption") << Place::VerticalCaption << Editor::None;
    QTest::newRow("vertical grid title row") << Place::VerticalTitle << Editor::None;
    QTest::newRow("vertical grid category row") << Place::VerticalCategory << Editor::None;
    QTest::newRow("banded grid cell") << Place::BandedCell << Editor::None;
    QTest::newRow("banded grid header") << Place::BandedHeader << Editor::None;
    QTest::newRow("banded grid filter cell") << Place::BandedFilterCell << Editor::None;
    QTest::newRow("banded grid footer") << Place::BandedFooter << Editor::None;
    QTest::newRow("label of the line height") << Place::LabelOfLineHeight << Editor::None;
    QTest::newRow("data tree node") << Place::TreeNode << Editor::None;
    QTest::newRow("data tree preview line") << Place::TreePreview << Editor::None;
    QTest::newRow("banded grid filter editor") << Place::BandedFilterEditor << Editor::Line;
    // Each editor appears twice below, once per grid kind, with its name in the row title.
    const std::pair<const char *, Editor> editors[] = {
        {"line edit", Editor::Line},    {"DateEdit", Editor::Date},   {"TimeEdit", Editor::Time},
        {"AmountEdit", Editor::Amount}, {"MaskEdit", Editor::Mask},   {"SpinEdit", Editor::Spin},
        {"LookupEdit", Editor::Lookup}, {"CheckEdit", Editor::Check},
    };
    for (const auto &[name, editor] : editors) {
        QTest::addRow("%s in a vertical grid row", name) << Place::VerticalEditor << editor;
        QTest::addRow("%s in a banded grid cell", name) << Place::BandedEditor << editor;
    }
}

void TestLetterInk::lettersAreDrawnWhole()
{
    QFETCH(Place, place);
    QFETCH(Editor, editor);
    // The one card row from init supplies the text of value cells, banded cells and tree nodes.
    Dataset &cards = m_module->Tbl_Kredi_Karti_Kayit;
    QWidget *target = nullptr;
    QRect area;
    QFont font;
    InkCheck::Show show;
    // Each call edits the card's description without posting; the first call from browse state
    // starts the edit and later calls reuse it.
    auto setCardText = [&cards](const QString &text) {
        if (cards.state() == Dataset::State::Browse)
            cards.edit();
        cards.setValue("KART_ACIKLAMA", text);
    };

    switch (place) {
    case Place::VerticalValue:
    case Place::VerticalCaption:
    case Place::VerticalTitle:
    case Place::VerticalCategory: {
        auto *grid = new VerticalGrid;
        grid->setRows(cards, {
                                 {.kind = Kind::Title, .caption = "Başlık"},
                                 {.caption = "Açıklama", .field = "KART_ACIKLAMA"},
                                 {.kind = Kind::Category, .caption = "Grup"},
                             });
        grid->setReadOnly(true); // no editor over the value cell
        showWindow(grid);
        // The rows are title 0, value 1 and category 2; VerticalValue and VerticalCaption both use
        // row 1, the first in column 1 and the second in column 0.
        const int row = place == Place::VerticalTitle      ? 0
                        : place == Place::VerticalCategory ? 2
                                                           : 1;
        const int column = place == Place::VerticalValue ? 1 : 0;
        const QModelIndex index = grid->model()->index(row, column);
        // Captions and values are painted on the grid's viewport, which is handed to the checker
        // as the target.
        target = grid->viewport();
        // Title and category rows span both columns.
        area = grid->visualRect(index);
        const QVariant rowFont = index.data(Qt::FontRole);
        // A row font may set only some attributes; resolve fills the rest from the grid's font,
        // and rows without a font role use the grid's font as it is.
        font = rowFont.isValid() ? rowFont.value<QFont>().resolve(grid->font()) : grid->font();
        // Value cells follow the dataset; captions, titles and categories are renamed through
        // setRowCaption on the row chosen above.
        if (place == Place::VerticalValue)
            show = setCardText;
        else
            show = [grid, row](const QString &text) { grid->setRowCaption(row, text); };
        break;
    }
    case Place::BandedCell:
    case Place::BandedHeader:
    case Place::BandedFilterCell:
    case Place::BandedFooter: {
        auto *grid = new BandedGrid;
        // Builds the single 200-pixel column with a count footer, so the header caption and the
        // footer pattern can be rebuilt with new text.
        auto columns = [](const QString &caption, const QString &footer) {
            return std::vector<GridColumn>{{.caption = caption,
                                            .field = "KART_ACIKLAMA",
                                            .width = 200,
                                            .footer = GridColumn::Footer::Count,
                                            .footerPattern = footer}};
        };
        // The pattern "0" is the baseline; the footer's show step puts the quoted text ahead of
        // it.
        grid->setDataSource(m_module->Ds_Kredi_Karti_Kayit, columns("Açıklama", "0"));
        showWindow(grid);
        QTableView *view = grid->view(Band::Middle);
        if (place == Place::BandedCell) {
            target = view->viewport();
            // Only the first cell is checked; it shows the card row from init.
            area = view->visualRect(grid->model()->index(0, 0));
            font = view->font();
            show = setCardText;
        } else if (place == Place::BandedFooter) {
            // The footer bar is the widget under the middle band's view.
            for (QWidget *child : grid->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (child->geometry().top() == view->geometry().bottom() + 1 &&
                    child->geometry().left() == view->geometry().left())
                    target = child;
            // QRect::bottom() is top + height − 1, so bottom() + 1 is the first pixel row under
            // the view; the loop above keeps the last direct child starting there at the view's
            // left edge, and area stays empty.
            QVERIFY(target);
            font = target->font();
            // Each call rebuilds the grid's columns with the text as a quoted literal ahead of the
            // count, e.g. the pattern "Ö" 0 for Ö.
            show = [grid, columns, this](const QString &text) {
                grid->setDataSource(m_module->Ds_Kredi_Karti_Kayit,
                                    columns("Açıklama", "\"" + text + "\" 0"));
            };
        } else {
            auto *header = view->horizontalHeader();
            target = header->viewport();
            // The first section's rectangle across the full header height, used for both the
            // caption and the filter cell.
            area = QRect(header->sectionViewportPosition(0), 0, header->sectionSize(0),
                         header->height());
            font = header->font();
            // Captions change by rebuilding the columns; the filter cell takes its text through
            // setFilterText on column 0.
            if (place == Place::BandedHeader)
                show = [grid, columns, this](const QString &text) {
                    grid->setDataSource(m_module->Ds_Kredi_Karti_Kayit, columns(text, "0"));
                };
            else
                show = [grid](const QString &text) { grid->setFilterText(0, text); };
        }
        break;
    }
    case Place::LabelOfLineHeight: {
        // What a window does with a label of fixed height.
        auto *label = new QLabel;
        // The height is exactly one line as TextMetrics computes it for the label's font, with no
        // room beyond it.
        label->setFixedHeight(TextMetrics::lineHeight(label->font()));
        showWindow(label);
        target = label;
        font = label->font();
        show = [label](const QString &text) { label->setText(text); };
        break;
    }
    case Place::TreeNode:
    case Place::TreePreview: {
        auto *tree = new DataTree;
        // The tree is built over the card source with four fields; KART_ACIKLAMA and KART_NO are
        // the two that the show step writes.
        tree->setDataSource(m_module->Ds_Kredi_Karti_Kayit,
                            {"ID", "EK_KART_ID", "KART_ACIKLAMA", "KART_NO"}, "Kartlar");
        showWindow(tree);
        target = tree->viewport();
        area = tree->visualRect(tree->indexOfRow(0));
        font = tree->font();
        const QString field = place == Place::TreeNode ? "KART_ACIKLAMA" : "KART_NO";
        if (place == Place::TreePreview) {
            // The preview line shows in a point smaller; the node's own text stays.
            font.setPointSize(std::max(6, font.pointSize() - 1));
            // The node text is set once before the check, so only KART_NO changes from letter to
            // letter.
            setCardText("ŞİRKET KARTI");
        }
        // Like setCardText but on the field chosen above, so a node check writes KART_ACIKLAMA and
        // a preview check writes KART_NO.
        show = [&cards, field](const QString &text) {
            if (cards.state() == Dataset::State::Browse)
                cards.edit();
            cards.setValue(field, text);
        };
        break;
    }
    case Place::VerticalEditor:
    case Place::BandedEditor:
    case Place::BandedFilterEditor: {
        // openEditor also fills show; a null result means no editor took the focus, and the row
        // fails here.
        target = openEditor(place, editor, show);
        QVERIFY(target);
        // The editor's size as opened, which the restore step puts back.
        const QSize size = target->size();
        QStringList faults;
        for (const QString &text : letters) {
            // The grow step keeps the width and triples the height, e.g. from 200×24 to 200×72;
            // the restore step returns the editor to the saved size.
            const QString missing = InkCheck::missingComparedWithRoom(
                target, text, show, [&] { target->resize(size.width(), 3 * size.height()); },
                [&] { target->resize(size); });
            if (!missing.isEmpty())
                faults << QString("%1: %2").arg(text, missing);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        // The editor rows end here; the shared loop below serves only the places checked in place.
        return;
    }
    }

    // Every letter is tried before failing, so one message lists each letter that was cut off
    // together with what the checker reported for it.
    QStringList faults;
    for (const QString &text : letters) {
        const QString missing = InkCheck::missing(target, font, text, show, area);
        if (!missing.isEmpty())
            faults << QString("%1: %2").arg(text, missing);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
}

QTEST_MAIN(TestLetterInk)
#include "tst_letterink.moc"
