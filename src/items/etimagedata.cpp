#include "items/etimagedata.h"

#include "core/etconfiggeneral.h"
#include "core/etfilehandler.h"
#include "core/etjobthread.h"
#include "core/etuserreport.h"
#include "items/etexifreader.h"
#include "items/etimage.h"
#include "items/etimagecachethread.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etimageloader.h"
#include "items/etimagemetadata.h"
#include "items/etjobcopyfile.h"
#include "items/etmetadataentry.h"
#include "items/etmetadataregistry.h"
#include "platform/imaging/etpictureheader.h"
#include "platform/picturebasics/etpicturefile.h"

#include <QDebug>

namespace {

// Locks the owner's item mutex for the lifetime of the object.
class ItemLock
{
public:
    explicit ItemLock(ETImage *item) : m_item(item) { m_item->lockItem(); }
    ~ItemLock() { m_item->unlockItem(); }
    ItemLock(const ItemLock &) = delete;
    ItemLock &operator=(const ItemLock &) = delete;

private:
    ETImage *m_item;
};

// What one open of a picture file tells: the size its header gives (within the pixel bound),
// whether the header reader refused the file, its EXIF capture time and, for a JPEG's name,
// the turn of its headers.
struct HeaderFacts
{
    QSize size;
    bool refused = false;
    QDateTime captured;
    int turn = 0;
    // Whether the EXIF data was read: only for a file whose header told its size.
    bool exifRead = false;
    // The file's door refused the thread: another reads the file, and it does not answer.
    bool notAnswering = false;
};

// Whether a file of the name has a turn of its own: that of a JPEG's headers (fileTurn).
bool turnsByHeaders(const QString &suffix)
{
    return suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg");
}

HeaderFacts readHeaderFacts(const QString &path, const QString &suffix)
{
    HeaderFacts facts;
    const quint64 refusals = ETPictureFileDoor::refusals();
    FILE *file = openPictureFileForReading(path);
    facts.notAnswering = ETPictureFileDoor::refusals() != refusals;
    if (facts.notAnswering)
        return facts;
    if (!file) {
        facts.size = ETPictureHeader::storedSize(path, &facts.refused);
        return facts;
    }
    facts.size = ETPictureHeader::storedSize(file, path, &facts.refused);
    if (facts.size.isValid()) {
        QList<ETExifItem> items;
        const ETExifReader exif(file, QFileInfo(path), &items);
        facts.exifRead = true;
        if (exif.isValid())
            facts.captured = exif.dateTime();
        facts.turn = turnsByHeaders(suffix) && exif.isJpeg() ? ETImageMetaData::fromJpegHeaders(facts.size, items).orientation() : 0;
    }
    closePictureFile(file);
    return facts;
}

// A picture's date without EXIF: the earlier of the file's creation and modification time,
// the original file's while it exists (copies keep the modification time only).
QDateTime fileDateOf(const QString &original, const QString &current)
{
    const QFileInfo originalFile(original);
    const QFileInfo dated = originalFile.isFile() ? originalFile : QFileInfo(current);
    const QDateTime modified = dated.lastModified();
    const QDateTime born = dated.birthTime();
    return born.isValid() && born < modified ? born : modified;
}

} // namespace

ETImageData::ETImageData(ETImage *owner, const QFileInfo &file)
    : m_owner(owner), m_file(file), m_suffix(file.suffix().toLower()), m_entry(nullptr)
{
    if (!owner || file.fileName().isEmpty())
        qFatal("ETImageData::ETImageData(ETImage * theImage, QFileInfo info) darf keinen NULL Parameter haben!");
    m_entry = ETMetaDataRegistry::instance()->entry(file);
}

QFileInfo ETImageData::poolFileInfo()
{
    // A fresh object: copies share what a file information found out about the file, and
    // the file may have changed since.
    return QFileInfo(poolFilePath());
}

QString ETImageData::poolFilePath()
{
    ItemLock lock(m_owner);
    if (m_file.fileName().isEmpty())
        switchToPool();
    return m_file.absoluteFilePath();
}

QString ETImageData::poolFileName() const
{
    return ETImageDiskHandlingPool::instance()->poolFileInfo(m_owner->id(), m_suffix).absoluteFilePath();
}

bool ETImageData::isInPool()
{
    return poolFileInfo().absoluteFilePath() == poolFileName();
}

bool ETImageData::copyToPool(bool inBackground)
{
    if (isInPool())
        return true;
    if (inBackground) {
        ETJobThread::instance()->addJob(new ETJobCopyFile(this, ETImageDiskHandlingPool::instance(), m_owner));
        return true;
    }
    if (!ETFileHandler().copyFile(poolFileInfo(), QFileInfo(poolFileName())))
        return false;
    switchToPool();
    return true;
}

void ETImageData::switchToPool()
{
    setCurrentFile(QFileInfo(poolFileName()));
}

qint64 ETImageData::fileSize()
{
    return poolFileInfo().size();
}

QSize ETImageData::imageSize()
{
    if (ETUserReport::canShowWidgets()) {
        // The file a look is stuck in is not opened here as well.
        const QString current = poolFilePath();
        ItemLock lock(m_owner);
        if (m_assumed && m_lookingAt == current)
            return *m_assumed;
    }
    ETImageMetaData shown;
    shown.setSize(storedSize());
    if (!shown.size().isEmpty())
        shown.setOrientation(displayTurn());
    return shown.displaySize();
}

int ETImageData::displayTurn()
{
    if (!ETConfigGeneral::instance()->useExifOrientation)
        return 0;
    // Read once per file the photo points at: every paint of a page asks for the size.
    const QString current = poolFilePath();
    {
        ItemLock lock(m_owner);
        if (current == m_turnOf)
            return m_turn;
    }
    // Read without the item's lock, which the window's thread takes at every paint: the file
    // may keep the reader waiting.
    const quint64 refusals = ETPictureFileDoor::refusals();
    const int turn = ETImageCacheThread::fileTurn(current, m_suffix);
    // Being read elsewhere, and not answering: asked again next time.
    if (ETPictureFileDoor::refusals() != refusals)
        return 0;
    ItemLock lock(m_owner);
    m_turn = turn;
    m_turnOf = current;
    return m_turn;
}

QSize ETImageData::storedSize()
{
    m_entry->ensureLoaded();
    const QSize known = m_entry->size();
    if (!known.isEmpty())
        return known;
    const QString path = poolFilePath();
    // A tooltip or a layout on the window's thread never waits for a decode, nor looks again
    // at a file whose header a look away from it found telling no size.
    const bool windowThread = ETUserReport::canShowWidgets();
    if (windowThread) {
        ItemLock lock(m_owner);
        if (m_lookedAt == path)
            return known;
    }
    // Taken before anything is read: a file made whole meanwhile is not the one that failed.
    const ETFileStamp asRead = ETFileStamp::of(path);
    {
        ItemLock lock(m_owner);
        if (m_unsized.path == path && m_unsized.stamp == asRead && (m_unsized.final || windowThread))
            return known;
    }
    bool refused = false;
    bool notAnswering = false;
    QSize size = readHeaders(path, asRead, &refused, &notAnswering);
    // Being read elsewhere, and not answering: asked again next time.
    if (notAnswering)
        return known;
    // A format whose size shows only once it is read (a metafile, camera RAW): read away from
    // the window's thread, once. What the header reader refused no other reader is asked.
    bool final = refused;
    if (size.isEmpty() && !refused && !windowThread && !m_owner->isBroken()) {
        size = ETImageLoader::load(QFileInfo(path), m_suffix).size();
        final = true;
    }
    if (!size.isEmpty()) {
        m_entry->setSize(size);
        return size;
    }
    ItemLock lock(m_owner);
    m_unsized = {path, asRead, final};
    return known;
}

QDateTime ETImageData::dateTime()
{
    m_entry->ensureLoaded();
    if (m_entry->dateTime().isValid())
        return m_entry->dateTime();
    // A look away from the window's thread found no time for the file as it stands (it went
    // meanwhile): the window's thread does not ask the disk again.
    if (ETUserReport::canShowWidgets()) {
        const QString current = poolFilePath();
        ItemLock lock(m_owner);
        if (m_lookedAt == current)
            return QDateTime();
    }
    const quint64 refusals = ETPictureFileDoor::refusals();
    if (readHeader())
        return m_entry->dateTime();
    // Being read elsewhere, and not answering: its EXIF time is not known yet.
    if (ETPictureFileDoor::refusals() != refusals)
        return QDateTime();
    m_entry->setDateTime(fileDateOf(m_entry->fileInfo().absoluteFilePath(), poolFilePath()));
    return m_entry->dateTime();
}

int ETImageData::orientation()
{
    const QSize size = imageSize();
    if (size.width() == size.height())
        return 4;
    return size.height() < size.width() ? 2 : 1;
}

bool ETImageData::readHeader()
{
    // Only the capture time: how large the picture is the picture header tells, within the
    // pixel bound (storedSize).
    const QFileInfo file = poolFileInfo();
    {
        ItemLock lock(m_owner);
        if (m_headersOf == file.absoluteFilePath() && m_headersStamp == ETFileStamp::of(file))
            return false;
    }
    const ETExifReader exif(file);
    const bool valid = exif.isValid();
    if (valid)
        m_entry->setDateTime(exif.dateTime());
    m_owner->noteExifRead();
    return valid;
}

QSize ETImageData::readHeaders(const QString &path, const ETFileStamp &stamp, bool *refused, bool *notAnswering)
{
    const HeaderFacts facts = readHeaderFacts(path, m_suffix);
    *refused = facts.refused;
    *notAnswering = facts.notAnswering;
    if (facts.size.isValid()) {
        if (facts.captured.isValid() && !m_entry->dateTime().isValid())
            m_entry->setDateTime(facts.captured);
        ItemLock lock(m_owner);
        noteHeaders(path, stamp, facts.turn);
    }
    if (facts.exifRead)
        m_owner->noteExifRead();
    return facts.size;
}

void ETImageData::noteHeaders(const QString &path, const ETFileStamp &stamp, int turn)
{
    m_turnOf = path;
    m_turn = turn;
    m_headersOf = path;
    m_headersStamp = stamp;
}

ETImageData::Look ETImageData::lookAtFacts(ETMetaDataEntry *entry, const QString &path, const QString &suffix)
{
    Look look;
    look.path = path;
    look.stamp = ETFileStamp::of(path);
    entry->ensureLoaded();
    const HeaderFacts facts = readHeaderFacts(path, suffix);
    // Refused at the door as the program ends: nothing is noted.
    if (facts.notAnswering)
        return look;
    look.sized = facts.size.isValid();
    look.turn = facts.turn;
    look.exifRead = facts.exifRead;
    if (!facts.size.isEmpty() && entry->size().isEmpty())
        entry->setSize(facts.size);
    // As dateTime finds it: the EXIF time (also of a file whose size the header does not
    // tell), else the file's.
    if (!entry->dateTime().isValid()) {
        QDateTime captured = facts.captured;
        if (!captured.isValid() && !look.sized) {
            const ETExifReader exif{QFileInfo(path)};
            look.exifRead = true;
            if (exif.isValid())
                captured = exif.dateTime();
        }
        entry->setDateTime(captured.isValid() ? captured : fileDateOf(entry->fileInfo().absoluteFilePath(), path));
    }
    return look;
}

void ETImageData::takeLook(const Look &look)
{
    {
        ItemLock lock(m_owner);
        if (look.path == m_lookingAt) {
            m_lookingAt.clear();
            m_assumed.reset();
        }
        if (look.path != m_file.absoluteFilePath())
            return;
        if (look.sized)
            noteHeaders(look.path, look.stamp, look.turn);
        m_lookedAt = look.path;
    }
    // Told without the item's lock: a listener asks the photo's facts.
    if (look.exifRead)
        m_owner->noteExifRead();
}

void ETImageData::lookBegun(const QString &path)
{
    ItemLock lock(m_owner);
    if (m_lookingAt != path)
        m_assumed.reset();
    m_lookingAt = path;
}

bool ETImageData::lookUnderWay()
{
    const QString current = poolFilePath();
    ItemLock lock(m_owner);
    return !m_lookingAt.isEmpty() && m_lookingAt == current;
}

void ETImageData::assumeSize(const QSize &size)
{
    ItemLock lock(m_owner);
    if (!m_lookingAt.isEmpty())
        m_assumed = size;
}

bool ETImageData::knownFacts(QSize *shown, QDateTime *captured)
{
    return known(shown, captured);
}

bool ETImageData::knownSize(QSize *shown)
{
    return known(shown, nullptr);
}

bool ETImageData::known(QSize *shown, QDateTime *captured)
{
    QSize stored;
    QDateTime time;
    if (!m_entry->knownFacts(&stored, &time))
        return false;
    const QString current = poolFilePath();
    int turn = 0;
    {
        ItemLock lock(m_owner);
        const bool turnKnown = m_turnOf == current || !turnsByHeaders(m_suffix);
        if (m_lookedAt != current && (stored.isEmpty() || (captured && !time.isValid()) || !turnKnown))
            return false;
        turn = m_turnOf == current ? m_turn : 0;
    }
    ETImageMetaData facts;
    facts.setSize(stored);
    if (!stored.isEmpty())
        facts.setOrientation(ETConfigGeneral::instance()->useExifOrientation ? turn : 0);
    *shown = facts.displaySize();
    if (captured)
        *captured = time;
    return true;
}

void ETImageData::setCurrentFile(const QFileInfo &file)
{
    ItemLock lock(m_owner);
    m_file = file;
}
