/*
 * Holds what picture items have in common: an id, a description, a broken state and an icon that
 * is made on first request. The icon and its reduced copy are shared between threads under
 * m_mutex; setIcon() replaces the one and drops the other in a single locked step. scaledIcon()
 * calls icon() while holding the lock, so the mutex has to be recursive.
 */
#include "items/etabstractitem.h"

#include "core/etplatformindependent.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etthumbnailfactory.h"

#include <QMutexLocker>
#include <QPainter>

// An id of -1 draws the next one from the pool; any other value is kept.
ETAbstractItem::ETAbstractItem(const QString &visibleDescription, bool copied, int id, QObject *parent,
                               const char *objectName)
    : QObject(parent)
    , m_id(id == -1 ? ETImageDiskHandlingPool::instance()->nextId() : id)
    , m_copied(copied)
    , m_visibleDescription(visibleDescription)
{
    setObjectName(objectName ? QString::fromLatin1(objectName) : visibleDescription);
}

ETAbstractItem::~ETAbstractItem() = default;

QImage ETAbstractItem::displayIcon()
{
    return icon();
}

QImage ETAbstractItem::icon()
{
    QMutexLocker lock(&m_mutex);
    // If createIcon() leaves the icon null, the next call tries again.
    if (m_icon.isNull())
        createIcon();
    return m_icon;
}

QString ETAbstractItem::pictureFile() const
{
    return QString();
}

ETOptimizeJob *ETAbstractItem::optimizeJob()
{
    return nullptr;
}

bool ETAbstractItem::isImage() const
{
    return false;
}

QString ETAbstractItem::visibleDescription() const
{
    return m_visibleDescription;
}

QImage ETAbstractItem::scaledIcon()
{
    QMutexLocker lock(&m_mutex);
    if (m_scaledIcon.isNull())
        m_scaledIcon = icon().scaled(70, 70, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return m_scaledIcon;
}

bool ETAbstractItem::hasIcon()
{
    QMutexLocker lock(&m_mutex);
    return !m_icon.isNull();
}

void ETAbstractItem::resetIcon()
{
    // The scaled icon is derived from the icon and must not outlive it.
    setIcon(QImage());
}

// Clearing the flag leaves the current icon in place; resetIcon() makes the next icon() call build
// a new one.
void ETAbstractItem::setBroken(bool broken)
{
    m_broken = broken;
    if (broken)
        setIcon(brokenImageIcon());
}

void ETAbstractItem::setCopied(bool copied)
{
    m_copied = copied;
}

void ETAbstractItem::lockItem()
{
    m_mutex.lock();
}

void ETAbstractItem::unlockItem()
{
    m_mutex.unlock();
}

// Polls until another thread has set the icon. The lock is held just inside hasIcon(); a caller
// holding lockItem() would keep that thread out and wait forever.
void ETAbstractItem::waitForIcon()
{
    while (!hasIcon())
        sleepMilliseconds(100);
}

void ETAbstractItem::setVisibleDescription(const QString &text)
{
    // An unchanged text causes neither a copy to the pool nor a signal.
    if (text == m_visibleDescription)
        return;
    m_visibleDescription = text;
    m_copied = false;
    copyToPool(false);
    emit itemChanged(this);
}

void ETAbstractItem::setIcon(const QImage &icon)
{
    QMutexLocker lock(&m_mutex);
    m_icon = icon;
    m_scaledIcon = QImage();
}

QImage ETAbstractItem::brokenImageIcon()
{
    const ETPlatformIndependent *platform = ETPlatformIndependent::instance();
    for (const char *name : {"icons/brokenimage.jpg", "icons/brokenimage.xpm"}) {
        const QImage picture(platform->resolvePath(QLatin1String(name)));
        // A null image means the file could not be read, so the next name is tried and finally a
        // box is drawn.
        if (!picture.isNull())
            return ETThumbnailFactory::instance()->thumbnail(picture);
    }
    QImage box(60, 60, QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::transparent);
    QPainter painter(&box);
    const QRect frame(1, 1, 59, 59);
    painter.fillRect(frame, Qt::white);
    painter.drawRect(frame);
    return box;
}
