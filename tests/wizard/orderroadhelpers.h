#pragma once

#include "../transfer/orderlogreader.h"
#include "../transfer/orderserverprocess.h"

#include "transfer/etnetworking.h"
#include "transfer/etuploadevents.h"
#include "ui/etvaliduntiledit.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardscreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QLineEdit>
#include <QObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <functional>

// Walking the order wizard as a customer does, and looking afterwards for the secrets he
// typed on the way.
namespace OrderRoad {

// Calls back on every picture the upload begins to send, installed on the send screen.
class PictureWatch : public QObject
{
public:
    std::function<void()> onPicture;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (int(event->type()) == ETUploadImageEvent::Type && onPicture)
            onPicture();
        return false;
    }
};

inline QString currentName(ETOrderWizard *wizard)
{
    ETWizardScreen *screen = wizard->currentScreen();
    return screen ? screen->name() : QString();
}

template <typename T>
T *currentChild(ETOrderWizard *wizard, const QString &name)
{
    ETWizardScreen *screen = wizard->currentScreen();
    return screen && screen->page() ? screen->page()->findChild<T *>(name) : nullptr;
}

// Types into the current page's field of the customer key (or into the widget of that exact
// name when there is no such field): a line edit's text, a box's item, a date "MM/YYYY", "1"
// or "0" for a check box. False when there is no such widget or item.
inline bool enter(ETOrderWizard *wizard, const QString &key, const QString &text)
{
    QWidget *field = currentChild<QWidget>(wizard, key + QStringLiteral("Edit"));
    if (!field)
        field = currentChild<QWidget>(wizard, key);
    if (auto *edit = qobject_cast<QLineEdit *>(field)) {
        edit->setText(text);
        return true;
    }
    if (auto *box = qobject_cast<QComboBox *>(field)) {
        const int index = box->findText(text);
        box->setCurrentIndex(index);
        return index >= 0;
    }
    if (auto *date = qobject_cast<ETValidUntilEdit *>(field)) {
        date->setText(text);
        return true;
    }
    if (auto *check = qobject_cast<QCheckBox *>(field)) {
        check->setChecked(text == QLatin1String("1"));
        return true;
    }
    return false;
}

inline QString fieldText(ETOrderWizard *wizard, const QString &key)
{
    QWidget *field = currentChild<QWidget>(wizard, key + QStringLiteral("Edit"));
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        return edit->text();
    if (auto *box = qobject_cast<QComboBox *>(field))
        return box->currentText();
    return QString();
}

inline bool nextEnabled(ETOrderWizard *wizard)
{
    return wizard->nextButton()->isEnabled();
}

// Presses Next when it is usable; the work of the pages it leads to runs before it returns.
inline bool next(ETOrderWizard *wizard)
{
    if (!nextEnabled(wizard))
        return false;
    wizard->nextButton()->click();
    return true;
}

// The root names of the requests, in the order they arrived.
inline QStringList requestNames(const QList<QByteArray> &requests)
{
    return OrderServerProcess::requestNames(requests);
}

// The requests of that root name.
inline QList<QByteArray> requestsNamed(const QList<QByteArray> &requests, const QString &name)
{
    QList<QByteArray> found;
    const QStringList names = requestNames(requests);
    for (qsizetype i = 0; i < requests.size(); ++i) {
        if (names.at(i) == name)
            found.append(requests.at(i));
    }
    return found;
}

// The text of the first element of that name in a request; null when it has none.
inline QString elementText(const QByteArray &request, const QString &element)
{
    const QRegularExpression pattern(QStringLiteral("<%1(?:\\s[^>]*)?>([^<]*)</%1>").arg(element));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(request));
    return match.hasMatch() ? match.captured(1) : QString();
}

// A secret the customer typed. A card or account number may be left with its last four
// digits (the rest masked); every other secret nowhere at all.
struct Canary
{
    QString what;
    QString value;
    bool lastFourAllowed = false;
};

// Where a value shows, as a whole: short values only where no letter or digit touches them.
inline bool containsValue(const QString &text, const QString &value)
{
    if (value.size() >= 8)
        return text.contains(value);
    const QRegularExpression token(QStringLiteral("(?<![0-9A-Za-z])%1(?![0-9A-Za-z])").arg(QRegularExpression::escape(value)));
    return token.match(text).hasMatch();
}

// The places a secret must not reach: the settings, the per-user data with "network.log" and
// the decompressed order log, the temporary folders with the run directory and its pool, and
// the log output. Each as (place, text).
inline QList<QPair<QString, QString>> placesToSearch(const QString &logOutput)
{
    QList<QPair<QString, QString>> places;
    places.append({QStringLiteral("log output"), logOutput});
    const QStringList roots{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
                            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                            QDir::tempPath()};
    for (const QString &root : roots) {
        QDirIterator files(root, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            if (file.size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray bytes = file.readAll();
            if (bytes.startsWith("KVRZ")) {
                const OrderLogRecord record = readOrderLog(path);
                places.append({path + QStringLiteral(" (decompressed)"), QString::fromLatin1(record.text)});
            }
            places.append({path, QString::fromLatin1(bytes)});
        }
    }
    return places;
}

// Empty when no secret was found where it must not be and each reached the server whole;
// otherwise what went wrong.
inline QString findLeaks(const QList<Canary> &canaries, const QString &logOutput, const QList<QByteArray> &requests)
{
    QStringList leaks;
    const QList<QPair<QString, QString>> places = placesToSearch(logOutput);
    for (const Canary &canary : canaries) {
        for (const auto &[place, text] : places) {
            if (containsValue(text, canary.value))
                leaks.append(canary.what + QStringLiteral(" in ") + place);
            else if (canary.lastFourAllowed && containsValue(text, canary.value.chopped(4)))
                leaks.append(canary.what + QStringLiteral(" (all but its last four digits) in ") + place);
        }
        bool sent = false;
        for (const QByteArray &request : requests)
            sent = sent || QString::fromUtf8(request).contains(canary.value);
        if (!sent)
            leaks.append(canary.what + QStringLiteral(" never reached the server"));
    }
    return leaks.join(QLatin1Char('\n'));
}

// The resources a rich text asks for as a label or a box lays it out (an image's source, a
// style sheet): a text built from what a record holds asks for none.
inline QStringList resourcesAsked(const QString &richText)
{
    class Watch : public QTextDocument
    {
    public:
        QStringList asked;

    protected:
        QVariant loadResource(int, const QUrl &name) override
        {
            asked << name.toString();
            return QVariant();
        }
    };
    Watch document;
    document.setHtml(richText);
    document.setTextWidth(600);
    document.size();
    return document.asked;
}

} // namespace OrderRoad
