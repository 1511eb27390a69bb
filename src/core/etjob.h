#pragma once

#include <QObject>
#include <QString>

// A small piece of background work for the job thread. The job thread runs it once and
// deletes it right after.
class ETJob : public QObject
{
    Q_OBJECT

public:
    ETJob() = default;

    // Runs on the job thread. The base does nothing and succeeds.
    virtual bool run();

signals:
    // The job's report: success, a code and a text.
    void msg(bool ok, int code, const QString &text);
};
