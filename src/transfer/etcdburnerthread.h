#pragma once

#include "core/etthread.h"

#include <QString>

class ETCDBurner;

// Runs one job of a burner, an image build or a burn, outside the GUI thread.
class ETCDBurnerThread : public ETThread
{
    Q_OBJECT

public:
    enum Mode { IsoJob = 0, BurnJob = 1, NoJob = -1 };

    explicit ETCDBurnerThread(ETCDBurner *burner);

    // The job setters run before the thread starts.
    virtual void setBurnJob(const QString &imagePath, bool test);
    virtual void setIsoJob(const QString &sourceFolder, const QString &imagePath);

    int mode() const { return m_mode; }

public slots:
    void cancel() override;

protected:
    void run() override;

private:
    ETCDBurner *m_burner;
    bool m_test = false;
    QString m_sourceFolder;
    QString m_imagePath;
    int m_mode = NoJob;
};
