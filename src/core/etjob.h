#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ETMailbox;

// A small piece of background work for the job thread. The job thread runs it once and
// deletes it right after.
class ETJob : public QObject
{
    Q_OBJECT

public:
    ETJob() = default;

    // Runs on the job thread. The base does nothing and succeeds.
    virtual bool run();

    // Whether the job reads a customer's file, where a share that does not answer may hold it
    // for good: the job thread then runs it on a thread of its own and waits for it, and the
    // program's end leaves that thread behind instead of waiting. The base touches only the
    // program's own files, and the end waits for it to finish.
    virtual bool readsCustomersFile() const;

signals:
    // The job's report: success, a code and a text.
    void msg(bool ok, int code, const QString &text);

protected:
    // Runs the call on the program's thread, queued behind what that thread is doing: how a
    // job hands its result back. Callable from the thread that runs the job. Dropped where the
    // job runs without the job thread, and once the job thread has ended: a job left behind at
    // the program's end hands nothing back.
    void callOnProgramThread(std::function<void()> call);

private:
    friend class ETJobThread;
    // Given by the job thread when the job is added.
    std::shared_ptr<ETMailbox> m_handBack;
};
