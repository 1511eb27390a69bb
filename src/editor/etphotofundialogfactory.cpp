/*
 * Builds the text, colour, font, border and closing dialogs of the editor and turns the user's
 * answers into return values and output parameters. Before a dialog is built, canRunDialogs()
 * decides whether one is possible at all; runDialog() then shows it or passes it to a hook. Hooks
 * and queued border answers are static and shared by the process, so they stay in force until they
 * are used up, replaced or cleared with clearAnswers(). A call that can show nothing returns a
 * result that changes nothing for the caller.
 */
#include "editor/etphotofundialogfactory.h"

#include "browse/eteditwindoweasycorrect.h"
#include "core/etuserreport.h"
#include "document/etphotofuntext.h"
#include "editor/etphotofuntexteditor.h"
#include "ui/etcoloredit.h"
#include "ui/etmodeswitchboard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QDebug>
#include <QDialog>
#include <QFontDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Answers waiting for borderSettings(), oldest first. As a static inside the function the list is
// created on first use, whatever the order in which other statics are set up; the reference lets
// callers change the one shared list.
QList<ETPhotoFunDialogFactory::BorderAnswer> &queuedBorderAnswers()
{
    static QList<ETPhotoFunDialogFactory::BorderAnswer> answers;
    return answers;
}

// A default-constructed hook tests false and means that the real dialog is used. The colour and
// font hooks below work the same way.
ETPhotoFunDialogFactory::DialogHook &dialogFactoryDialogHook()
{
    static ETPhotoFunDialogFactory::DialogHook hook;
    return hook;
}

ETPhotoFunDialogFactory::ColorHook &dialogFactoryColorHook()
{
    static ETPhotoFunDialogFactory::ColorHook hook;
    return hook;
}

ETPhotoFunDialogFactory::FontHook &dialogFactoryFontHook()
{
    static ETPhotoFunDialogFactory::FontHook hook;
    return hook;
}

// The dialogs' common frame: modal, no parent, title bar and system menu.
constexpr Qt::WindowFlags dialogFactoryFlags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;

// Window managers draw titles in a bold font, beside the icon and three buttons; a dialog
// narrower than that shows its title cut short.
int dialogFactoryWidthForTitle(const QString &title)
{
    // A title 200 pixels wide in bold gives 200 * 5 / 4 + 160 = 410 pixels. The factor leaves a
    // quarter more for the text, the constant holds the icon and buttons.
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(title) * 5 / 4 + 160;
}

} // namespace

ETPhotoFunDialogFactory::ETPhotoFunDialogFactory()
    : ETFactory("photofun/textdialog", nullptr)
{
}

// Created on the first call and never deleted, so it remains usable while other statics are being
// destroyed at exit.
ETPhotoFunDialogFactory *ETPhotoFunDialogFactory::instance()
{
    static ETPhotoFunDialogFactory *s_instance = new ETPhotoFunDialogFactory;
    return s_instance;
}

bool ETPhotoFunDialogFactory::correctPhoto(ETImage *photo, bool *labCorrection, ETImage **changed)
{
    return ETEditWindowEasyCorrect::correctPhoto(photo, labCorrection, changed);
}

// Each borderSettings() call that finds an answer takes one off the front, so answers are used in
// the order they were queued.
void ETPhotoFunDialogFactory::queueBorderAnswer(const BorderAnswer &answer)
{
    queuedBorderAnswers().append(answer);
}

// Also drops unused border answers, which would otherwise answer a later, unrelated call.
void ETPhotoFunDialogFactory::clearAnswers()
{
    queuedBorderAnswers().clear();
    dialogFactoryDialogHook() = DialogHook();
    dialogFactoryColorHook() = ColorHook();
    dialogFactoryFontHook() = FontHook();
}

// Besides replacing exec(), a set hook makes canRunDialogs() accept dialogs where no widgets could
// be shown.
void ETPhotoFunDialogFactory::setDialogHookForTests(DialogHook hook)
{
    dialogFactoryDialogHook() = std::move(hook);
}

void ETPhotoFunDialogFactory::setColorHookForTests(ColorHook hook)
{
    dialogFactoryColorHook() = std::move(hook);
}

void ETPhotoFunDialogFactory::setFontHookForTests(FontHook hook)
{
    dialogFactoryFontHook() = std::move(hook);
}

// Widgets need a QApplication; a plain QCoreApplication is not enough, and neither a script nor a
// hook makes up for it. Beyond that, one of three reasons suffices: scripted answers, a dialog
// hook, or ETUserReport allowing widgets. A refusal is logged with the caller's name.
bool ETPhotoFunDialogFactory::canRunDialogs(const char *caller, bool scripted)
{
    const bool widgets = qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
    if (widgets && (scripted || dialogFactoryDialogHook() || ETUserReport::canShowWidgets()))
        return true;
    qWarning().noquote() << QStringLiteral("ETPhotoFunDialogFactory::%1: no dialog can be shown here")
                                .arg(QLatin1String(caller));
    return false;
}

// The hook comes first and gets the built dialog without it being shown; its return value stands
// for that of exec(). If nothing can be shown the dialog counts as rejected. Callers that build
// widgets must ask canRunDialogs() themselves beforehand, as the check here comes too late for
// them.
int ETPhotoFunDialogFactory::runDialog(QDialog *dialog, const char *caller)
{
    if (!dialog)
        return QDialog::Rejected;
    if (const DialogHook &hook = dialogFactoryDialogHook())
        return hook(dialog);
    if (!canRunDialogs(caller))
        return QDialog::Rejected;
    return dialog->exec();
}

// An invalid colour means cancelled or not possible. createColorDialog() relies on this to leave
// its target alone.
QColor ETPhotoFunDialogFactory::chooseColor(const QColor &initial, QWidget *parent)
{
    if (const ColorHook &hook = dialogFactoryColorHook())
        return hook(initial);
    if (!canRunDialogs("chooseColor"))
        return QColor();
    return QColorDialog::getColor(initial, parent);
}

// Without acceptance the initial font is returned, whatever the hook or dialog delivered. The flag
// may be null if the caller does not need to tell the two cases apart.
QFont ETPhotoFunDialogFactory::chooseFont(bool *ok, const QFont &initial, QWidget *parent)
{
    bool accepted = false;
    QFont chosen = initial;
    if (const FontHook &hook = dialogFactoryFontHook())
        chosen = hook(&accepted, initial);
    else if (canRunDialogs("chooseFont"))
        chosen = QFontDialog::getFont(&accepted, initial, parent);
    if (ok)
        *ok = accepted;
    return accepted ? chosen : initial;
}

void ETPhotoFunDialogFactory::createFontDialog()
{
    bool ok = false;
    QFont chosen = chooseFont(&ok, m_font, m_dialogParent);
    if (!ok)
        return;
    // A limit of 0 or less means no limit. With a limit of 48, a chosen size of 60 becomes 48 and
    // a size of 12 stays.
    if (m_maxPointSize > 0 && chosen.pointSize() > m_maxPointSize)
        chosen.setPointSize(m_maxPointSize);
    m_font = chosen;
}

void ETPhotoFunDialogFactory::createColorDialog()
{
    // The target points to a colour held elsewhere, which must stay alive until the dialog has
    // closed, since it is read before and written after.
    if (!m_colorTarget)
        return;
    const QColor chosen = chooseColor(*m_colorTarget, m_dialogParent);
    if (chosen.isValid())
        *m_colorTarget = chosen;
}

// Returns true on every path, also without an area or after a cancel, so the result does not tell
// whether the text was changed.
bool ETPhotoFunDialogFactory::editText(ETPhotoFunText *area)
{
    if (!area || !canRunDialogs("editText"))
        return true;
    ETPhotoFunTextEditor editor(ETModeSwitchboard::instance()->mainWindow(), area);
    runDialog(&editor, "editText");
    return true;
}

// The return value says whether the user confirmed. After a cancel the two outputs still carry the
// state of the boxes, so callers must look at the return value first. Either output pointer may be
// null.
bool ETPhotoFunDialogFactory::finishEditing(bool *addToCart, bool *save, bool inCart, bool modified, bool saved,
                                            bool complete)
{
    // Cleared before the first return, so that both outputs are defined even if no dialog can be
    // shown.
    if (addToCart)
        *addToCart = false;
    if (save)
        *save = false;
    if (!canRunDialogs("finishEditing"))
        return false;

    QDialog dialog(nullptr, dialogFactoryFlags);
    dialog.setWindowTitle(tr("Bearbeitung beenden"));
    applyAppearanceColor(&dialog, 0);
    auto *grid = new QGridLayout(&dialog);
    grid->setSpacing(5);
    grid->setContentsMargins(5, 5, 5, 5);

    grid->addWidget(new QLabel(tr("<qt>Sie können das Produkt jetzt</qt>"), &dialog), 0, 0, 1, 2);
    grid->setRowStretch(0, 1);

    // Stays null for an incomplete product, which makes the cart output false at the end.
    QCheckBox *cartBox = nullptr;
    if (complete) {
        cartBox = new QCheckBox(inCart ? tr("Änderungen im Warenkorb übernehmen") : tr("in den Warenkorb legen"),
                                &dialog);
        cartBox->setChecked(false);
        grid->addWidget(cartBox, 1, 0, 1, 2);
    } else {
        QString text = tr("<b>Das Produkt ist nicht vollständig und kann so nicht bestellt werden.</b>");
        if (inCart)
            text += tr("Die Änderungen können nicht in den Warenkorb übernommen werden.");
        grid->addWidget(new QLabel(QStringLiteral("<qt>%1</qt>").arg(text), &dialog), 1, 0, 1, 2);
    }

    // Exists only if the product is outside the cart and is modified or incomplete. In the other
    // cases a label explains why saving is not offered, and the save output becomes false.
    QCheckBox *saveBox = nullptr;
    if (inCart) {
        grid->addWidget(
            new QLabel(tr("<b>Das Produkt liegt bereits im Warenkorb und kann deshalb nicht gespeichert werden.</b>"),
                       &dialog),
            2, 0, 1, 2);
    } else if (modified || !complete) {
        // Saving is the choice that loses nothing.
        saveBox = new QCheckBox(tr("speichern"), &dialog);
        saveBox->setChecked(true);
        grid->addWidget(saveBox, 2, 0, 1, 2);
    } else {
        // Reached only by a complete, unmodified product outside the cart; the saved flag merely
        // selects the wording.
        grid->addWidget(
            new QLabel(saved ? tr("<b>Das Produkt ist im aktuellen Zustand bereits gespeichert.</b>")
                             : tr("<b>Das Produkt wurde nicht verändert, und kann deshalb nicht gespeichert werden.</b>"),
                       &dialog),
            2, 0, 1, 2);
    }

    auto *hint = new QLabel(
        tr("Gespeicherte Produkte können Sie über die Schaltfläche \"Projekt öffnen\" wieder laden."), &dialog);
    hint->setWordWrap(true);
    grid->addWidget(hint, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    grid->addWidget(createOkButton(&dialog), 5, 0);
    grid->addWidget(createCancelButton(&dialog), 5, 1);
    dialog.adjustSize();
    // Comes after adjustSize(), which would otherwise undo the widening for the title.
    dialog.resize(std::max(dialog.width(), dialogFactoryWidthForTitle(dialog.windowTitle())), dialog.height() + 30);

    const bool confirmed = runDialog(&dialog, "finishEditing") == QDialog::Accepted;
    // The boxes belong to the dialog on the stack and can therefore still be read after it has
    // closed.
    if (addToCart)
        *addToCart = cartBox && cartBox->isChecked();
    if (save)
        *save = saveBox && saveBox->isChecked();
    return confirmed;
}

// Returns true if the user does not want to see the warning again. When no dialog can be shown the
// answer is false, so the warning stays switched on.
bool ETPhotoFunDialogFactory::marginWarning(int areaType)
{
    if (!canRunDialogs("marginWarning"))
        return false;
    QString text;
    // The type is compared as a whole and not bit by bit: 4 gets the wording for text, while a
    // combination such as 6 falls through to the general one.
    switch (areaType) {
    case 2:
        text = tr("<qt>Das Bild könnte durch die Produktion angeschnitten werden, weil es zu nah am Rand liegt. "
                  "Wenn Sie ein Vollbild erzeugen möchten, benutzen Sie bitte die \"Bild in den Hintergrund\"-funktion "
                  "über die rechte Maustaste. Produktionsbedingt können sonst ungewollte Ränder entstehen.</qt>");
        break;
    case 4:
        text = tr("<qt>Bitte schieben Sie den Text nicht so nah an den Rand. Produktionsbedingt können sonst "
                  "ungewollte Ränder entstehen.</qt>");
        break;
    case 8:
        text = tr("<qt>Bitte schieben Sie das Kalendarium nicht so nah an den Rand. Produktionsbedingt können "
                  "sonst ungewollte Ränder entstehen.</qt>");
        break;
    default:
        text = tr("<qt>Bitte schieben Sie den Bereich nicht so nah an den Rand. Produktionsbedingt können sonst "
                  "ungewollte Ränder entstehen.</qt>");
        break;
    }

    QDialog dialog(nullptr, dialogFactoryFlags);
    dialog.setWindowTitle(tr("Hinweis"));
    applyAppearanceColor(&dialog, 0);
    auto *grid = new QGridLayout(&dialog);
    grid->setSpacing(10);
    grid->setContentsMargins(10, 10, 10, 10);
    auto *label = new QLabel(text, &dialog);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, 3);
    grid->addWidget(createOkButton(&dialog), 1, 1);
    auto *dontShow = new QCheckBox(tr("Diesen Dialog nicht wieder anzeigen."), &dialog);
    dontShow->setEnabled(true);
    dontShow->setChecked(false);
    grid->addWidget(dontShow, 2, 0, 1, 3);
    dialog.adjustSize();
    dialog.resize(dialog.width(), dialog.height() + 30);

    // How the dialog was closed does not matter; a ticked box counts also when the window is
    // closed without OK.
    runDialog(&dialog, "marginWarning");
    return dontShow->isChecked();
}

// Width and colour are read as starting values, so both pointers must be valid, and so must the
// scope pointer once the dialog is accepted. All three are written only then; after a cancel the
// caller's values are untouched.
bool ETPhotoFunDialogFactory::borderSettings(int *width, QColor *color, int *scope)
{
    // Noted before the answer is taken from the queue, since the last answer leaves it empty.
    // Queued answers also allow the dialog to be built where none could be shown.
    const bool scripted = !queuedBorderAnswers().isEmpty();
    if (!canRunDialogs("borderSettings", scripted))
        return false;

    QDialog dialog(nullptr, dialogFactoryFlags);
    dialog.setWindowTitle(tr("Rahmen einstellen"));
    auto *outer = new QHBoxLayout(&dialog);
    auto *inner = new QWidget(&dialog);
    applyAppearanceColor(inner, 0);
    outer->addWidget(inner);
    auto *grid = new QGridLayout(inner);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(10);

    auto *intro = new QLabel(tr("In diesem Dialog können Sie die Breite und die Farbe eines Rahmens definieren. "
                                "Falls die Breite 0mm ist, wird kein Rahmen um den Bereich gezeichnet."),
                             inner);
    intro->setWordWrap(true);
    intro->setIndent(5);
    grid->addWidget(intro, 0, 0, 1, 2);

    auto *properties = new QGroupBox(tr("Eigenschaften des Rahmens"), inner);
    auto *propertiesGrid = new QGridLayout(properties);
    propertiesGrid->setSpacing(5);
    propertiesGrid->setContentsMargins(10, 10, 10, 10);
    auto *widthBox = new QSpinBox(properties);
    // The range has to be set before the value, because a new QSpinBox ends at 99 and would cut
    // 250 down to that. Widths are tenths of a millimetre, so 1000 is 100 mm; a larger value
    // passed in is reduced to 1000.
    widthBox->setRange(0, 1000);
    widthBox->setValue(*width);
    widthBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    propertiesGrid->addWidget(new QLabel(tr("Breite in 1/10 mm:"), properties), 0, 0);
    propertiesGrid->addWidget(widthBox, 0, 1);
    auto *colorEdit = new ETColorEdit(properties);
    colorEdit->setColor(*color);
    auto *colorLabel = new QLabel(tr("Farbe:"), properties);
    colorLabel->setBuddy(colorEdit);
    propertiesGrid->addWidget(colorLabel, 1, 0);
    propertiesGrid->addWidget(colorEdit, 1, 1);
    grid->addWidget(properties, 1, 0, 1, 2);

    auto *scopeBox = new QGroupBox(tr("Änderungen übernehmen für..."), inner);
    auto *scopeLayout = new QVBoxLayout(scopeBox);
    auto *scopes = new QButtonGroup(&dialog);
    const QString scopeTexts[] = {tr("Nur dieser Rahmen"), tr("Alle Rahmen auf dieser Seite"),
                                  tr("Alle Rahmen auf allen Seiten")};
    // The button ids 0, 1 and 2 are the values handed back as scope, so the order of the texts is
    // part of the contract with the caller.
    for (int id = 0; id < 3; ++id) {
        auto *button = new QRadioButton(scopeTexts[id], scopeBox);
        scopes->addButton(button, id);
        scopeLayout->addWidget(button);
    }
    scopes->button(0)->setChecked(true);
    grid->addWidget(scopeBox, 2, 0, 1, 2);

    grid->addWidget(createOkButton(&dialog), 3, 0);
    grid->addWidget(createCancelButton(&dialog), 3, 1);

    int result = QDialog::Rejected;
    if (scripted) {
        // The answer is entered into the same widgets a user would operate, so a scripted width is
        // held to the range as well. Width or colour left unset in the answer keeps the starting
        // value.
        const BorderAnswer answer = queuedBorderAnswers().takeFirst();
        if (answer.width)
            widthBox->setValue(*answer.width);
        if (answer.color)
            colorEdit->setColor(*answer.color);
        // For an id outside 0 to 2 the group returns null, and the preselected first scope
        // remains.
        if (QAbstractButton *button = scopes->button(answer.scope))
            button->setChecked(true);
        result = answer.accept ? QDialog::Accepted : QDialog::Rejected;
    } else {
        result = runDialog(&dialog, "borderSettings");
    }
    if (result != QDialog::Accepted)
        return false;
    *width = widthBox->value();
    *color = colorEdit->color();
    *scope = scopes->checkedId();
    return true;
}
