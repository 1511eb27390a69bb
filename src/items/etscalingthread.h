#pragma once

#include "core/etevent.h"
#include "core/etthread.h"
#include "core/etwaitcondition.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <utility>

class ETAbstractItem;

// Event 1000: a picture scaled for the single-picture view. It carries the picture by value;
// the receiver takes it with takeImage().
class ETScaledImageEvent : public ETEvent
{
public:
    static constexpr int Type = 1000;

    explicit ETScaledImageEvent(const QImage &image) : ETEvent(Type), m_image(image) {}

    const QImage &image() const { return m_image; }
    QImage takeImage() { return std::exchange(m_image, QImage()); }

private:
    QImage m_image;
};

// Scales pictures for the single-picture view away from the GUI thread. It keeps one pending
// request: a newer request replaces one the thread has not taken yet, so while a picture is
// being scaled any number of requests collapse into the newest. Each result, a null image for
// a picture that cannot be read, is posted to the receiver as an ETScaledImageEvent.
//
// A request holds values only (the item's picture file and the size, taken on the GUI
// thread), so the thread never touches an item, and an item deleted after its request still
// gets its result. Results go through this object, which lives on the GUI thread: there a
// deleted receiver is noticed safely and its result dropped.
class ETScalingThread : public ETThread
{
    Q_OBJECT

public:
    // Reads a picture file fitted into a size; called on the scaling thread.
    using Reader = std::function<QImage(const QString &file, const QSize &size)>;

    // Without a reader the picture is read as ETImage reads it (ETImage::readFitted); tests
    // give their own.
    explicit ETScalingThread(QObject *receiver, Reader reader = Reader());
    // Cancels the thread and waits for it; a pending request is dropped.
    ~ETScalingThread() override;

    // Called by the GUI thread. A null item clears the pending request.
    void requestScaling(ETAbstractItem *item, const QSize &size);

    bool event(QEvent *event) override;

public slots:
    // Ends the thread at its next turn, also when it is waiting for a request.
    void cancel() override;

protected:
    void run() override;

private:
    QMutex m_requestMutex;
    ETWaitCondition m_requestCondition;
    bool m_pending = false;
    QString m_file;
    QSize m_size;
    const QPointer<QObject> m_receiver;
    const Reader m_reader;
};
