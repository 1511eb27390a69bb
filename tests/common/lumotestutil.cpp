/*
 * Gives tests paths, file writing, waiting, and control over logging for the whole process. The
 * logging classes work by lifetime: a constructor puts a filter or message handler in place and
 * keeps the previous one, and the destructor puts that back. Filters and handlers are plain
 * functions, so what they gather sits in file-level variables behind a mutex, not in the objects.
 * Since each recorder or watch restores the handler it found, they must end in the reverse order
 * of their start.
 */
#include "lumotestutil.h"

#include "core/etfiledigest.h"
#include "items/etphotolooks.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <atomic>
#include <cstdio>

namespace {

QMutex s_debugLinesMutex;
// Number of living DebugLinesOn objects. Just the first installs the filter and the last takes it
// out; a nested install would get debugLinesFilter back as its own previous filter, and it would
// call itself without end.
int s_debugLinesUsers = 0;
// Set once installFilter returns; the pass of installFilter itself leaves the states the
// previous filter gave and only adds the debug lines.
std::atomic<QLoggingCategory::CategoryFilter> s_debugLinesPrevious = nullptr;

// The previous filter runs first, because its rules could switch debug off again. The five
// characters compared include the dot: "lumo.core" matches, "lumox" does not.
void debugLinesFilter(QLoggingCategory *category)
{
    if (const QLoggingCategory::CategoryFilter previous = s_debugLinesPrevious)
        previous(category);
    if (qstrncmp(category->categoryName(), "lumo.", 5) == 0)
        category->setEnabled(QtDebugMsg, true);
}

QMutex s_recorderMutex;
QList<LumoTest::LoggedMessage> s_recorded;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    QMutexLocker lock(&s_recorderMutex);
    s_recorded.append({type, QString::fromLatin1(context.category ? context.category : ""), text});
}

QMutex s_warningWatchMutex;
QStringList s_warningWatchLines;
// Set once qInstallMessageHandler returns.
std::atomic<QtMessageHandler> s_warningWatchPrevious = nullptr;

void watchWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // What the offscreen platform says about windows it cannot size or place.
    static const QStringList platformNotes{QStringLiteral("This plugin does not support propagateSizeHints()")};
    // A platform note must equal the whole text; a longer message that contains it is still noted.
    // The lock ends with this block, so the previous handler runs without it.
    if ((type == QtWarningMsg || type == QtCriticalMsg) && !platformNotes.contains(text)) {
        QMutexLocker lock(&s_warningWatchMutex);
        s_warningWatchLines.append(QString::fromLatin1(context.category ? context.category : "") + QStringLiteral(": ")
                                   + text);
    }
    if (const QtMessageHandler previous = s_warningWatchPrevious)
        previous(type, context, text);
}

} // namespace

QString LumoTest::dataPath(const QString &relative)
{
    return QStringLiteral(LUMO_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

QString LumoTest::shippedResource(const QString &relative)
{
    return QStringLiteral(LUMO_SOURCE_RESOURCES_DIR) + QLatin1Char('/') + relative;
}

QString LumoTest::lumoBinary()
{
    return QStringLiteral(LUMO_BINARY);
}

QDomElement LumoTest::parseElement(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return QDomElement();
    return document.documentElement();
}

bool LumoTest::writeFile(const QString &path, const QByteArray &bytes)
{
    // The result is not looked at: when the folder could not be made, the open below fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

bool LumoTest::replaceFile(const QString &path, const QByteArray &bytes)
{
    // writeFile() has closed the file before the rename, so the path changes from the old bytes to
    // the new in one step. std::rename replaces an existing target, which QFile::rename refuses to
    // do.
    const QString edited = path + QStringLiteral(".sed");
    return writeFile(edited, bytes) && std::rename(QFile::encodeName(edited).constData(), QFile::encodeName(path).constData()) == 0;
}

QString LumoTest::systemTool(const QString &name)
{
    // Given folders, findExecutable looks in these alone and not in PATH, which often lacks the
    // sbin ones for ordinary users.
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"),
                                                 QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
}

bool LumoTest::factsKnown(const QList<ETImage *> &photos)
{
    bool known = false;
    QObject context;
    ETPhotoLooks::instance()->whenFactsKnown(photos, &context, [&known] { known = true; });
    // qWaitFor keeps handling events while it waits, so a callback delivered through the event
    // loop can still arrive.
    return QTest::qWaitFor([&known] { return known; }, 5000);
}

void LumoTest::hideBrowserWaitBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("ETBrowserWaitBox"))
            widget->hide();
    }
}

LumoTest::LaterLooks::LaterLooks()
{
    // The clock is set in nanoseconds: 3600 * 1000 is an hour in milliseconds, and the sum times
    // 1000000 turns milliseconds into nanoseconds.
    ETFileDigest::setClockForTests((QDateTime::currentMSecsSinceEpoch() + 3600 * 1000) * 1000000);
}

LumoTest::LaterLooks::~LaterLooks()
{
    ETFileDigest::setClockForTests(std::nullopt);
}

LumoTest::DebugLinesOn::DebugLinesOn()
{
    QMutexLocker lock(&s_debugLinesMutex);
    if (s_debugLinesUsers++ == 0)
        s_debugLinesPrevious = QLoggingCategory::installFilter(debugLinesFilter);
}

LumoTest::DebugLinesOn::~DebugLinesOn()
{
    QMutexLocker lock(&s_debugLinesMutex);
    // exchange() hands back the kept filter and clears it, so the next first user starts with
    // none.
    if (--s_debugLinesUsers == 0)
        QLoggingCategory::installFilter(s_debugLinesPrevious.exchange(nullptr));
}

LumoTest::MessageRecorder::MessageRecorder()
{
    {
        // Emptied before the handler goes in, so that no message of this recorder is lost. The
        // list is shared, so a new recorder also drops what an earlier one gathered.
        QMutexLocker lock(&s_recorderMutex);
        s_recorded.clear();
    }
    m_previous = qInstallMessageHandler(recordMessage);
}

LumoTest::MessageRecorder::~MessageRecorder()
{
    qInstallMessageHandler(m_previous);
}

QList<LumoTest::LoggedMessage> LumoTest::MessageRecorder::messages() const
{
    // The copy is made under the lock, so debugLines() and texts() can walk theirs while other
    // threads go on logging.
    QMutexLocker lock(&s_recorderMutex);
    return s_recorded;
}

QStringList LumoTest::MessageRecorder::debugLines() const
{
    QStringList lines;
    for (const LoggedMessage &message : messages()) {
        if (message.type == QtDebugMsg)
            lines.append(message.category + QStringLiteral(": ") + message.text);
    }
    return lines;
}

QStringList LumoTest::MessageRecorder::texts(QtMsgType type) const
{
    QStringList lines;
    for (const LoggedMessage &message : messages()) {
        if (message.type == type)
            lines.append(message.text);
    }
    return lines;
}

LumoTest::WarningWatch::WarningWatch()
{
    {
        QMutexLocker lock(&s_warningWatchMutex);
        s_warningWatchLines.clear();
    }
    m_previous = qInstallMessageHandler(watchWarnings);
    s_warningWatchPrevious = m_previous;
}

LumoTest::WarningWatch::~WarningWatch()
{
    qInstallMessageHandler(m_previous);
}

QStringList LumoTest::WarningWatch::lines() const
{
    QMutexLocker lock(&s_warningWatchMutex);
    return s_warningWatchLines;
}
