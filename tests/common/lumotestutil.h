#pragma once

#include <QByteArray>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class ETImage;

// Small helpers shared by the tests.
namespace LumoTest {

// The longest a test waits for what comes by itself (a worker's signal, a program's output or
// end, a tool's run): what a machine whose processors are all busy ten times over may take,
// and well short of a test function's time-out, so that a hang fails with the test's words.
constexpr int busyMachineWaitMs = 5 * 60 * 1000;

// Absolute path of a fixture below tests/data.
QString dataPath(const QString &relative);

// Absolute path of a file of the shipped resource directory.
QString shippedResource(const QString &relative);

// Path of the built program, for tests that run it as a process.
QString lumoBinary();

// The document element of an XML text, null when the text does not parse.
QDomElement parseElement(const QString &xml);

// Writes bytes to a file, creating its folders; returns false on failure.
bool writeFile(const QString &path, const QByteArray &bytes);

// Puts a new file of the bytes in the place of the file at path, as "sed -i" does: written
// beside it ("<path>.sed") and renamed over it. False on failure.
bool replaceFile(const QString &path, const QByteArray &bytes);

// The path of a tool of the system, the administrator's too (mkfs.ext4, mount, runuser); empty
// where there is none.
QString systemTool(const QString &name);

// Waits until the facts of the photos (size and capture time) are known without asking the
// disk, as the window's thread asks them: a look away from it reads them, as while a drag of
// them goes on. False after 5 s.
[[nodiscard]] bool factsKnown(const QList<ETImage *> &photos);

// Hides the modal "browser is opening" box that opening a page leaves up for a few
// seconds, so that it does not swallow the key presses of the next test.
void hideBrowserWaitBox();

// Switches the program's debug lines (the "lumo.*" categories, off in a normal run) on while
// it lives, for tests that look at them; other categories keep their rules. Instances nest.
class DebugLinesOn
{
public:
    DebugLinesOn();
    ~DebugLinesOn();
    DebugLinesOn(const DebugLinesOn &) = delete;
    DebugLinesOn &operator=(const DebugLinesOn &) = delete;
};

// While it lives, the rule of which notes of a file's bytes hold later (ETFileDigest::settled())
// looks at every file an hour from now: long after the last change of every file the test
// makes, as a customer's next save comes long after his last one, whatever the tick of the
// file system's clock. Tests of what a note saves use it; with the clock as it is, a file
// written moments before its note is read once later.
class LaterLooks
{
public:
    LaterLooks();
    ~LaterLooks();
    LaterLooks(const LaterLooks &) = delete;
    LaterLooks &operator=(const LaterLooks &) = delete;
};

// One message that passed the logging rules.
struct LoggedMessage
{
    QtMsgType type;
    QString category;
    QString text;
};

// Keeps every message that passes the logging rules while it lives, instead of printing it.
class MessageRecorder
{
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<LoggedMessage> messages() const;
    // The debug messages among them, each as "category: text".
    QStringList debugLines() const;
    // The texts of the messages of that type.
    QStringList texts(QtMsgType type) const;

private:
    QtMessageHandler m_previous = nullptr;
};

// Notes every warning and critical written while it lives, from any thread; they still reach
// the terminal (and QTest's checks) as before. A road that a person walks without fault
// should leave it empty. The offscreen platform's notes are the test machine's, not the
// program's, and are left out.
class WarningWatch
{
public:
    WarningWatch();
    ~WarningWatch();
    WarningWatch(const WarningWatch &) = delete;
    WarningWatch &operator=(const WarningWatch &) = delete;

    // The noted messages, each as "category: text".
    QStringList lines() const;

private:
    QtMessageHandler m_previous = nullptr;
};

} // namespace LumoTest
