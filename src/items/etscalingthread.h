#pragma once

#include "core/etevent.h"
#include "core/etthread.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QWaitCondition>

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
// being scaled any number of requests collapse into the newest. Each result is posted to the
// receiver as an ETScaledImageEvent. Items and receiver are held as QPointers: an item deleted
// before its turn is skipped, a result for a deleted receiver is dropped.
class ETScalingThread : public ETThread
{
    Q_OBJECT

public:
    explicit ETScalingThread(QObject *receiver);

    // Called by the GUI thread. A null item clears the pending request.
    void requestScaling(ETAbstractItem *item, const QSize &size);

public slots:
    // Ends the thread at its next turn, also when it is waiting for a request.
    void cancel() override;

protected:
    void run() override;

private:
    QMutex m_requestMutex;
    QWaitCondition m_requestCondition;
    QPointer<ETAbstractItem> m_item;
    QSize m_size;
    const QPointer<QObject> m_receiver;
};
