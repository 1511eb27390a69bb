#pragma once

#include <QImage>
#include <QObject>
#include <QRecursiveMutex>
#include <QSize>
#include <QString>

#include <atomic>

class ETOptimizeJob;

// Base of everything a list shows, the user selects, the pool copies and the basket
// orders: photos, product items, order lines and the orders themselves.
//
// The id is unique within the run; -1 at construction takes the next id of the temporary
// pool. The icon is built once on demand (createIcon) and may be asked for from worker
// threads, so it is guarded by the item's recursive mutex.
class ETAbstractItem : public QObject
{
    Q_OBJECT

public:
    // With a null objectName the visible description becomes the object name.
    ETAbstractItem(const QString &visibleDescription, bool copied, int id = -1,
                   QObject *parent = nullptr, const char *objectName = nullptr);
    ~ETAbstractItem() override;

    // Whether the item has this id or holds an item that has it.
    virtual bool containsId(int id) const = 0;
    // The icon shown in lists.
    virtual QImage displayIcon();
    // The list icon, built by createIcon on first use.
    virtual QImage icon();
    // Puts the item's file into the temporary pool.
    virtual bool copyToPool(bool inBackground) = 0;
    // Full-resolution pixels, read synchronously.
    virtual QImage fullImage() = 0;
    // Pixels fitted into the size (aspect ratio kept), read synchronously.
    virtual QImage scaledImage(const QSize &size) = 0;
    // The file scaledImage reads, for readers on other threads that must not touch the
    // item; empty for items without a picture file.
    virtual QString pictureFile() const;
    // The item's preparation job; null for items that have none.
    virtual ETOptimizeJob *optimizeJob();
    virtual bool isImage() const;

    QString visibleDescription() const;
    // The icon fitted into 70 by 70 pixels.
    QImage scaledIcon();
    bool hasIcon();
    void resetIcon();
    // Marking an item broken replaces its icon by the broken-image icon.
    virtual void setBroken(bool broken);
    virtual bool isBroken() const { return m_broken; }
    void setCopied(bool copied);
    bool isCopied() const { return m_copied; }
    void lockItem();
    void unlockItem();
    int id() const { return m_id; }
    // Blocks until another thread has built the icon.
    void waitForIcon();

    // The icon of items without a picture of their own: the program icon "brokenimage"
    // ("icons/brokenimage.jpg", else ".xpm", of the resource directory) framed as a
    // thumbnail, or a white 60 by 60 box with a black outline without it.
    static QImage brokenImageIcon();

public slots:
    // A changed description makes the pool copy stale: it is copied again and announced.
    virtual void setVisibleDescription(const QString &text);

signals:
    void itemChanged(ETAbstractItem *item);

protected:
    // Fills the icon (through setIcon); called under the item mutex.
    virtual void createIcon() = 0;
    void setIcon(const QImage &icon);

private:
    QImage m_icon;
    QImage m_scaledIcon;
    QRecursiveMutex m_mutex;
    int m_id;
    // Set on the GUI thread when a picture turns out unreadable, read by any.
    std::atomic_bool m_broken{false};
    bool m_copied;
    QString m_visibleDescription;
};
