#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QFileInfo>
#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

// One unit of preparing an order: it writes print files into the pool and describes what
// it wrote as order-text lines and as parts of the item's order position. The base does
// no work and describes nothing; the kinds of job add their steps.
class ETOptimizeJob : public QObject
{
    Q_OBJECT

public:
    ETOptimizeJob() = default;

    // Does the work once (prepareHeavyStuff) and marks the job prepared on success.
    virtual bool run(bool useOriginalFiles);
    virtual bool prepareHeavyStuff(bool useOriginalFiles);
    virtual void setSkip(bool skip) { m_skip = skip; }
    virtual bool isSkipped() const { return m_skip; }
    // Progress steps the job reports.
    virtual int steps() const { return 1; }
    // 1 while the work is still to do, else 0.
    virtual int needsWork() const { return isPrepared() ? 0 : 1; }
    virtual QList<QFileInfo> files() const { return {}; }
    // The job's order-text block; the counters number FILE, text-area and PDF lines of one
    // block and may be null.
    virtual QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter);
    // Appends the job's part elements under the order position.
    virtual void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter);
    virtual void setPrepared(bool prepared) { m_prepared = prepared; }
    virtual bool isPrepared() const { return m_prepared; }

    // "<key><index>=<value>", the index written only when 1 or more.
    static QString orderLine(const QString &key, int index, const QString &value);
    static QString orderLine(const QString &key, int index, int value);

signals:
    void didSomeHeavyStuff();
    void workingOnImage(const QImage &image);

private:
    bool m_skip = false;
    bool m_prepared = false;
};
