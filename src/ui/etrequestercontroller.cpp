#include "ui/etrequestercontroller.h"

#include <QApplication>
#include <QMessageBox>
#include <QMutex>
#include <QMutexLocker>
#include <QPushButton>
#include <QThread>

#include <atomic>

namespace {

std::atomic_bool s_batchMode{false};
QMutex s_hookMutex;
QList<int> s_answers;
QList<ETRequesterController::Box> s_recorded;

QMessageBox::Icon toQtIcon(int icon)
{
    switch (icon) {
    case ETRequesterController::Information: return QMessageBox::Information;
    case ETRequesterController::Warning: return QMessageBox::Warning;
    case ETRequesterController::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

QMessageBox::StandardButton toQtButton(int code)
{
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
    switch (button) {
    case QMessageBox::Ok: return ETRequesterController::Ok;
    case QMessageBox::Cancel: return ETRequesterController::Cancel;
    case QMessageBox::Yes: return ETRequesterController::Yes;
    case QMessageBox::No: return ETRequesterController::No;
    case QMessageBox::Retry: return ETRequesterController::Retry;
    default: return ETRequesterController::NoButton;
    }
}

bool canShowWidgets()
{
    return !s_batchMode && qobject_cast<QApplication *>(QCoreApplication::instance())
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

ETRequesterController::ETRequesterController()
    : m_titleWriteError(tr("Schreibfehler"))
    , m_titleAttention(tr("Achtung"))
{
}

ETRequesterController *ETRequesterController::instance()
{
    static ETRequesterController *s_instance = new ETRequesterController;
    return s_instance;
}

void ETRequesterController::setBatchMode(bool batch)
{
    s_batchMode = batch;
}

bool ETRequesterController::batchMode()
{
    return s_batchMode;
}

void ETRequesterController::queueAnswer(int button)
{
    QMutexLocker lock(&s_hookMutex);
    s_answers.append(button & ~Default);
}

void ETRequesterController::clearAnswers()
{
    QMutexLocker lock(&s_hookMutex);
    s_answers.clear();
}

QList<ETRequesterController::Box> ETRequesterController::recordedBoxes()
{
    QMutexLocker lock(&s_hookMutex);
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
    Box box;
    box.title = title;
    box.text = text;
    box.icon = icon;
    box.buttons[0] = button0 & ~Default;
    box.buttons[1] = button1 & ~Default;
    box.buttons[2] = button2 & ~Default;

    bool answered = false;
    {
        QMutexLocker lock(&s_hookMutex);
        if (!s_answers.isEmpty()) {
            box.answer = s_answers.takeFirst();
            answered = true;
        }
    }

    if (!answered && !canShowWidgets()) {
        qWarning().noquote() << title + QStringLiteral(": ") + text;
        box.answer = box.buttons[0];
        answered = true;
    }

    if (!answered) {
        QMessageBox messageBox(toQtIcon(icon), title, text, QMessageBox::NoButton, parent,
                               Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        for (int code : box.buttons) {
            if (code != NoButton)
                messageBox.addButton(toQtButton(code));
        }
        if (box.buttons[0] != NoButton)
            messageBox.setDefaultButton(toQtButton(box.buttons[0]));
        messageBox.setWindowModality(Qt::ApplicationModal);
        box.answer = fromQtButton(messageBox.exec());
    }

    QMutexLocker lock(&s_hookMutex);
    s_recorded.append(box);
    return box.answer;
}

int ETRequesterController::askYesNoCancel(const QString &title, const QString &text, int icon,
                                          const QString &yesText, const QString &noText,
                                          const QString &cancelText, QWidget *parent)
{
    bool hooked = false;
    {
        QMutexLocker lock(&s_hookMutex);
        hooked = !s_answers.isEmpty();
    }
    if (hooked || !canShowWidgets())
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
    messageBox.setDefaultButton(QMessageBox::Yes);
    messageBox.button(QMessageBox::Yes)->setText(yesText);
    messageBox.button(QMessageBox::No)->setText(noText);
    messageBox.button(QMessageBox::Cancel)->setText(cancelText);
    box.answer = fromQtButton(messageBox.exec());
    QMutexLocker lock(&s_hookMutex);
    s_recorded.append(box);
    return box.answer;
}

void ETRequesterController::warnXmlError(const QString &file, int line, int column, const QString &message)
{
    showMessageBox(tr("Warnung"),
                   tr("Die Datei %1 hat an Zeile %2, Spalte %3 folgenden Fehler: %4")
                       .arg(file).arg(line).arg(column).arg(message),
                   Warning, Ok);
}
