/*
 * Builds the text dialog and carries formatting both ways between its controls and a rich-text
 * edit. A choice in a box or on a button runs a slot that formats the text in the edit; changes of
 * the current format come back through currentCharFormatChanged(), which sets the controls to
 * match. The text reaches the area as HTML, through textChanged() while live editing is on and
 * through acceptText() at the end. The text read at opening is kept for restoreInitialText(), and
 * m_restored lets that run once at most and not after acceptance.
 */
#include "editor/etphotofuntexteditor.h"

#include "core/etconfigeditor.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunarearenderer.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etphotofuntext.h"
#include "document/etphotofuntextdocument.h"
#include "editor/etphotofundialogfactory.h"
#include "ui/etstringlistmodel.h"
#include "ui/ettextedit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <QVBoxLayout>

namespace {

// The sizes offered beyond Qt's standard ones, for titles.
constexpr int textEditorLargeSizes[] = {96, 108, 120, 144};

QString textEditorNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// The font's family, quoted and escaped, so that a family read from a stored text cannot
// leave the style attribute.
QString textEditorCssFamily(const QString &family)
{
    QString quoted = family;
    // The characters are removed before escaping, because escaping adds semicolons of its own that
    // must stay. For example, Foo & "Bar" first becomes Foo & Bar and then 'Foo &amp; Bar'.
    quoted.remove(QLatin1Char('\'')).remove(QLatin1Char('"')).remove(QLatin1Char(';'));
    return QLatin1Char('\'') + quoted.toHtmlEscaped() + QLatin1Char('\'');
}

} // namespace

ETPhotoFunTextEditor::ETPhotoFunTextEditor(QWidget *parent, ETPhotoFunText *area)
    // The title bar stays, so that the dialog can be moved off the text it edits.
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint)
    , m_area(area)
{
    setModal(true);
    setWindowTitle(tr("Texteingabe"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(5, 5, 5, 5);

    m_textEdit = new ETTextEdit(this);
    m_textEdit->setObjectName(QStringLiteral("textEdit"));
    // Stored texts load no pictures or style sheets.
    m_textEdit->setDocument(new ETPhotoFunTextDocument(m_textEdit));
    QPalette palette = m_textEdit->viewport()->palette();
    palette.setColor(QPalette::Base, QColor(QStringLiteral("#FDD679")));
    m_textEdit->viewport()->setPalette(palette);
    m_textEdit->viewport()->setAutoFillBackground(true);

    // The boxes must exist before the edit's signals are connected, since
    // currentCharFormatChanged() uses their widgets without testing for null.
    QWidget *fontBox = createFontBox();
    QWidget *styleBox = createStyleBox();
    QWidget *alignmentBox = createAlignmentBox();

    // Read before anything can write to the area: with live editing on, the second setHtml() below
    // already sends re-exported HTML there through textChanged(), and cancelling has to bring back
    // the text as it was stored.
    m_initialText = m_area ? m_area->text() : QString();
    m_textEdit->setHtml(m_initialText);
    m_textEdit->setMinimumHeight(200);
    // Connected after the first setHtml(), so that merely loading the stored text does not count
    // as a change.
    connect(m_textEdit, &QTextEdit::currentCharFormatChanged, this,
            &ETPhotoFunTextEditor::currentCharFormatChanged);
    connect(m_textEdit, &QTextEdit::textChanged, this, &ETPhotoFunTextEditor::textChanged);

    m_grid->addWidget(fontBox, 0, 0);
    m_grid->addWidget(styleBox, 0, 1);
    m_grid->addWidget(alignmentBox, 0, 2);
    m_grid->addWidget(m_textEdit, 1, 0, 1, 3);

    m_live = new QCheckBox(tr("Änderungen direkt in Vorschau übertragen."), this);
    m_live->setObjectName(QStringLiteral("live"));
    // The stored setting is applied before toggled is connected, so opening the dialog neither
    // saves it again nor pushes text to the area.
    m_live->setChecked(ETConfigEditor::instance()->liveTextEditing);
    connect(m_live, &QCheckBox::toggled, this, [this](bool on) {
        ETConfigEditor::instance()->setLiveTextEditingOn(on);
        // Switching live editing on sends the edit's present text to the area at once; switching
        // it off leaves the area with what it last received.
        textChanged();
    });
    m_grid->addWidget(m_live, 2, 0, 1, 3);

    m_grid->addWidget(createFitWarning(), 3, 0);
    auto *ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &ETPhotoFunTextEditor::acceptText);
    m_grid->addWidget(ok, 3, 1);
    auto *cancel = new QPushButton(tr("Abbruch"), this);
    connect(cancel, &QPushButton::clicked, this, &ETPhotoFunTextEditor::rejectText);
    m_grid->addWidget(cancel, 3, 2);

    const bool spine = m_area && m_area->isSpineText();
    // An empty spine text takes the second branch and does not receive the remembered font, whose
    // size could exceed the limit that createFontBox() applies to spines.
    if (m_area && m_area->plainText().isEmpty() && !spine) {
        // A new text starts with the font, colour and alignment accepted last.
        ETConfigEditor *settings = ETConfigEditor::instance();
        const QFont font = settings->defaultFont();
        // Moving the cursor would take the format of the text back.
        m_textEdit->moveCursor(QTextCursor::End);
        m_textEdit->document()->setDefaultFont(font);
        m_textEdit->setCurrentFont(font);
        m_textEdit->setTextColor(settings->defaultFontColor());
        const Qt::Alignment alignment = settings->defaultTextAlignment();
        // Zero means that no alignment is remembered, and the edit keeps its own.
        if (alignment)
            m_textEdit->setAlignment(alignment);
        // Called directly because the signal comes only when the character format differs from the
        // last one, and the controls must be right in either case.
        currentCharFormatChanged(m_textEdit->currentCharFormat());
        showAlignment(m_textEdit->alignment());
    } else if (m_area) {
        // The body style states the font of the first character, so that text typed into
        // an emptied edit keeps it.
        QTextCursor cursor(m_textEdit->document());
        cursor.movePosition(QTextCursor::Start);
        // QTextCursor::charFormat() describes the character before the cursor, so one step right
        // reads the first one. In an empty document the step does nothing and the format in force
        // there is read.
        cursor.movePosition(QTextCursor::Right);
        const QFont font = cursor.charFormat().font();
        QString html = m_textEdit->toHtml();
        const qsizetype start = html.indexOf(QLatin1String("<body style="));
        // If the tag is missing, start and end are both -1 and the test below fails; if only the
        // closing bracket is missing, end is -1 and it fails too. The HTML then stays as it is.
        const qsizetype end = start < 0 ? -1 : html.indexOf(QLatin1Char('>'), start);
        if (end > start) {
            // All three values go into a single arg() call, which replaces the markers in one
            // pass; with chained calls a family name containing "%2" would be taken for a marker.
            const QString body =
                QStringLiteral("<body style=\"white-space: pre-wrap; font-family:%1; font-size:%2pt; "
                               "font-weight:%3; font-style:normal; text-decoration:none; \">")
                    .arg(textEditorCssFamily(font.family()), textEditorNumber(font.pointSizeF()),
                         QString::number(int(font.weight())));
            html.replace(start, end - start + 1, body);
            m_textEdit->setHtml(html);
        }
        // Set after setHtml() has put the new content in place, so that text without a font of its
        // own follows the first character's font.
        m_textEdit->document()->setDefaultFont(font);
        showAlignment(m_textEdit->alignment());
        m_textEdit->moveCursor(QTextCursor::End);
    }
    updateFitWarning();
}

ETPhotoFunTextEditor::~ETPhotoFunTextEditor() = default;

QWidget *ETPhotoFunTextEditor::createFontBox()
{
    auto *box = new QGroupBox(tr("Schriftart und Größe"), this);
    auto *layout = new QVBoxLayout(box);

    m_family = new QComboBox(box);
    m_family->setObjectName(QStringLiteral("comboFamily"));
    m_family->setEditable(false);
    // Without focus of its own the box leaves the keyboard focus in the edit, so the user can go
    // on typing after a choice. The size box takes focus, while the format and colour buttons do
    // not.
    m_family->setFocusPolicy(Qt::NoFocus);
    m_families = new ETStringListModel(m_family);
    m_families->setFontFamilies();
    m_family->setModel(m_families);
    const int familyRow = m_family->findText(QApplication::font().family());
    if (familyRow >= 0)
        m_family->setCurrentIndex(familyRow);
    // textActivated comes from the user's choice alone, not from setCurrentIndex().
    // currentCharFormatChanged() can therefore move both boxes without the new entry being applied
    // to the text; currentTextChanged would feed it back.
    connect(m_family, &QComboBox::textActivated, this, &ETPhotoFunTextEditor::textFamily);
    layout->addWidget(m_family);

    m_size = new QComboBox(box);
    m_size->setObjectName(QStringLiteral("comboSize"));
    QList<int> sizes = QFontDatabase::standardSizes();
    for (const int size : textEditorLargeSizes)
        sizes.append(size);
    if (m_area && m_area->isSpineText()) {
        // A spine takes no letters higher than the book is thick.
        const ETPhotoFunPage *page = m_area->parentPage();
        const ETPhotoFunPageListModel *model = page ? page->model() : nullptr;
        const ETPhotoFunModel *document = model ? model->document() : nullptr;
        // The limit depends on the page count, so it needs the chain from area to page, model and
        // document; if a link is missing, the full list stays.
        if (document) {
            const int largest = document->productType().maxFontHeight(document->numberOfNormalPages());
            // A limit of zero or less removes nothing. With a limit of 20, for example, 20 stays
            // while 22, 24 and the large title sizes go.
            if (largest > 0)
                sizes.removeIf([largest](int size) { return size > largest; });
        }
    }
    for (const int size : sizes)
        m_size->addItem(QString::number(size));
    // 14 may have been removed for a thin spine; findText() then returns -1 and the box stays on
    // its first entry.
    const int sizeRow = m_size->findText(QStringLiteral("14"));
    if (sizeRow >= 0)
        m_size->setCurrentIndex(sizeRow);
    connect(m_size, &QComboBox::textActivated, this, &ETPhotoFunTextEditor::textSize);
    layout->addWidget(m_size);
    return box;
}

// The button starts as a child of the dialog; adding it to a group box's layout later makes it a
// child of that box.
QPushButton *ETPhotoFunTextEditor::createFormatButton(const QString &text, const QString &icon,
                                                      const QString &toolTip)
{
    auto *button = new QPushButton(text, this);
    button->setIcon(QIcon(ETPlatformIndependent::instance()->resolvePath(QStringLiteral("textedit/") + icon)));
    button->setToolTip(toolTip);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QWidget *ETPhotoFunTextEditor::createStyleBox()
{
    auto *box = new QGroupBox(tr("Schriftstil"), this);
    auto *layout = new QHBoxLayout(box);

    m_bold = createFormatButton(tr("&Fett"), QStringLiteral("textbold.png"), tr("Fettschrift"));
    QFont bold = m_bold->font();
    bold.setBold(true);
    m_bold->setFont(bold);
    // clicked is not emitted by setChecked(), so currentCharFormatChanged() can update the style
    // buttons without running their slots. Using toggled here would write the shown state back
    // into the text.
    connect(m_bold, &QPushButton::clicked, this, &ETPhotoFunTextEditor::textBold);
    layout->addWidget(m_bold);

    m_italic = createFormatButton(tr("&Kursiv"), QStringLiteral("textitalic.png"), tr("Kursivschrift"));
    QFont italic = m_italic->font();
    italic.setItalic(true);
    m_italic->setFont(italic);
    connect(m_italic, &QPushButton::clicked, this, &ETPhotoFunTextEditor::textItalic);
    layout->addWidget(m_italic);

    m_underline = createFormatButton(tr("&Unterstrichen"), QStringLiteral("textunder.png"), tr("Unterstrichen"));
    QFont underline = m_underline->font();
    underline.setUnderline(true);
    m_underline->setFont(underline);
    connect(m_underline, &QPushButton::clicked, this, &ETPhotoFunTextEditor::textUnderline);
    layout->addWidget(m_underline);

    m_color = new QPushButton(box);
    m_color->setObjectName(QStringLiteral("textColor"));
    m_color->setToolTip(tr("Textfarbe"));
    m_color->setFocusPolicy(Qt::NoFocus);
    drawColorSwatch(Qt::black);
    connect(m_color, &QPushButton::clicked, this, &ETPhotoFunTextEditor::textColor);
    layout->addWidget(m_color);
    return box;
}

QWidget *ETPhotoFunTextEditor::createAlignmentBox()
{
    auto *box = new QGroupBox(tr("Textfluss"), this);
    auto *layout = new QHBoxLayout(box);
    m_alignment = new QButtonGroup(this);
    m_alignLeft = createFormatButton(tr("&Links"), QStringLiteral("textleft.png"), QString());
    m_alignCenter = createFormatButton(tr("&Mitte"), QStringLiteral("textcenter.png"), QString());
    m_alignRight = createFormatButton(tr("&Rechts"), QStringLiteral("textright.png"), QString());
    m_alignJustify = createFormatButton(tr("B&locksatz"), QStringLiteral("textjustify.png"), QString());
    for (QPushButton *button : {m_alignLeft, m_alignCenter, m_alignRight, m_alignJustify}) {
        // A button group is exclusive by default: checking one button unchecks the others, which
        // is why showAlignment() never clears any.
        m_alignment->addButton(button);
        layout->addWidget(button);
    }
    connect(m_alignment, &QButtonGroup::buttonClicked, this, &ETPhotoFunTextEditor::textAlign);
    return box;
}

QWidget *ETPhotoFunTextEditor::createFitWarning()
{
    m_fitWarning = new QWidget(this);
    m_fitWarning->setObjectName(QStringLiteral("fitWarning"));
    auto *layout = new QHBoxLayout(m_fitWarning);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *sign = new QLabel(m_fitWarning);
    sign->setPixmap(ETPhotoFunAreaRenderer::qualityWarningPixmap(16));
    layout->addWidget(sign);
    layout->addWidget(new QLabel(tr("Text paßt nicht in das Textfeld."), m_fitWarning));
    m_fitWarning->hide();
    return m_fitWarning;
}

bool ETPhotoFunTextEditor::showsFitWarning() const
{
    // isHidden() tells whether the warning itself was hidden. isVisible() would also be false
    // while the dialog is not yet on screen, even with the warning due.
    return m_fitWarning && !m_fitWarning->isHidden();
}

void ETPhotoFunTextEditor::drawColorSwatch(const QColor &color)
{
    QPixmap swatch(16, 16);
    swatch.fill(color.isValid() ? color : QColor(Qt::black));
    m_color->setIcon(QIcon(swatch));
    // The property keeps the colour as passed, even an invalid one for which the icon shows black.
    m_color->setProperty("swatchColor", color);
}

// The value is a set of flags, so each one is tested by mask: AlignLeft combined with AlignVCenter
// still checks the left button. With no horizontal flag set, the buttons stay as they are.
void ETPhotoFunTextEditor::showAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignLeft)
        m_alignLeft->setChecked(true);
    else if (alignment & Qt::AlignHCenter)
        m_alignCenter->setChecked(true);
    else if (alignment & Qt::AlignRight)
        m_alignRight->setChecked(true);
    else if (alignment & Qt::AlignJustify)
        m_alignJustify->setChecked(true);
}

void ETPhotoFunTextEditor::updateFitWarning()
{
    if (m_fitWarning && m_area)
        m_fitWarning->setVisible(!m_area->isQualityOk());
}

void ETPhotoFunTextEditor::textChanged()
{
    if (!m_area)
        return;
    // The edit's signal is connected before the check box is created, hence the test for null.
    if (m_live && m_live->isChecked()) {
        const QString html = m_textEdit->toHtml();
        // Skips the write when the area already holds this HTML, for instance when live editing is
        // switched on without any change.
        if (html != m_area->text())
            m_area->setText(html);
    }
    updateFitWarning();
}

void ETPhotoFunTextEditor::acceptText()
{
    if (m_area) {
        const QString html = m_textEdit->toHtml();
        if (html != m_area->text())
            m_area->setText(html);
    }
    ETConfigEditor *settings = ETConfigEditor::instance();
    // These are the values at the cursor, not of the whole text: if the cursor stands in a red
    // word at the end of a black text, red becomes the default colour.
    settings->setDefaultFont(m_textEdit->currentFont());
    settings->setDefaultFontColor(m_textEdit->textColor());
    settings->setDefaultTextAlignment(m_textEdit->alignment());
    // Set before closing, so that a reject() arriving afterwards cannot replace the accepted text
    // with the initial one.
    m_restored = true;
    accept();
}

void ETPhotoFunTextEditor::rejectText()
{
    reject();
}

void ETPhotoFunTextEditor::reject()
{
    // Runs before the base class closes the dialog, so that whoever waits for the result or the
    // rejected signal already finds the old text in the area.
    restoreInitialText();
    QDialog::reject();
}

void ETPhotoFunTextEditor::restoreInitialText()
{
    if (m_restored)
        return;
    m_restored = true;
    // If live editing never wrote to the area, the texts are equal and the area is left untouched.
    if (m_area && m_area->text() != m_initialText)
        m_area->setText(m_initialText);
}

void ETPhotoFunTextEditor::textBold()
{
    // The button has already switched when clicked arrives, so its checked state is the wanted
    // format, not the former one.
    m_textEdit->setFontWeight(m_bold->isChecked() ? QFont::Bold : QFont::Normal);
}

void ETPhotoFunTextEditor::textUnderline()
{
    m_textEdit->setFontUnderline(m_underline->isChecked());
}

void ETPhotoFunTextEditor::textItalic()
{
    m_textEdit->setFontItalic(m_italic->isChecked());
}

void ETPhotoFunTextEditor::textFamily(const QString &family)
{
    m_textEdit->setFontFamily(family);
    m_family->setFont(QFont(family));
}

void ETPhotoFunTextEditor::textSize(const QString &size)
{
    bool ok = false;
    const double points = size.toDouble(&ok);
    // Text that is no number, zero or a negative value leaves the size unchanged.
    if (ok && points > 0)
        m_textEdit->setFontPointSize(points);
}

void ETPhotoFunTextEditor::textStyle(int styleIndex)
{
    QTextCursor cursor = m_textEdit->textCursor();
    if (styleIndex == 0) {
        QTextBlockFormat block = cursor.blockFormat();
        if (QTextList *list = cursor.currentList()) {
            list->remove(cursor.block());
            block.setIndent(0);
            cursor.setBlockFormat(block);
        }
        return;
    }
    QTextListFormat::Style style = QTextListFormat::ListDisc;
    switch (styleIndex) {
    case 2:
        style = QTextListFormat::ListCircle;
        break;
    case 3:
        style = QTextListFormat::ListSquare;
        break;
    case 4:
        style = QTextListFormat::ListDecimal;
        break;
    case 5:
        style = QTextListFormat::ListLowerAlpha;
        break;
    case 6:
        style = QTextListFormat::ListUpperAlpha;
        break;
    default:
        break;
    }
    cursor.beginEditBlock();
    QTextBlockFormat block = cursor.blockFormat();
    QTextListFormat list;
    if (QTextList *current = cursor.currentList()) {
        list = current->format();
    } else {
        list.setIndent(block.indent() + 1);
        block.setIndent(0);
        cursor.setBlockFormat(block);
    }
    list.setStyle(style);
    cursor.createList(list);
    cursor.endEditBlock();
}

void ETPhotoFunTextEditor::textColor()
{
    const QColor chosen = ETPhotoFunDialogFactory::chooseColor(m_textEdit->textColor(), this);
    // An invalid colour leaves both the text and the swatch as they were.
    if (!chosen.isValid())
        return;
    m_textEdit->setTextColor(chosen);
    drawColorSwatch(chosen);
}

void ETPhotoFunTextEditor::textAlign(QAbstractButton *button)
{
    if (button == m_alignLeft)
        m_textEdit->setAlignment(Qt::AlignLeft);
    else if (button == m_alignCenter)
        m_textEdit->setAlignment(Qt::AlignHCenter);
    else if (button == m_alignRight)
        m_textEdit->setAlignment(Qt::AlignRight);
    else if (button == m_alignJustify)
        m_textEdit->setAlignment(Qt::AlignJustify);
}

void ETPhotoFunTextEditor::currentCharFormatChanged(const QTextCharFormat &format)
{
    const QFont font = format.font();
    const int familyRow = m_family->findText(font.family(), Qt::MatchExactly);
    // A family that the list lacks leaves the box on its previous entry. The same holds for sizes:
    // 14.0 is found as "14", while 13.5 has no entry and moves nothing.
    if (familyRow >= 0)
        m_family->setCurrentIndex(familyRow);
    const int sizeRow = m_size->findText(textEditorNumber(font.pointSizeF()), Qt::MatchExactly);
    if (sizeRow >= 0)
        m_size->setCurrentIndex(sizeRow);
    m_bold->setChecked(font.bold());
    m_italic->setChecked(font.italic());
    m_underline->setChecked(font.underline());
    drawColorSwatch(format.foreground().color());
    // Alignment belongs to the paragraph and is not part of the character format passed in, so it
    // is read from the edit.
    showAlignment(m_textEdit->alignment());
}
