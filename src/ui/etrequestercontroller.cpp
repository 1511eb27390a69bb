/*
 * Puts the program's questions, warnings and file dialogs before the user and turns what was
 * pressed into plain answer codes. Most named questions go through ask() and showMessageBox() to
 * showBox(), which takes the first source that has an answer: a queued one, the first button in
 * batch mode, the Escape answer while the program ends, and at last a real box. Questions with
 * their own captions build their box themselves but hand over to that path when one of the first
 * three applies. File dialogs meet in runFileDialog(), which knows a hook and the batch mode as
 * well. Queued answers, recorded boxes and hooks are shared statics behind one mutex.
 * installUserReport() connects the lower layers and has to run before their reports can arrive
 * here.
 */
#include "ui/etrequestercontroller.h"

#include "catalog/etcurrency.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etsafefile.h"
#include "core/etshutdown.h"
#include "core/etuserreport.h"
#include "core/etversionconfig.h"
#include "items/etimagesavecontroller.h"
#include "platform/libraries/etlibraryversions.h"
#include "templates/ettheme.h"
#include "ui/etfiledialoglocalemodel.h"
#include "ui/etpreferencesscreen.h"
#include "ui/etpreferencestab.h"
#include "ui/etprogressdialogcontroller.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QThread>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <iterator>

namespace {

// The unreadable files a warning names; the rest are counted.
constexpr int s_namedUnreadableFiles = 10;

// The system refused to let the user write there (a read-only medium counts).
bool requesterWriteRefused(int error)
{
    // writeFailureText() advises the user to check the permission for these three codes; a
    // different known error, such as EIO, is told in the system's own words.
    return error == EACCES || error == EPERM || error == EROFS;
}

// Guards the four statics below. The mutex is not recursive and a dialog runs an event loop of its
// own, so it is held just for the access and released before a hook is called or a dialog is
// shown.
QMutex s_hookMutex;
// First in, first out: showBox() takes from the front. While an answer waits here, the questions
// with captions go through showBox() too, so that they consume it.
QList<int> s_answers;
// Grows by one entry per answered box, whether it was shown or settled without the user, until
// clearRecordedBoxes().
QList<ETRequesterController::Box> s_recorded;
// An empty function means that the real dialog is used; the same holds for the print hook.
ETRequesterController::FileDialogHook s_fileDialogHook;
ETRequesterController::PrintDialogHook s_printDialogHook;

// Room beside a title for what the window manager puts in the title bar with it: the
// window's icon, its buttons (minimise, maximise, close) and their gaps.
constexpr int s_titleBarDecoration = 110;

// The width of a title as a title bar writes it: in the desktop's font for window titles or
// in the program's own, whichever is wider, and bold, as most window managers write it.
int titleBarTextWidth(const QString &title)
{
    int width = 0;
    for (QFont font : {QFontDatabase::systemFont(QFontDatabase::TitleFont), QApplication::font()}) {
        // The loop variable is a copy, so the application's own font does not turn bold.
        font.setBold(true);
        width = std::max(width, QFontMetrics(font).horizontalAdvance(title));
    }
    return width;
}

// The window manager writes a box's title in its own face and cuts it in the middle when the
// box is narrower ("Ein F…reten" over "Ungültige Session ID [4]"); Qt sizes a box by its
// message and buttons alone. An invisible item across the box's grid keeps the box as wide as
// its title needs, up to the screen's limit that Qt sets to every box.
void keepTitleWhole(QMessageBox &messageBox)
{
    // Relies on QMessageBox laying itself out in a grid; with another layout the box just keeps
    // Qt's width.
    auto *grid = qobject_cast<QGridLayout *>(messageBox.layout());
    if (!grid)
        return;
    // A title 300 wide gives 410. With margins of 11 on both sides the spacer becomes 388, and
    // spacer plus margins make the 410 again.
    const int width = titleBarTextWidth(messageBox.windowTitle()) + s_titleBarDecoration;
    const QMargins margins = grid->contentsMargins();
    // The spacer goes into a new row below the last and spans the columns, so it widens the box
    // without moving its contents; its height of 0 adds nothing of its own. The grid takes
    // ownership.
    grid->addItem(new QSpacerItem(width - margins.left() - margins.right(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// Runs the box and notes in the log, once its loop runs, which box the user is looking at.
int execMessageBox(QMessageBox &messageBox)
{
    keepTitleWhole(messageBox);
    // The box is also the timer's context: if it were gone before the loop ran, the lambda with
    // its reference would not be called.
    QTimer::singleShot(0, &messageBox, [&messageBox] {
        qCDebug(lumoUi).noquote() << QStringLiteral("message box shown: ") + messageBox.windowTitle();
    });
    return messageBox.exec();
}

QMessageBox::Icon toQtIcon(int icon)
{
    // The icon arrives as a plain int, so a value outside the four known ones has to be caught; it
    // gives a box without a picture.
    switch (icon) {
    case ETRequesterController::Information: return QMessageBox::Information;
    case ETRequesterController::Warning: return QMessageBox::Warning;
    case ETRequesterController::Critical: return QMessageBox::Critical;
    case ETRequesterController::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton toQtButton(int code)
{
    // The Default flag is masked out first, so Yes and Yes | Default choose the same button. An
    // unknown code becomes NoButton.
    switch (code & ~ETRequesterController::Default) {
    case ETRequesterController::Ok: return QMessageBox::Ok;
    case ETRequesterController::Cancel: return QMessageBox::Cancel;
    case ETRequesterController::Yes: return QMessageBox::Yes;
    case ETRequesterController::No: return QMessageBox::No;
    case ETRequesterController::Retry: return QMessageBox::Retry;
    default: return QMessageBox::NoButton;
    }
}

int fromQtButton(int button)
{
    // The way back from toQtButton(). A result that is none of the five becomes NoButton, which
    // questions comparing with Yes or Ok read as not agreed.
    switch (button) {
    case QMessageBox::Ok: return ETRequesterController::Ok;
    case QMessageBox::Cancel: return ETRequesterController::Cancel;
    case QMessageBox::Yes: return ETRequesterController::Yes;
    case QMessageBox::No: return ETRequesterController::No;
    case QMessageBox::Retry: return ETRequesterController::Retry;
    default: return ETRequesterController::NoButton;
    }
}

// What a box answers when it is closed without a button, as its Escape key closes it:
// Cancel, else No, else its only button.
int escapeAnswer(const int (&buttons)[3])
{
    // Cancel is looked for before No: Yes, No, Cancel gives Cancel, and Yes, No gives No. The
    // order of the slots does not matter here, so No, Yes gives No as well.
    for (int wanted : {ETRequesterController::Cancel, ETRequesterController::No}) {
        if (std::find(std::begin(buttons), std::end(buttons), wanted) != std::end(buttons))
            return wanted;
    }
    const int count = int(std::count_if(std::begin(buttons), std::end(buttons),
                                        [](int code) { return code != ETRequesterController::NoButton; }));
    // A lone button must stand in the first slot, as with the warnings that pass just Ok. Two
    // buttons without Cancel or No, such as Ok and Yes, give NoButton.
    return count == 1 ? buttons[0] : ETRequesterController::NoButton;
}

// A path shown inside rich text: its characters must not turn into markup.
QString richTextPath(const QString &path)
{
    // A folder named "a<b" becomes "a&lt;b". Use this only for text inside qt() or other markup; a
    // plain-text box would show the entity itself.
    return QDir::toNativeSeparators(path).toHtmlEscaped();
}

// A box that nobody sees, as the log tells it: one line of the words the box would show,
// without the markup of rich text, its line breaks as blanks.
QString boxLogLine(const QString &title, const QString &text)
{
    // Plain text is taken as it is; sending it through the HTML reader could swallow parts that
    // look like tags.
    QString plain = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    for (QChar &c : plain) {
        if (c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    // The title "Achtung" with the text "<qt>A<br>B</qt>" is logged as "Achtung: A B"; runs of
    // blanks shrink to one.
    return title + QStringLiteral(": ") + plain.simplified();
}

} // namespace

// The two titles are translated once, when the instance is made. A translator has to be installed
// before the first instance() call, since a later one no longer changes them.
ETRequesterController::ETRequesterController()
    : m_titleWriteError(tr("Schreibfehler"))
    , m_titleAttention(tr("Achtung"))
{
}

ETRequesterController *ETRequesterController::instance()
{
    // Made on first use and not deleted, so code that still reports while the program's statics
    // are destroyed finds a live object.
    static ETRequesterController *s_instance = new ETRequesterController;
    return s_instance;
}

void ETRequesterController::setBatchMode(bool batch)
{
    // The mode is kept in ETUserReport alone, so the lower layers and these boxes cannot disagree
    // about it.
    ETUserReport::setBatchMode(batch);
}

bool ETRequesterController::batchMode()
{
    return ETUserReport::batchMode();
}

void ETRequesterController::installUserReport()
{
    // The lambdas fetch instance() when a report arrives and hold no pointer of their own.
    ETUserReport::Handler handler;
    handler.xmlError = [](const QString &path, int line, int column, const QString &message) {
        instance()->warnXmlError(path, line, column, message);
    };
    handler.warning = [](const QString &title, const QString &text) {
        instance()->showMessageBox(title, text, Warning, Ok);
    };
    ETUserReport::setHandler(handler);
    // From here on code that knows just the ETUserQuestions interface asks through this
    // controller.
    ETUserQuestions::setInstance(instance());
    // The factory makes a new controller per call, because a progress controller serves one task
    // and remembers that task's label and position.
    ETUserProgress::setFactory([] { return std::make_unique<ETProgressDialogController>(); });
    // Exporting a picture thereby shares the suffix rule, the overwrite question and the
    // remembered data folder of getSaveFileName(); false selects that folder instead of the one
    // for ISO images.
    ETImageSaveController::setFileNameRequest([](const QString &suggestedFile) {
        return instance()->getSaveFileName(tr("JPEG-Bilder (*.jpg *.jpeg)"), tr("Bild als JPEG speichern"),
                                           suggestedFile, false);
    });
}

void ETRequesterController::queueAnswer(int button)
{
    QMutexLocker lock(&s_hookMutex);
    // Stored without the Default flag, because callers compare the answer with the bare codes: Yes
    // | Default would not equal Yes.
    s_answers.append(button & ~Default);
}

void ETRequesterController::clearAnswers()
{
    QMutexLocker lock(&s_hookMutex);
    // With the queue empty, the following questions are settled by batch mode, exit or the user
    // again.
    s_answers.clear();
}

QList<ETRequesterController::Box> ETRequesterController::recordedBoxes()
{
    QMutexLocker lock(&s_hookMutex);
    // A copy made under the lock, so the caller can walk through it while further boxes are
    // recorded.
    return s_recorded;
}

void ETRequesterController::clearRecordedBoxes()
{
    QMutexLocker lock(&s_hookMutex);
    s_recorded.clear();
}

int ETRequesterController::showMessageBox(const QString &title, const QString &text, int icon,
                                          int button0, int button1, int button2, QWidget *parent)
{
    // The log line is derived from the shown text here; warnWriteFailed() calls showBox() itself
    // because its line may differ from its text.
    return showBox(title, text, icon, button0, button1, button2, parent, boxLogLine(title, text));
}

int ETRequesterController::showBox(const QString &title, const QString &text, int icon, int button0, int button1,
                                   int button2, QWidget *parent, const QString &logLine)
{
    Box box;
    box.title = title;
    box.text = text;
    box.icon = icon;
    // The flag is dropped from the three slots: in this box the button in the first slot is the
    // default, whichever code carried the flag.
    box.buttons[0] = button0 & ~Default;
    box.buttons[1] = button1 & ~Default;
    box.buttons[2] = button2 & ~Default;

    // The sources below are tried in order, each while this is still false. Moving one changes
    // which answer wins; a queued answer, for example, must beat batch mode.
    bool answered = false;
    {
        // The block ends the lock before the box may run. A second box opened from the first one's
        // event loop would otherwise wait for this mutex for good.
        QMutexLocker lock(&s_hookMutex);
        if (!s_answers.isEmpty()) {
            box.answer = s_answers.takeFirst();
            answered = true;
        }
    }

    if (!answered && !ETUserReport::canShowWidgets()) {
        qWarning().noquote() << ETUserReport::batchLine(logLine);
        // The first slot is the answer of a run without a user, so the order of the arguments
        // carries meaning: confirmOverwrite() passes No, Yes and thereby keeps the file.
        box.answer = box.buttons[0];
        answered = true;
    }

    if (!answered && ETShutdown::exitRequested()) {
        // The program is ending: a box now would hold its shut-down up. It is answered as
        // the boxes that the exit request closed.
        qWarning().noquote() << logLine;
        // A question with Yes, No, Cancel gets Cancel here, and a warning with just Ok gets Ok.
        // This can differ from batch mode, which would answer the first question with Yes.
        box.answer = escapeAnswer(box.buttons);
        answered = true;
    }

    if (!answered) {
        // Created without buttons; the loop below adds those in use. Empty slots must be skipped,
        // since NoButton is no button that could be added.
        QMessageBox messageBox(toQtIcon(icon), title, text, QMessageBox::NoButton, parent,
                               Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        for (int code : box.buttons) {
            if (code != NoButton)
                messageBox.addButton(toQtButton(code));
        }
        // Return presses this one. Callers put the answer there that should follow from a quick
        // keystroke.
        if (box.buttons[0] != NoButton)
            messageBox.setDefaultButton(toQtButton(box.buttons[0]));
        messageBox.setWindowModality(Qt::ApplicationModal);
        box.answer = fromQtButton(execMessageBox(messageBox));
    }

    // Recorded after the answer is known, so a box opened while this one was waiting stands
    // earlier in the list.
    QMutexLocker lock(&s_hookMutex);
    s_recorded.append(box);
    return box.answer;
}

int ETRequesterController::askYesNoCancel(const QString &title, const QString &text, int icon,
                                          const QString &yesText, const QString &noText,
                                          const QString &cancelText, QWidget *parent)
{
    // Only looks whether an answer waits; showBox() takes it out. Taking it here would leave the
    // next question without its own.
    bool hooked = false;
    {
        QMutexLocker lock(&s_hookMutex);
        hooked = !s_answers.isEmpty();
    }
    // Custom captions matter just to somebody who sees the box, so the three cases without a user
    // fall back to the plain buttons with the same codes.
    if (hooked || !ETUserReport::canShowWidgets() || ETShutdown::exitRequested())
        return showMessageBox(title, text, icon, Yes, No, Cancel, parent);

    Box box;
    box.title = title;
    box.text = text;
    box.icon = icon;
    box.buttons[0] = Yes;
    box.buttons[1] = No;
    box.buttons[2] = Cancel;
    QMessageBox messageBox(toQtIcon(icon), title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // Return means Yes here, and Escape means Cancel through the button's own role.
    messageBox.setDefaultButton(QMessageBox::Yes);
    // The captions replace the words alone. The result still comes from the standard button, so
    // the caller compares with Yes, No and Cancel whatever the buttons say.
    messageBox.button(QMessageBox::Yes)->setText(yesText);
    messageBox.button(QMessageBox::No)->setText(noText);
    messageBox.button(QMessageBox::Cancel)->setText(cancelText);
    box.answer = fromQtButton(execMessageBox(messageBox));
    QMutexLocker lock(&s_hookMutex);
    s_recorded.append(box);
    return box.answer;
}

bool ETRequesterController::confirmRisky(const QString &title, const QString &text, const QString &riskyCaption,
                                         const QString &safeCaption)
{
    bool hooked = false;
    {
        QMutexLocker lock(&s_hookMutex);
        hooked = !s_answers.isEmpty();
    }
    // Where nobody answers, the first button is taken: the safe one.
    if (hooked || !ETUserReport::canShowWidgets() || ETShutdown::exitRequested())
        return showMessageBox(title, text, Warning, No, Yes) == Yes;
    // The order is the reverse of the call above because askWithCaptions() gives Return and Escape
    // to its second button, while showMessageBox() without a user takes the first. Both ways the
    // safe answer comes out.
    return askWithCaptions(title, text, Warning, Yes, riskyCaption, No, safeCaption) == Yes;
}

int ETRequesterController::confirmRiskyOrSettle(const QString &title, const QString &text,
                                                const QString &riskyCaption, const QString &safeCaption,
                                                const QString &settleCaption)
{
    bool hooked = false;
    {
        QMutexLocker lock(&s_hookMutex);
        hooked = !s_answers.isEmpty();
    }
    // Where nobody answers, the first button is taken: the safe one.
    if (hooked || !ETUserReport::canShowWidgets() || ETShutdown::exitRequested()) {
        // While the program ends, No is the Escape answer as well, so neither the risky nor the
        // settling way is taken without the user.
        const int answer = showMessageBox(title, text, Warning, No, Yes, Ok);
        // Three outcomes: Yes for the risky way, Ok for settling, No for everything else. A queued
        // Cancel, for instance, comes back as No.
        return answer == Yes || answer == Ok ? answer : int(No);
    }
    const int answer = askWithCaptions(title, text, Warning, Yes, riskyCaption, No, safeCaption, Ok, settleCaption);
    return answer == Yes || answer == Ok ? answer : int(No);
}

// The second button is the careful one: it gets Return and Escape. The first and second codes must
// be real and different from each other; the third may be NoButton and is then left out with its
// caption.
int ETRequesterController::askWithCaptions(const QString &title, const QString &text, int icon, int button0,
                                           const QString &caption0, int button1, const QString &caption1, int button2,
                                           const QString &caption2)
{
    bool hooked = false;
    {
        QMutexLocker lock(&s_hookMutex);
        hooked = !s_answers.isEmpty();
    }
    // The codes go on in the same order, so in batch mode button0 is the answer although a visible
    // box favours button1. A caller that needs the second one there has to branch off earlier, as
    // confirmRisky() does.
    if (hooked || !ETUserReport::canShowWidgets() || ETShutdown::exitRequested())
        return showMessageBox(title, text, icon, button0, button1, button2);

    Box box;
    box.title = title;
    box.text = text;
    box.icon = icon;
    box.buttons[0] = button0;
    box.buttons[1] = button1;
    box.buttons[2] = button2;
    // As a set of flags this says which buttons exist, not where they stand; the platform's button
    // layout decides their places.
    QMessageBox::StandardButtons buttons = toQtButton(button0) | toQtButton(button1);
    if (button2 != NoButton)
        buttons |= toQtButton(button2);
    QMessageBox messageBox(toQtIcon(icon), title, text, buttons, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    messageBox.button(toQtButton(button0))->setText(caption0);
    messageBox.button(toQtButton(button1))->setText(caption1);
    // button() gives null for a button the box does not have, so the third caption is set under
    // the same condition as the third button.
    if (button2 != NoButton)
        messageBox.button(toQtButton(button2))->setText(caption2);
    messageBox.setDefaultButton(toQtButton(button1));
    // Set explicitly because the codes vary: with Ok, Cancel and Yes, or Yes, No and Ok, closing
    // the box should give the second code and not depend on Qt's own choice.
    messageBox.setEscapeButton(messageBox.button(toQtButton(button1)));
    messageBox.setWindowModality(Qt::ApplicationModal);
    box.answer = fromQtButton(execMessageBox(messageBox));
    QMutexLocker lock(&s_hookMutex);
    s_recorded.append(box);
    return box.answer;
}

QString ETRequesterController::qt(const QString &text)
{
    // Marks the text as rich text. Inside it a line break needs <br>, since \n counts as a blank,
    // and inserted names or paths have to be escaped by the caller.
    return QStringLiteral("<qt>") + text + QStringLiteral("</qt>");
}

int ETRequesterController::ask(const QString &title, const QString &text, int icon, int button0, int button1)
{
    // The short way for boxes with one or two buttons. Warnings ignore the result; questions
    // compare it with the one code that means agreement, so that closing the box counts as no.
    return showMessageBox(title, text, icon, button0, button1);
}

bool ETRequesterController::askSaveChanges(bool &notCancelled)
{
    const int answer = showMessageBox(m_titleAttention, qt(tr("Wollen Sie Ihre Änderungen speichern?")),
                                      Question, Yes, No, Cancel);
    // Two answers in one call: Yes gives true and true, No gives false with notCancelled true,
    // Cancel gives false and false. The caller has to look at notCancelled before it reads false
    // as "do not save".
    notCancelled = answer != Cancel;
    return answer == Yes;
}

bool ETRequesterController::askPutProductInBasket(bool &notCancelled)
{
    const int answer = showMessageBox(m_titleAttention, qt(tr("Wollen Sie das Produkt in den Warenkorb legen?")),
                                      Question, Yes, No, Cancel);
    // The same pair as in askSaveChanges(): false alone does not tell a No from a Cancel.
    notCancelled = answer != Cancel;
    return answer == Yes;
}

bool ETRequesterController::askDiscardChanges()
{
    // Discarding stands first and cancelling second, so Return and Escape in the visible box keep
    // the changes. Ok merely carries the caption for discarding.
    return askWithCaptions(m_titleAttention,
                           qt(tr("Ihre Änderungen gehen verloren, wenn Sie das Produkt weder speichern noch in den "
                                 "Warenkorb legen.<br>Wollen Sie die Änderungen wirklich verwerfen?")),
                           Warning, Ok, tr("Verwerfen"), Cancel, tr("Abbrechen"))
        == Ok;
}

void ETRequesterController::warnImagesNotInserted(int count)
{
    ask(tr("Bilder vorhanden"),
        qt(tr("%1 Bilder wurden nicht eingefügt, weil sie im Album vorhanden oder defekt waren.").arg(count)),
        Information, Ok);
}

void ETRequesterController::warnPicturesNotPlaced(const QStringList &pictures)
{
    // One picture is named; for more the count has to do, which keeps the box small.
    if (pictures.size() == 1) {
        ask(tr("Bild nicht eingefügt"),
            tr("Das Bild „%1“ konnte erst jetzt gelesen werden. Es wurde nicht eingefügt, weil die Seite inzwischen "
               "geändert wurde.")
                .arg(pictures.first()),
            Information, Ok);
        return;
    }
    // An empty list would end up here and be told as 0 pictures, so the caller should pass at
    // least one.
    ask(tr("Bilder nicht eingefügt"),
        tr("%1 Bilder konnten erst jetzt gelesen werden. Sie wurden nicht eingefügt, weil die Seite inzwischen "
           "geändert wurde.")
            .arg(pictures.size()),
        Information, Ok);
}

void ETRequesterController::askLoadFotoBook(const QString &text)
{
    ask(tr("Fotobuch laden"), text, Warning, Ok);
}

void ETRequesterController::askLoadFotoBookFile(const QString &text)
{
    ask(tr("Fotobuch laden"), text, Warning, Ok);
}

bool ETRequesterController::askDeletePagesWithContent()
{
    // Like the other questions with Yes first, Return and batch mode go ahead, while Escape and an
    // ending program answer No.
    return ask(m_titleAttention,
               qt(tr("Es werden Seiten gelöscht, auf denen sich Inhalte befinden. Möchten Sie die Seitenzahl Ihres Fotobuches wirklich ändern?")),
               Question, Yes, No)
        == Yes;
}

bool ETRequesterController::askEmptyCalendarCover()
{
    // This text is not wrapped in qt(), so its \n really break the lines. Wrapping it would need
    // <br> instead.
    return ask(m_titleAttention,
               tr("Das Deckblatt des Kalenders besitzt einen leeren Rahmen für ein Bild.\nDadurch kann das Deckblatt sehr leer erscheinen.\nMöchten Sie wirklich fortfahren?"),
               Question, Yes, No)
        == Yes;
}

void ETRequesterController::warnEmptyImageFrames()
{
    ask(tr("Leere Bildrahmen"), tr("Es gibt noch leere Bildrahmen.\nDas Produkt kann so nicht bestellt werden."),
        Warning, Ok);
}

bool ETRequesterController::askRetrySave(const QString &reason)
{
    // Answers whether the user declined another try.
    const QString text = reason.isEmpty()
        ? tr("Ihr Fotobuch konnte an der angegebenen Stelle nicht gespeichert werden.\nWollen Sie es nocheinmal versuchen?")
        : tr("Ihr Fotobuch konnte an der angegebenen Stelle nicht gespeichert werden.\n%1\nWollen Sie es nocheinmal "
             "versuchen?")
              .arg(reason);
    // Turned round against the other questions: Yes gives false, and No or Escape gives true.
    return ask(m_titleAttention, text, Question, Yes, No) != Yes;
}

bool ETRequesterController::askAddMorePages()
{
    return ask(m_titleAttention, qt(tr("Sollen weitere Seiten hinzugefügt werden?")), Question, Yes, No) == Yes;
}

void ETRequesterController::warnMaximumPagesReached()
{
    ask(m_titleAttention,
        tr("Es kann keine Seite eingefügt werden. Das Buch hat seine maximale Seitenanzahl bereits erreicht."),
        Warning, Ok);
}

bool ETRequesterController::askAddPagesForImages()
{
    return ask(m_titleAttention,
               qt(tr("Das Fotobuch hat nicht genügend Seiten, um alle diese Bilder aufzunehmen.  Sollen weitere Seiten hinzugefügt werden?")),
               Question, Yes, No)
        == Yes;
}

void ETRequesterController::warnImagesSkipped(int count)
{
    // The count is that of the pictures left over at the end, not of those that were chosen.
    ask(m_titleAttention,
        qt(tr("Das Produkt kann nicht alle diese Bilder aufnehmen. Die letzten %1 Bilder werden übergangen.").arg(count)),
        Information, Ok);
}

bool ETRequesterController::askEmptyFotoBook()
{
    return ask(m_titleAttention,
               qt(tr("Es wird ein leeres Fotobuch generiert, weil Sie keine Bilder in das Album gelegt haben. Wollen Sie fortfahren?")),
               Question, Yes, No)
        == Yes;
}

void ETRequesterController::warnContentTooLarge()
{
    ask(m_titleAttention,
        tr("Der ausgewählte Inhalt passt nicht in das Buch. Bitte löschen Sie Inhalte aus Ihrer Auswahl."), Warning, Ok);
}

bool ETRequesterController::askOverwriteFollowingPages(int pages)
{
    // The text is plain, with \n as line breaks; pages is the number of following pages whose
    // contents are lost.
    return ask(m_titleAttention,
               tr("Der ausgewählte Inhalt überschreibt alle Bilder und Texte\nauf den folgenden %1 Seiten.\n\nMöchten Sie fortfahren?")
                   .arg(pages),
               Question, Yes, No)
        == Yes;
}

void ETRequesterController::warnMaximumPageCount()
{
    ask(m_titleAttention,
        tr("Es kann keine Seite eingefügt werden. Das Buch hat seine maximale Seitenanzahl bereits erreicht."), Warning, Ok);
}

bool ETRequesterController::askAddPages()
{
    return ask(m_titleAttention, qt(tr("Sollen weitere Seiten hinzugefügt werden?")), Question, Yes, No) == Yes;
}

void ETRequesterController::warnImageUnreadable(const QString &file)
{
    ask(tr("Warnung"),
        tr("Die Datei %1 konnte nicht gelesen werden.\nWahrscheinlich ist die Bildinformation defekt.").arg(file),
        Warning, Ok);
}

void ETRequesterController::warnImagesUnreadable(const QStringList &files)
{
    if (files.size() < 2) {
        // Named with its class to reach the inherited version for none or one file. A plain call
        // would be this method again, without end.
        ETUserQuestions::warnImagesUnreadable(files);
        return;
    }
    // With 13 files ten are named and a last line counts 3 more; with exactly ten the list is
    // complete and no such line follows. mid() copes with shorter lists.
    QStringList named = files.mid(0, s_namedUnreadableFiles);
    if (files.size() > s_namedUnreadableFiles)
        named.append(tr("und %1 weitere").arg(files.size() - s_namedUnreadableFiles));
    ask(tr("Warnung"),
        tr("Die Dateien\n%1\nkonnten nicht gelesen werden.\nWahrscheinlich ist die Bildinformation defekt.")
            .arg(named.join(QLatin1Char('\n'))),
        Warning, Ok);
}

bool ETRequesterController::askPageCountChange(bool innerPages, bool bookletNote)
{
    // A template: arg() returns a new text and leaves this one unchanged, so it serves both list
    // entries.
    const QString item = QStringLiteral("<li>%1</li>");
    // The cover is listed in any case; the inner pages and the booklet note become empty texts
    // when their flag is false. The six values go in with one arg() call, so a percent sign in one
    // of them is not taken for a place to fill.
    const QString text =
        QStringLiteral("<qt>%1<p><ul>%2 %3</ul><p>%4<p>%5<p>%6</qt>")
            .arg(tr("Die Änderung des Einbandes hat Auswirkungen auf folgende Bereiche Ihres Fotobuches:"),
                 item.arg(tr("Buchumschlag (Cover)")),
                 innerPages ? item.arg(tr("Innenseiten")) : QString(),
                 tr("Bitte kontrollieren Sie die Größe, Anzahl und Positionierung von Bildern und Texten."),
                 bookletNote ? tr("Hinweis: Das Fotoheft kann max. 50 Seiten umfassen.") : QString(),
                 tr("Möchten Sie fortfahren?"));
    return ask(tr("Änderung des Einbandes"), text, Question, Yes, No) == Yes;
}

void ETRequesterController::warnThemeBookExpired(const ETTheme &theme)
{
    // The theme's id is what the message shows as its name.
    warnThemeBookExpired(theme.id());
}

void ETRequesterController::warnThemeBookExpired(const QString &themeName)
{
    // QObject::tr looks the text up under QObject and not under this class. Changing it to tr()
    // would need the translation moved along.
    ask(tr("Themenbuch abgelaufen"),
        QObject::tr("Themenbücher \"%1\" können nicht mehr bestellt werden!").arg(themeName), Warning, Ok);
}

bool ETRequesterController::askStandardQualityAlone()
{
    // Yes asks for the photos in premium quality instead; No declines that change.
    return ask(m_titleAttention,
               qt(tr("Sie haben Fotos in Standard-Qualität gewählt.<p>Fotos in Standard-Qualität können nicht zusammen mit anderen Produkten bestellt werden.<p>Möchten Sie Ihre Fotos stattdessen in Premium-Qualität bestellen?")),
               Question, Yes, No)
        == Yes;
}

bool ETRequesterController::askPremiumWithStandard()
{
    // Yes agrees to two things at once, the lower quality for the premium pictures and the removal
    // of the other products. The caller has to carry out both.
    return ask(m_titleAttention,
               qt(tr("Sie haben einige Premium Produkte gewählt.<p>Fotos in Standard-Qualität können nicht zusammen mit anderen Produkten bestellt werden.<p>Möchten Sie die Premium-Bilder stattdessen in Standard-Qualität bestellen und alle anderen Produkte aus der Bestellung entfernen?")),
               Question, Yes, No)
        == Yes;
}

bool ETRequesterController::askRemoveProduct()
{
    return ask(m_titleAttention, qt(tr("Wollen Sie das Produkt wirklich aus der Bestellung entfernen?")), Question,
               Yes, No)
        == Yes;
}

void ETRequesterController::notifyPricesChanged(int difference)
{
    // Widened before qAbs(), because the smallest int has no positive counterpart in int. A
    // difference of -250 is shown as the price of 250.
    const QString amount = formatPrice(qAbs(qint64(difference)));
    // The sign is told in words: -250 is cheaper, 250 dearer. A difference of 0 would read as
    // dearer, so call this after a real change.
    const QString direction = difference < 0 ? tr("billiger") : tr("teurer");
    ask(tr("Die Preise haben sich geändert"),
        tr("<qt>Die Produkte in Ihrem Warenkorb sind um %1 %2 geworden.</qt>",
           "Params mean: %1==amount, %2=='cheaper' or 'more expensive'")
            .arg(amount, direction),
        Information, Ok);
}

void ETRequesterController::warnRemovableMedium()
{
    ask(tr("Kopieren fehlgeschlagen"),
        qt(tr("Produkte konnen nicht bestellt werden, weil sie sich auf einem Wechselmedium (CD, Speicherkarte...) befinden, die entfernt wurde.")),
        Warning, Ok);
}

bool ETRequesterController::warnImageDvdPlayback()
{
    // Despite its name this is a question: true means that the user confirms the pictures are
    // turned correctly and goes on with the order.
    return ask(m_titleAttention,
               tr("<qt>Bitte beachten Sie, dass Ihre Bilder beim Abspielen der DVD genauso erscheinen, wie jetzt auf dem Bildschirm.<br>Sollten Ihre Bilder noch gedreht werden, dann markieren Sie  bitte Ihr Bild und klicken hierfür auf \"Drehen\".<br>Für ein optimales Erlebnis empfehlen wir eine Mindestanzahl von 30 Bildern.<p><b>Meine Bilder sind richtig gedreht und ich möchte mit der Bestellung fortfahren.</b>"),
               Question, Yes, No)
        == Yes;
}

bool ETRequesterController::askInsertBlankCd()
{
    return ask(tr("CD einlegen"), tr("Bitte legen Sie einen CD-Rohling ein"), Information, Ok, Cancel) == Ok;
}

void ETRequesterController::warnIsoImageFailed()
{
    ask(tr("CD IsoImage"), tr("Anlegen des IsoImage fehlgeschlagen"), Warning, Ok);
}

void ETRequesterController::notifyIsoImageCreated()
{
    ask(m_titleAttention,
        // Names no burning program: which one the customer has is his choice.
        qt(tr("Es wurde ein ISO-Image erzeugt. Brennen Sie diese Datei mit einem Brennprogramm als Image (nicht als "
              "Datei) auf eine CD.")),
        Information, Ok);
}

bool ETRequesterController::askRetryAfterBurnFailure(bool discHasData)
{
    // Data on the disc calls for an empty one; for other failures the text points to writing an
    // ISO file instead.
    const QString reason = discHasData
        ? tr("Auf der CD befinden sich bereits Daten.  Bitte legen Sie einen leeren Rohling ein und versuchen Sie es erneut.")
        : tr("Falls das Problem bestehen bleibt erzeugen Sie bitte eine ISO-Datei,<br>und schreiben das Image direkt (nicht als Datei) auf eine CD.");
    // The two parts are joined before qt() wraps them, because the <br> in both must lie inside
    // the markup.
    return askRetryCdBurn(qt(tr("CD-Brennen fehlgeschlagen.<br>") + reason));
}

bool ETRequesterController::askRetryCdBurn(const QString &text)
{
    // Closing the box gives Cancel and so false, which lets a loop around the burning end.
    return ask(tr("CD Burn"), text, Warning, Retry, Cancel) == Retry;
}

void ETRequesterController::warnDirectoryNotWritable(const QString &path)
{
    // The path is escaped before it goes into the sentence, and the finished sentence is wrapped.
    // Escaping the whole would show the tags as text.
    ask(m_titleWriteError,
        qt(tr("In das Verzeichnis %1 konnte nicht geschrieben werden.").arg(richTextPath(path))), Warning, Ok);
}

void ETRequesterController::warnFileNotCreated(const QString &path)
{
    ask(m_titleWriteError, qt(tr("Die Datei %1 konnte nicht angelegt werden").arg(richTextPath(path))),
        Warning, Ok);
}

void ETRequesterController::warnDiskWriteFailed()
{
    ask(m_titleWriteError,
        qt(tr("Das Schreiben von Daten auf die Festplatte ist fehlgeschlagen.<br>Bitte prüfen Sie, ob die Festplatte voll ist!")),
        Warning, Ok);
}

void ETRequesterController::warnWriteFailed(const ETWriteFailure &failure)
{
    // Rich text: the path must not turn into markup.
    ETWriteFailure shown = failure;
    // Changed in the copy alone: the original is still needed unescaped for the log line. The
    // error code stays the same in both, so both describe one cause.
    shown.path = richTextPath(failure.path);
    shown.reason = failure.reason.toHtmlEscaped();
    // writeFailureText() breaks lines with \n, which rich text would show as a blank. The escaping
    // above came first, so these <br> remain markup.
    const QString text = qt(writeFailureText(shown).replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    // Nobody reads the box of a batch run: its line is said as the batch modes say their own,
    // with the cause the system gave, not a guess that the folder may not be written.
    const QString line = batchMode() ? ETUserQuestions::writeFailureText(failure) : boxLogLine(m_titleWriteError, text);
    // Goes straight to showBox() to pass the line chosen above. Ok is the sole button, so batch
    // mode and an ending program give the same answer.
    showBox(m_titleWriteError, text, Warning, Ok, NoButton, NoButton, nullptr, line);
}

QString ETRequesterController::writeFailureText(const ETWriteFailure &failure) const
{
    // The result is plain text with \n. The causes below are tested from the most particular to
    // the most general, and the first that holds decides.
    const QString path = QDir::toNativeSeparators(failure.path);
    // The disk may have room: the user's share of it is used up.
    if (failure.quotaExceeded())
        return tr("Die Datei %1 konnte nicht geschrieben werden, weil Ihr Speicherplatz-Kontingent auf diesem "
                  "Datenträger aufgebraucht ist.\nBitte schaffen Sie Platz und versuchen Sie es noch einmal.")
            .arg(path);
    // Asked after the quota: where both hold, the user reads about his own share and not about a
    // full disk.
    if (failure.diskFull)
        return tr("Die Datei %1 konnte nicht geschrieben werden, weil der Datenträger voll ist.\nBitte schaffen Sie "
                  "Platz und versuchen Sie es noch einmal.")
            .arg(path);
    if (failure.readOnly)
        return tr("Die Datei %1 konnte nicht geschrieben werden, weil sie schreibgeschützt ist.\nBitte heben Sie "
                  "den Schreibschutz auf, wenn das Programm sie ändern soll.")
            .arg(path);
    // Another error of the system is told in its own words; only a refusal, or a failure
    // whose error is not known, points to the permission.
    if (failure.error != 0 && !requesterWriteRefused(failure.error))
        return tr("Die Datei %1 konnte nicht geschrieben werden.\nDas System meldet: %2").arg(path, failure.reason);
    // Left for an error of 0 and for the three refusals. EACCES ends here, for example, while EIO
    // was told above with its reason.
    return tr("Die Datei %1 konnte nicht geschrieben werden.\nBitte prüfen Sie, ob Sie dort schreiben dürfen.")
        .arg(path);
}

void ETRequesterController::warnPriceListUpdateFailed()
{
    ask(tr("Fehler"), tr("Das Programm konnte die Preisliste nicht updaten."), Warning, Ok);
}

bool ETRequesterController::askQuitForUpdate()
{
    return ask(tr("Update download erfolgreich"),
               qt(tr("Um das Update zu starten, muß das Programm beendet werden.  Der Update-Installer wird dann automatisch gestartet.  Wollen Sie das  Programm jetzt beenden?")),
               Question, Yes, No)
        == Yes;
}

bool ETRequesterController::askQuitWithFilledBasket(const QString &mayHaveArrived)
{
    // An empty caption leaves the third button out, so Ok for quitting is the one answer to test;
    // Cancel and Escape keep the program open.
    return askQuitWithFilledBasket(mayHaveArrived, QString()) == Ok;
}

// Answers Ok to quit, Cancel to stay and, when settleCaption is given, Yes for the third way.
// mayHaveArrived is put in front of the text as it is, so it must be valid rich text and bring its
// own break at the end.
int ETRequesterController::askQuitWithFilledBasket(const QString &mayHaveArrived, const QString &settleCaption)
{
    // An order that may be placed is not called one that is not: what may have arrived is said
    // instead.
    const QString text = mayHaveArrived.isEmpty()
        ? tr("Ihr Warenkorb enthält noch Produkte, die nicht bestellt sind. Beim Beenden wird der Warenkorb geleert; "
             "gespeicherte Projekte bleiben erhalten.<br>Wollen Sie das Programm trotzdem beenden?")
        : mayHaveArrived
            + tr("Beim Beenden wird der Warenkorb geleert; gespeicherte Projekte bleiben erhalten.<br>Wollen Sie das "
                 "Programm trotzdem beenden?");
    // Cancel is the second button, so Return and Escape do not empty the basket.
    if (settleCaption.isEmpty())
        return askWithCaptions(tr("Programm beenden"), qt(text), Question, Ok, tr("Beenden"), Cancel, tr("Abbrechen"));
    return askWithCaptions(tr("Programm beenden"), qt(text), Question, Ok, tr("Beenden"), Cancel, tr("Abbrechen"), Yes,
                           settleCaption);
}

void ETRequesterController::notifyUpdatesInstalled()
{
    ask(tr("Fertig"), tr("Alle Aktualisierungen wurden erfolgreich eingespielt."), Information, Ok);
}

void ETRequesterController::notifyNoProgramUpdate()
{
    // With no order way the sentence about the following price update is left out.
    const bool cdOnly = ETApplicationConfig::instance()->orderWays() == 0;
    ask(tr("Fertig"),
        cdOnly ? tr("Es gibt keine Programmaktualisierungen.")
               : tr("Es gibt keine Programmaktualisierungen.<br>Es folgt eine Preisaktualisierung."),
        Information, Ok);
}

void ETRequesterController::notifyUpdateCancelled()
{
    ask(tr("Fertig"), tr("Die Aktualisierung wurde abgebrochen."), Information, Ok);
}

void ETRequesterController::warnXmlError(const QString &file, int line, int column, const QString &message)
{
    // Line and column are made into texts so that the four values fit into one arg() call. Filled
    // in one after the other, a "%4" in a file name would be replaced by the message.
    ask(tr("Warnung"),
        tr("Die Datei %1 hat an Zeile %2, Spalte %3 folgenden Fehler: %4").arg(file, QString::number(line), QString::number(column), message),
        Warning, Ok);
}

void ETRequesterController::warnUnsupportedOs(const QString &osName)
{
    ask(tr("Warnung"),
        tr("Das von Ihnen benutzte Betriebssystem %1 wird nicht offiziell unterstützt! Insbesondere werden Schriften im Fotobuch nicht korrekt gedruckt. Bitte wechseln Sie zu Windows 2000, XP oder Vista.")
            .arg(osName),
        Warning, Ok);
}

void ETRequesterController::setFileDialogHookForTests(FileDialogHook hook)
{
    QMutexLocker lock(&s_hookMutex);
    // Passing an empty function brings the real dialog back.
    s_fileDialogHook = std::move(hook);
}

void ETRequesterController::setPrintDialogHookForTests(PrintDialogHook hook)
{
    QMutexLocker lock(&s_hookMutex);
    s_printDialogHook = std::move(hook);
}

bool ETRequesterController::execPrintDialog(QPrinter *printer, QWidget *parent)
{
    PrintDialogHook hook;
    {
        QMutexLocker lock(&s_hookMutex);
        // Copied under the lock and called after it, so that the hook itself may queue answers or
        // set another hook.
        hook = s_printDialogHook;
    }
    if (hook)
        return hook(printer);
    // Without a user this counts as a cancelled dialog, and the caller must not print.
    if (!ETUserReport::canShowWidgets()) {
        qWarning("print dialog not shown in batch mode");
        return false;
    }
    QPrintDialog dialog(printer, parent);
    // On acceptance the printer object holds the user's settings, so the caller goes on with the
    // same object.
    return dialog.exec() == QDialog::Accepted;
}

QString ETRequesterController::runFileDialog(const FileDialogRequest &request)
{
    FileDialogHook hook;
    {
        QMutexLocker lock(&s_hookMutex);
        hook = s_fileDialogHook;
    }
    // Comes before the batch test, so a hook also answers where no widgets can be shown.
    if (hook)
        return hook(request);
    if (!ETUserReport::canShowWidgets()) {
        qWarning().noquote() << QStringLiteral("file dialog not shown in batch mode: ") + request.caption;
        // An empty text stands for both "not shown" and "cancelled"; callers treat them alike.
        return QString();
    }
    // The parent is used for choosing a folder alone; the other two kinds open without one,
    // whatever the request says.
    QFileDialog dialog(request.kind == FileDialogRequest::Directory ? request.parent : nullptr, request.caption,
                       request.start, request.filter);
    dialog.setOptions(request.options);
    // Saving leaves Qt's default file mode, which accepts a name that does not exist yet, while
    // opening demands an existing file.
    switch (request.kind) {
    case FileDialogRequest::Directory:
        dialog.setFileMode(QFileDialog::Directory);
        break;
    case FileDialogRequest::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    case FileDialogRequest::Open:
        dialog.setFileMode(QFileDialog::ExistingFile);
        break;
    }
    // Sizes and dates in the program's language, as in its other texts.
    dialog.setProxyModel(new ETFileDialogLocaleModel(ETApplicationConfig::instance()->locale(), &dialog));
    fitFileDialogColumns(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    // value(0) gives an empty text for an empty list, where first() would not be allowed.
    return dialog.selectedFiles().value(0);
}

void ETRequesterController::fitFileDialogColumns(QFileDialog *dialog)
{
    // Qt's dialog sizes its columns for English samples ("128.88 GB", "mp3Folder"), which
    // cuts German sizes and types short. Size, type and date take the width of their
    // texts as the folder is read; the name takes the rest.
    auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    // The view is found by the object name inside Qt's own dialog. Where there is no such child,
    // the columns stay as they are.
    if (!view)
        return;
    QHeaderView *header = view->header();
    // Otherwise the last column would stretch too and share the spare width meant for the name.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column : {ETFileDialogLocaleModel::kSizeColumn, ETFileDialogLocaleModel::kTypeColumn,
                       ETFileDialogLocaleModel::kTimeColumn})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

QString &ETRequesterController::rememberedDirectory(bool isoKind)
{
    // Returns a reference into the settings, so reading and writing choose between the two folders
    // in this one place. Writing through it changes the memory alone; rememberDirectory() saves.
    ETConfigGeneral *settings = ETConfigGeneral::instance();
    return isoKind ? settings->lastIsoDirectory : settings->lastDataDirectory;
}

QString ETRequesterController::dialogStartDirectory(bool isoKind)
{
    // The remembered folder may be gone, or never have existed: the documents folder that a
    // fresh profile remembers is not made by every desktop.
    const QString remembered = rememberedDirectory(isoKind);
    // First choice is the remembered folder, then the documents folder, then the home directory.
    // An empty path is ruled out before the file system is asked.
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    const QString documents = ETPlatformIndependent::instance()->documentsDirectory();
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

void ETRequesterController::rememberDirectory(const QString &chosenFile, bool isoKind)
{
    // The folder of the file is kept, not the file: "/data/book.iso" leaves "/data".
    rememberedDirectory(isoKind) = QFileInfo(chosenFile).absolutePath();
    ETConfigGeneral::instance()->save();
}

QString ETRequesterController::getExistingDirectory(const QString &startDirectory, bool directoriesOnly,
                                                    const QString &caption, QWidget *parent)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Directory;
    // isNull() and not isEmpty(): a default QString() gets the standard caption, while an empty
    // text given on purpose stays empty.
    request.caption = caption.isNull() ? tr("Bitte wählen Sie ein Verzeichnis") : caption;
    // The start folder comes from the caller, and the choice is not remembered here, unlike with
    // the dialogs for files.
    request.start = startDirectory;
    request.options = directoriesOnly ? QFileDialog::ShowDirsOnly : QFileDialog::DontResolveSymlinks;
    request.parent = parent;
    return runFileDialog(request);
}

void ETRequesterController::showNetworkSettings(QWidget *)
{
    if (!ETUserReport::canShowWidgets())
        return;
    ETPreferencesScreen *preferences = ETPreferencesScreen::instance();
    // The tab is chosen first because exec() does not return until the screen is closed.
    preferences->setCurrentTab(preferences->networkTab());
    preferences->exec();
}

QString ETRequesterController::getSaveFileName(const QString &filter, const QString &caption,
                                               const QString &suggestedFile, bool isoKind,
                                               const SaveNameRefusal &refusal)
{
    // The suggestion sets the suffix for the result: for "book.iso" it is "iso", and a suggestion
    // without one switches the completion off.
    const QString suffix = QFileInfo(suggestedFile).suffix();
    FileDialogRequest request;
    request.kind = FileDialogRequest::Save;
    request.caption = caption;
    request.filter = filter;
    // A relative suggestion lands in the remembered folder; an absolute one keeps its own, because
    // absoluteFilePath() leaves it unchanged.
    request.start = QDir(dialogStartDirectory(isoKind)).absoluteFilePath(suggestedFile);
    // The dialog would ask about the name as typed; the name saved may get the suffix
    // appended, so the question about overwriting is asked here, for the final name.
    request.options = QFileDialog::DontConfirmOverwrite;
    // Runs until the user cancels or a name passes both the refusal and the overwrite question.
    for (;;) {
        QString answer = runFileDialog(request);
        if (answer.isEmpty())
            return QString();
        // With "iso", "mine" becomes "mine.iso" and "mine.v2" becomes "mine.v2.iso", while
        // "mine.ISO" stays, since case is ignored.
        if (!suffix.isEmpty() && !answer.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
            answer += QLatin1Char('.') + suffix;
        // Refused before anything is written, and before a file of the name is given up.
        const QString refused = refusal ? refusal(answer) : QString();
        if (!refused.isEmpty()) {
            // Escaped first and broken into lines second. The other way round the <br> would be
            // escaped as well and appear as text.
            ask(m_titleAttention, qt(refused.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))),
                Warning, Ok);
        } else if (!QFileInfo::exists(answer) || confirmOverwrite(answer)) {
            // The folder is remembered for an accepted name alone, so a cancelled or refused try
            // leaves the settings untouched.
            rememberDirectory(answer, isoKind);
            return answer;
        }
        // The next dialog starts from the name just turned down, with its completed suffix, so the
        // user can alter it instead of typing it anew.
        request.start = answer;
    }
}

// Without a user the answer is No too, in batch mode as the first button and during the exit as
// the Escape answer.
bool ETRequesterController::confirmOverwrite(const QString &file)
{
    // "No" comes first: it is the default, so Enter never destroys a file.
    return ask(m_titleAttention,
               qt(tr("Die Datei %1 existiert bereits.<br>Möchten Sie sie ersetzen?").arg(richTextPath(file))),
               Question, No, Yes)
        == Yes;
}

QString ETRequesterController::getOpenFileName(const QString &filter, const QString &caption, bool isoKind)
{
    FileDialogRequest request;
    request.kind = FileDialogRequest::Open;
    request.caption = caption;
    request.filter = filter;
    request.start = dialogStartDirectory(isoKind);
    const QString answer = runFileDialog(request);
    // A cancelled dialog gives an empty text, which must not be remembered: it would replace the
    // folder of the last real choice.
    if (!answer.isEmpty())
        rememberDirectory(answer, isoKind);
    return answer;
}

QWidget *ETRequesterController::about(QWidget *parent)
{
    const ETVersionConfig *version = ETVersionConfig::instance();
    const ETApplicationConfig *config = ETApplicationConfig::instance();
    // The text is rich text, so the values from the configuration are escaped as they are put in,
    // while the program's own parts bring their tags.
    QString text = QStringLiteral("<qt>") + tr("Version: ") + version->version().toHtmlEscaped() + tr(" erstellt am ")
        + config->locale().toString(version->buildDate(), QLocale::ShortFormat) + QStringLiteral("<br><br>");
    text += config->keyAccountName().toHtmlEscaped() + QLatin1Char(' ') + config->programName().toHtmlEscaped();
    text += tr("<br>FINAL-VERSION<br><br>");
    text += tr("Entwickelt von Lumo Color mit freien Bibliotheken:") + QStringLiteral("<br>");
    for (const ETLibraryVersion &library : linkedLibraryVersions()) {
        // A library that reports no version is listed by its name, without a trailing blank.
        text += library.version.isEmpty() ? library.name : library.name + QLatin1Char(' ') + library.version;
        text += QStringLiteral("<br>");
    }
    const struct {
        QString label;
        QString address;
    } supports[] = {
        {tr("Support: "), config->supportMail()},
        {tr("Support Fotobücher: "), config->supportMailPhotobook()},
        {tr("Support Fotos: "), config->supportMailPhotos()},
    };
    for (const auto &support : supports) {
        // An address of fewer than two characters counts as not given, and its label is dropped
        // with it, so no line ends in an empty place.
        if (support.address.size() >= 2)
            text += QStringLiteral("<br>") + support.label + support.address.toHtmlEscaped();
    }
    text += QStringLiteral("</qt>");

    // Just a label is built here, not a dialog: the caller shows it. The parent owns it; without
    // one it belongs to the caller.
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}
