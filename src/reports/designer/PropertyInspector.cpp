/*
 * Shows editors for the attributes of the selected page, band or objects and writes each change
 * back as a mergeable undo step. setTargets chooses between rebuild, which clears the form and
 * lets addEditors create widgets for the first target's tag, and refresh, which only reloads their
 * values. Each editor pairs a widget with a load function. refresh runs every load with the
 * widget's signals blocked, while the widget's own signal calls apply, which edits all targets
 * through DesignDocument::edit. The document's changed signal triggers refresh, so undo, redo and
 * edits made elsewhere show up in the form.
 */
#include "PropertyInspector.h"

#include "reports/engine/Layout.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace Reports::Designer {

namespace {

const QString noColour = QStringLiteral("536870911");

// Packs the colour as blue << 16 | green << 8 | red, so pure red gives "255" and pure blue gives
// "16711680".
QString colourText(const QColor &colour)
{
    return QString::number((colour.blue() << 16) | (colour.green() << 8) | colour.red());
}

using Choices = QList<std::pair<QString, QString>>; // value, caption

} // namespace

// One editor: the widget and how it shows the first target's value.
struct PropertyInspector::Editor
{
    // For bit editors this is the attribute plus the mask, such as Font.Style.2, so each checkbox
    // gets its own object name.
    QString attribute;
    QWidget *widget = nullptr;
    // Shows the first target's value in the widget; refresh runs it with signals blocked.
    std::function<void(const TemplateNode &)> load;
};

PropertyInspector::PropertyInspector(DesignDocument *document, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
    , m_title(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget(scroll);
    m_form = new QFormLayout(m_body);
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignLeft);
    scroll->setWidget(m_body);
    layout->addWidget(scroll, 1);
    // Any document change, including undo and redo, reloads the editor values.
    connect(m_document, &DesignDocument::changed, this, &PropertyInspector::refresh);
    rebuild();
}

PropertyInspector::~PropertyInspector() = default;

// The same selection with editors already built only needs new values. A new selection, or an
// empty form, rebuilds the rows because the editor set depends on the tag.
void PropertyInspector::setTargets(const QList<NodePath> &paths)
{
    if (paths == m_targets && !m_editors.empty())
        return refresh();
    m_targets = paths;
    rebuild();
}

// Writes one attribute to every target in one edit. The merge key is the attribute plus each path,
// such as "Left,0,2,1/", so repeated changes of that attribute on that selection collapse into one
// undo step.
void PropertyInspector::apply(const QString &attribute, const QString &value,
                              const QString &caption)
{
    if (m_targets.isEmpty())
        return;
    const bool font = attribute.startsWith(QLatin1String("Font."));
    const NodePath scope = DesignDocument::commonAncestor(m_targets);
    QList<NodePath> relative;
    QString key = attribute;
    for (const NodePath &path : m_targets) {
        relative << path.mid(scope.size());
        for (const int index : path)
            key += QLatin1Char(',') + QString::number(index);
        key += QLatin1Char('/');
    }
    m_document->edit(
        caption, scope,
        [&](TemplateNode &root) {
            for (const NodePath &path : relative) {
                TemplateNode *node = &root;
                for (const int index : path)
                    node = &node->children[size_t(index)];
                node->set(attribute, value);
                // An object's own font counts only without the parent's.
                if (font && node->has(QStringLiteral("ParentFont")))
                    node->set(QStringLiteral("ParentFont"), QStringLiteral("False"));
            }
        },
        key);
}

void PropertyInspector::refresh()
{
    if (m_targets.isEmpty())
        return;
    const TemplateNode *node = m_document->node(m_targets.first());
    if (!node)
        return;
    // Editors load from the first target only; with several targets the form shows that target's
    // values.
    for (const auto &editor : m_editors) {
        // The box being typed in keeps what the user typed.
        if (editor->widget->hasFocus() && qobject_cast<QLineEdit *>(editor->widget))
            continue;
        // Without the blocker, setting the widget's value would fire its change signal and push a
        // new undo step for every refresh.
        const QSignalBlocker blocker(editor->widget);
        editor->load(*node);
    }
}

void PropertyInspector::rebuild()
{
    // Editors are dropped before their rows are removed, since removeRow deletes the widgets their
    // load functions point to.
    m_editors.clear();
    while (m_form->rowCount() > 0)
        m_form->removeRow(0);
    // An empty selection or a stale path leaves the form empty with a "no selection" title.
    const TemplateNode *node = m_targets.isEmpty() ? nullptr : m_document->node(m_targets.first());
    if (!node) {
        m_title->setText(QStringLiteral("Seçili öğe yok"));
        return;
    }
    QString title;
    if (node->tag == QLatin1String("TfrxReportPage"))
        title = QStringLiteral("Sayfa");
    else if (isBandTag(node->tag))
        title = QStringLiteral("Bant: ") + bandCaption(node->tag);
    else
        title = QStringLiteral("Nesne: ") + node->value(QStringLiteral("Name"));
    // With several targets the title gives their count and notes that the first one's values are
    // shown.
    if (m_targets.size() > 1)
        title = QStringLiteral("%1 nesne seçili (ilkinin değerleri)").arg(m_targets.size());
    m_title->setText(title);
    addEditors(*node);
    // Fills the new widgets with the current values.
    refresh();
}

void PropertyInspector::addEditors(const TemplateNode &node)
{
    const QString &tag = node.tag;
    const bool page = tag == QLatin1String("TfrxReportPage");
    const bool band = isBandTag(tag);
    // Matches the three memo tags, TfrxMemoView, TfrxSysMemoView and TfrxDMPMemoView.
    const bool memo = tag.contains(QLatin1String("Memo"));
    const bool line = tag == QLatin1String("TfrxLineView");
    const bool shape = tag == QLatin1String("TfrxShapeView");
    const bool picture = tag == QLatin1String("TfrxPictureView");
    // The case-insensitive match covers both TfrxBarCodeView and TfrxBarcode2DView.
    const bool barcode = tag.contains(QLatin1String("BarCode"), Qt::CaseInsensitive);
    const bool cross = tag.contains(QLatin1String("CrossView"));

    // Names the widget after its attribute, adds the form row and records the editor for refresh.
    const auto add = [&](const QString &label, const QString &attribute, QWidget *widget,
                         std::function<void(const TemplateNode &)> load,
                         const QString &toolTip = {}) {
        widget->setObjectName(QStringLiteral("prop_") + attribute);
        if (!toolTip.isEmpty())
            widget->setToolTip(toolTip);
        m_form->addRow(label, widget);
        auto editor = std::make_unique<Editor>();
        editor->attribute = attribute;
        editor->widget = widget;
        editor->load = std::move(load);
        m_editors.push_back(std::move(editor));
    };
    const auto text = [&](const QString &label, const QString &attribute,
                          const QString &toolTip = {}, bool expression = false) {
        auto *edit = new QLineEdit;
        // textEdited fires only for user typing, not for setText in load, so loading never writes
        // back.
        connect(edit, &QLineEdit::textEdited, this,
                [this, attribute, label](const QString &value) { apply(attribute, value, label); });
        QWidget *widget = edit;
        if (expression) {
            // The box and a button for the expression editor.
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(edit, 1);
            auto *button = new QToolButton;
            button->setText(QStringLiteral("…"));
            button->setToolTip(QStringLiteral("İfade düzenleyicisini aç"));
            layout->addWidget(button);
            connect(button, &QToolButton::clicked, this, [this, edit, attribute, label] {
                // Without an editor callback the button does nothing.
                if (!m_expressionEditor)
                    return;
                if (const auto result = m_expressionEditor(edit->text())) {
                    // setText does not emit textEdited, so the result is written with an explicit
                    // apply.
                    edit->setText(*result);
                    apply(attribute, *result, label);
                }
            });
            // The row widget goes into the form, but the editor records the line edit itself, so
            // refresh's focus test and load both act on the box.
            m_form->addRow(label, row);
            edit->setObjectName(QStringLiteral("prop_") + attribute);
            if (!toolTip.isEmpty())
                edit->setToolTip(toolTip);
            auto editor = std::make_unique<Editor>();
            editor->attribute = attribute;
            editor->widget = edit;
            editor->load = [edit, attribute](const TemplateNode &node) {
                edit->setText(node.value(attribute));
            };
            m_editors.push_back(std::move(editor));
            return;
        }
        add(
            label, attribute, widget,
            [edit, attribute](const TemplateNode &node) { edit->setText(node.value(attribute)); },
            toolTip);
    };
    // Positions and sizes: stored in pixels, shown in millimetres (`stored` false: stored in
    // millimetres, as the page's are).
    const auto millimetres = [&](const QString &label, const QString &attribute, bool stored,
                                 double fallback = 0) {
        auto *spin = new QDoubleSpinBox;
        spin->setRange(-2000, 5000);
        spin->setDecimals(2);
        spin->setSingleStep(0.5);
        spin->setSuffix(QStringLiteral(" mm"));
        // Without keyboard tracking the value is applied on Enter, focus loss or arrow steps, not
        // on each digit typed.
        spin->setKeyboardTracking(false);
        connect(spin, &QDoubleSpinBox::valueChanged, this, [=, this](double value) {
            // Pixel-stored values are converted back: 10 mm becomes about 37.8 px, since
            // pixelsPerMillimetre is 96 / 25.4.
            apply(attribute, formatTemplateNumber(stored ? value : value * pixelsPerMillimetre),
                  label);
        });
        add(label, attribute, spin, [=](const TemplateNode &node) {
            const double value = node.number(attribute, fallback);
            spin->setValue(stored ? value : value / pixelsPerMillimetre);
        });
    };
    const auto check = [&](const QString &label, const QString &attribute, bool fallback,
                           const QString &toolTip = {}) {
        auto *box = new QCheckBox;
        connect(box, &QCheckBox::toggled, this, [=, this](bool on) {
            // Booleans are written as the words True and False.
            apply(attribute, on ? QStringLiteral("True") : QStringLiteral("False"), label);
        });
        add(
            label, attribute, box,
            [=](const TemplateNode &node) { box->setChecked(node.boolean(attribute, fallback)); },
            toolTip);
    };
    const auto choice = [&](const QString &label, const QString &attribute, const Choices &choices,
                            bool editable = false) {
        auto *combo = new QComboBox;
        combo->setEditable(editable);
        for (const auto &[value, caption] : choices)
            combo->addItem(caption, value);
        const auto changed = [=, this] {
            const int index = combo->currentIndex();
            // An editable box writes whatever text is shown; a fixed box writes the value stored
            // with the chosen caption.
            const QString value =
                editable || index < 0 ? combo->currentText() : combo->itemData(index).toString();
            apply(attribute, value, label);
        };
        if (editable)
            connect(combo, &QComboBox::currentTextChanged, this, changed);
        else
            connect(combo, &QComboBox::currentIndexChanged, this, changed);
        add(label, attribute, combo, [=](const TemplateNode &node) {
            const QString value = node.value(attribute);
            // A value missing from the list is shown as typed text in an editable box, and falls
            // back to the first item otherwise.
            const int index = combo->findData(value);
            if (index >= 0)
                combo->setCurrentIndex(index);
            else if (editable)
                combo->setEditText(value);
            else
                combo->setCurrentIndex(0);
        });
    };
    const auto bit = [&](const QString &label, const QString &attribute, int mask) {
        auto *box = new QCheckBox;
        connect(box, &QCheckBox::toggled, this, [=, this](bool on) {
            // The other bits are read from the first target, and the combined number is written to
            // every target. With Font.Style 5, turning on mask 2 writes 7.
            const TemplateNode *first = m_document->node(m_targets.value(0));
            const int bits = first ? first->integer(attribute) : 0;
            apply(attribute, QString::number(on ? (bits | mask) : (bits & ~mask)), label);
        });
        add(label, attribute + QLatin1Char('.') + QString::number(mask), box,
            [=](const TemplateNode &node) { box->setChecked(node.integer(attribute) & mask); });
    };
    const auto colour = [&](const QString &label, const QString &attribute) {
        auto *button = new QPushButton;
        auto *menu = new QMenu(button);
        menu->addAction(QStringLiteral("Renk seç…"), this, [=, this] {
            const TemplateNode *first = m_document->node(m_targets.value(0));
            // The dialog starts from the first target's colour, or white if it has none.
            const QColor start =
                templateColor(first ? first->value(attribute) : QString(), Qt::white);
            const QColor chosen = QColorDialog::getColor(start, this, label);
            if (chosen.isValid())
                apply(attribute, colourText(chosen), label);
        });
        menu->addAction(QStringLiteral("Renk yok"), this,
                        [=, this] { apply(attribute, noColour, label); });
        button->setMenu(menu);
        add(label, attribute, button, [=](const TemplateNode &node) {
            const QColor colour = templateColor(node.value(attribute));
            // The button shows the colour as an upper-case #RRGGBB name, or "Yok" when the stored
            // text gives no valid colour.
            button->setText(colour.isValid() ? colour.name().toUpper() : QStringLiteral("Yok"));
            QPixmap swatch(12, 12);
            swatch.fill(colour.isValid() ? colour : Qt::transparent);
            button->setIcon(QIcon(swatch));
        });
    };
    const auto fontHeight = [&] {
        auto *spin = new QDoubleSpinBox;
        spin->setRange(4, 200);
        spin->setDecimals(0);
        spin->setSuffix(QStringLiteral(" px"));
        spin->setKeyboardTracking(false);
        connect(spin, &QDoubleSpinBox::valueChanged, this, [this](double value) {
            // Font.Height is stored as a negative number: 13 px in the box is written as "-13".
            apply(QStringLiteral("Font.Height"), QString::number(-std::lround(value)),
                  QStringLiteral("Yazı boyu"));
        });
        add(
            QStringLiteral("Yazı boyu"), QStringLiteral("Font.Height"), spin,
            [spin](const TemplateNode &node) {
                // The absolute value is shown, with 13 when the attribute is missing.
                spin->setValue(std::abs(node.number(QStringLiteral("Font.Height"), -13)));
            },
            QStringLiteral("Yazının yüksekliği, 96 dpi noktası (13 px yaklaşık 10 punto)"));
    };
    const auto fontEditors = [&] {
        choice(QStringLiteral("Yazı tipi"), QStringLiteral("Font.Name"),
               {{QStringLiteral("Arial"), QStringLiteral("Arial")},
                {QStringLiteral("Times New Roman"), QStringLiteral("Times New Roman")},
                {QStringLiteral("Courier New"), QStringLiteral("Courier New")},
                {QStringLiteral("Tahoma"), QStringLiteral("Tahoma")},
                {QStringLiteral("Verdana"), QStringLiteral("Verdana")}},
               true);
        fontHeight();
        bit(QStringLiteral("Kalın"), QStringLiteral("Font.Style"), 1);
        bit(QStringLiteral("İtalik"), QStringLiteral("Font.Style"), 2);
        bit(QStringLiteral("Altı çizili"), QStringLiteral("Font.Style"), 4);
        colour(QStringLiteral("Yazı rengi"), QStringLiteral("Font.Color"));
    };
    const auto frameEditors = [&] {
        bit(QStringLiteral("Çerçeve solda"), QStringLiteral("Frame.Typ"), 1);
        bit(QStringLiteral("Çerçeve sağda"), QStringLiteral("Frame.Typ"), 2);
        bit(QStringLiteral("Çerçeve üstte"), QStringLiteral("Frame.Typ"), 4);
        bit(QStringLiteral("Çerçeve altta"), QStringLiteral("Frame.Typ"), 8);
    };
    const auto lineStyle = [&] {
        millimetres(QStringLiteral("Çizgi kalınlığı"), QStringLiteral("Frame.Width"), false, 1);
        colour(QStringLiteral("Çizgi rengi"), QStringLiteral("Frame.Color"));
        choice(QStringLiteral("Çizgi biçimi"), QStringLiteral("Frame.Style"),
               {{QStringLiteral("fsSolid"), QStringLiteral("Düz")},
                {QStringLiteral("fsDash"), QStringLiteral("Kesik")},
                {QStringLiteral("fsDot"), QStringLiteral("Noktalı")},
                {QStringLiteral("fsDashDot"), QStringLiteral("Kesik noktalı")},
                {QStringLiteral("fsDouble"), QStringLiteral("Çift")}});
    };
    // The first choice has an empty value, so choosing "(yok)" clears DataSetName; the rest come
    // from m_dataSets.
    const Choices dataSetChoices = [this] {
        Choices list{{QString(), QStringLiteral("(yok)")}};
        for (const QString &name : m_dataSets)
            list.append({name, name});
        return list;
    }();

    // Page sizes and margins are stored in millimetres, with A4 and 10 mm margins as the values
    // shown when an attribute is missing.
    if (page) {
        text(QStringLiteral("Ad"), QStringLiteral("Name"));
        millimetres(QStringLiteral("Kâğıt genişliği"), QStringLiteral("PaperWidth"), true, 210);
        millimetres(QStringLiteral("Kâğıt yüksekliği"), QStringLiteral("PaperHeight"), true, 297);
        choice(QStringLiteral("Yön"), QStringLiteral("Orientation"),
               {{QString(), QStringLiteral("Dikey")},
                {QStringLiteral("poLandscape"), QStringLiteral("Yatay")}});
        millimetres(QStringLiteral("Sol boşluk"), QStringLiteral("LeftMargin"), true, 10);
        millimetres(QStringLiteral("Sağ boşluk"), QStringLiteral("RightMargin"), true, 10);
        millimetres(QStringLiteral("Üst boşluk"), QStringLiteral("TopMargin"), true, 10);
        millimetres(QStringLiteral("Alt boşluk"), QStringLiteral("BottomMargin"), true, 10);
        fontEditors();
        // Pages get no position or visibility editors.
        return;
    }
    text(QStringLiteral("Ad"), QStringLiteral("Name"));
    if (band) {
        // Band heights are stored in pixels, like object positions.
        millimetres(QStringLiteral("Yükseklik"), QStringLiteral("Height"), false);
        if (isDataBandTag(tag)) {
            choice(QStringLiteral("Veri kümesi"), QStringLiteral("DataSetName"), dataSetChoices,
                   true);
            text(QStringLiteral("Süzgeç"), QStringLiteral("Filter"),
                 QStringLiteral("Yalnız bu ifadenin doğru olduğu satırlar yazdırılır"));
            check(QStringLiteral("Alt veri boşsa da yaz"), QStringLiteral("PrintIfDetailEmpty"),
                  false);
            check(QStringLiteral("Birlikte tut"), QStringLiteral("KeepTogether"), false);
        }
        if (tag == QLatin1String("TfrxGroupHeader"))
            text(QStringLiteral("Koşul"), QStringLiteral("Condition"),
                 QStringLiteral("Değeri değişince yeni grup başlar, ör. Fr_Rapor.\"KART_ID\""));
        if (tag == QLatin1String("TfrxPageHeader") || tag == QLatin1String("TfrxPageFooter"))
            check(QStringLiteral("İlk sayfada yaz"), QStringLiteral("PrintOnFirstPage"), true);
        check(QStringLiteral("Uzayabilir"), QStringLiteral("Stretched"), false);
        check(QStringLiteral("Yeni sayfada başla"), QStringLiteral("StartNewPage"), false);
        check(QStringLiteral("Görünür"), QStringLiteral("Visible"), true);
        colour(QStringLiteral("Dolgu rengi"), QStringLiteral("Fill.BackColor"));
        // Bands return here with their own Visible box, so the final Visible row is added only for
        // objects.
        return;
    }
    // Object positions and sizes are stored in pixels and shown in millimetres.
    millimetres(QStringLiteral("Sol"), QStringLiteral("Left"), false);
    millimetres(QStringLiteral("Üst"), QStringLiteral("Top"), false);
    millimetres(QStringLiteral("Genişlik"), QStringLiteral("Width"), false);
    millimetres(QStringLiteral("Yükseklik"), QStringLiteral("Height"), false);
    if (memo) {
        // Only the memo text gets the button for the expression editor.
        text(QStringLiteral("Metin"), QStringLiteral("Text"),
             QStringLiteral("Yazdırılacak metin; [ ] içindeki ifadeler hesaplanır"), true);
        fontEditors();
        colour(QStringLiteral("Dolgu rengi"), QStringLiteral("Fill.BackColor"));
        frameEditors();
        lineStyle();
        choice(QStringLiteral("Yatay hizalama"), QStringLiteral("HAlign"),
               {{QStringLiteral("haLeft"), QStringLiteral("Sola")},
                {QStringLiteral("haCenter"), QStringLiteral("Ortaya")},
                {QStringLiteral("haRight"), QStringLiteral("Sağa")},
                {QStringLiteral("haBlock"), QStringLiteral("İki yana")}});
        choice(QStringLiteral("Dikey hizalama"), QStringLiteral("VAlign"),
               {{QStringLiteral("vaTop"), QStringLiteral("Üste")},
                {QStringLiteral("vaCenter"), QStringLiteral("Ortaya")},
                {QStringLiteral("vaBottom"), QStringLiteral("Alta")}});
        check(QStringLiteral("Sözcük kaydır"), QStringLiteral("WordWrap"), true);
        choice(QStringLiteral("Biçim türü"), QStringLiteral("DisplayFormat.Kind"),
               {{QStringLiteral("fkText"), QStringLiteral("Metin")},
                {QStringLiteral("fkNumeric"), QStringLiteral("Sayı")},
                {QStringLiteral("fkDateTime"), QStringLiteral("Tarih/saat")},
                {QStringLiteral("fkBoolean"), QStringLiteral("Mantıksal")}});
        choice(QStringLiteral("Biçim"), QStringLiteral("DisplayFormat.FormatStr"),
               {{QStringLiteral("#,##0.00"), QStringLiteral("#,##0.00")},
                {QStringLiteral("%2.2n"), QStringLiteral("%2.2n")},
                {QStringLiteral("dd.mm.yyyy"), QStringLiteral("dd.mm.yyyy")},
                {QStringLiteral("hh:nn"), QStringLiteral("hh:nn")}},
               true);
        choice(QStringLiteral("Veri kümesi"), QStringLiteral("DataSetName"), dataSetChoices, true);
        text(QStringLiteral("Alan"), QStringLiteral("DataField"),
             QStringLiteral("Doluysa metin yerine bu alanın değeri yazdırılır"));
        choice(QStringLiteral("Uzama"), QStringLiteral("StretchMode"),
               {{QString(), QStringLiteral("Uzamaz")},
                {QStringLiteral("smActualHeight"), QStringLiteral("Metin kadar")},
                {QStringLiteral("smMaxHeight"), QStringLiteral("Bant kadar")}});
        check(QStringLiteral("Sıfırları gizle"), QStringLiteral("HideZeros"), false);
        check(QStringLiteral("Tekrarı gizle"), QStringLiteral("SuppressRepeated"), false);
    } else if (line) {
        lineStyle();
        check(QStringLiteral("Çapraz"), QStringLiteral("Diagonal"), false);
    } else if (shape) {
        choice(QStringLiteral("Şekil"), QStringLiteral("Shape"),
               {{QStringLiteral("skRectangle"), QStringLiteral("Dikdörtgen")},
                {QStringLiteral("skRoundRectangle"), QStringLiteral("Yuvarlak köşeli")},
                {QStringLiteral("skEllipse"), QStringLiteral("Elips")},
                {QStringLiteral("skTriangle"), QStringLiteral("Üçgen")},
                {QStringLiteral("skDiagonal1"), QStringLiteral("Çapraz /")},
                {QStringLiteral("skDiagonal2"), QStringLiteral("Çapraz \\")}});
        colour(QStringLiteral("Dolgu rengi"), QStringLiteral("Fill.BackColor"));
        lineStyle();
    } else if (picture) {
        auto *button = new QPushButton(QStringLiteral("Resim yükle…"));
        connect(button, &QPushButton::clicked, this, [this] {
            const QString file =
                QFileDialog::getOpenFileName(this, QStringLiteral("Resim seç"), QString(),
                                             QStringLiteral("Resimler (*.png *.jpg *.jpeg *.bmp)"));
            if (file.isEmpty())
                return;
            QImageReader reader(file);
            const QImage image = reader.read();
            // Only an image that reads successfully is encoded and stored; a cancelled dialog or
            // an unreadable file changes nothing.
            if (!image.isNull())
                apply(QStringLiteral("Picture.PropData"), encodePictureData(image),
                      QStringLiteral("Resim"));
        });
        // The picture button has nothing to load, so its load function is empty.
        add(QStringLiteral("Resim"), QStringLiteral("Picture.PropData"), button,
            [](const TemplateNode &) {});
        check(QStringLiteral("Oranı koru"), QStringLiteral("KeepAspectRatio"), true);
        check(QStringLiteral("Ortala"), QStringLiteral("Center"), false);
        choice(QStringLiteral("Veri kümesi"), QStringLiteral("DataSetName"), dataSetChoices, true);
        text(QStringLiteral("Alan"), QStringLiteral("DataField"));
    } else if (barcode) {
        choice(QStringLiteral("Barkod türü"), QStringLiteral("BarType"),
               {{QStringLiteral("bcCode128"), QStringLiteral("Code 128")},
                {QStringLiteral("bcCode128A"), QStringLiteral("Code 128 A")},
                {QStringLiteral("bcCode128B"), QStringLiteral("Code 128 B")},
                {QStringLiteral("bcCode128C"), QStringLiteral("Code 128 C")},
                {QStringLiteral("bcCodeEAN13"), QStringLiteral("EAN-13")}},
               true);
        text(QStringLiteral("İfade"), QStringLiteral("Expression"),
             QStringLiteral("Barkodun verisi, ör. <Fr_Rapor.\"KART_NO\">"));
        text(QStringLiteral("Örnek metin"), QStringLiteral("Text"),
             QStringLiteral("İfade boşken yazdırılan veri"));
        check(QStringLiteral("Metni göster"), QStringLiteral("ShowText"), true);
        fontEditors();
    } else if (cross) {
        check(QStringLiteral("Sütun başlığı"), QStringLiteral("ShowColumnHeader"), true);
        check(QStringLiteral("Satır başlığı"), QStringLiteral("ShowRowHeader"), true);
        check(QStringLiteral("Köşe"), QStringLiteral("ShowCorner"), true);
        text(QStringLiteral("Köşe metni"), QStringLiteral("CornerText"));
        fontEditors();
        frameEditors();
        colour(QStringLiteral("Dolgu rengi"), QStringLiteral("Fill.BackColor"));
    }
    // Every object kind ends with a Visible box, including kinds that matched none of the branches
    // above.
    check(QStringLiteral("Görünür"), QStringLiteral("Visible"), true);
}

} // namespace Reports::Designer
