/*
 * Holds a photo product as a list of pages plus its product type, theme and file, and carries it
 * through loading, saving, undo and conversion. The base class does the common work and calls
 * virtual methods where books, calendars, cards and gifts differ. Changes in the number of pages
 * lead to updatePageBundles(), which regroups pages into spreads and renumbers their stacking,
 * except while a file is being read. Saving first makes the areas show copies in a side folder,
 * then writes the project file, and only then removes pictures no longer needed; a failure before
 * that point is rolled back. Two path sets, m_sideFolderFiles and m_keptForUndo, decide which
 * files a later save or an emptied undo history may delete.
 */
#include "document/etphotofunmodel.h"

#include "core/etlogging.h"
#include "document/etmementomodel.h"
#include "document/etmementopage.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagefactory.h"
#include "document/etphotofunpagelistmodel.h"
#include "document/etprojectfile.h"
#include "document/etprojectreading.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplatelist.h"
#include "templates/etthemelist.h"

#include "catalog/etproductcalendar.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etconfigeditor.h"
#include "core/etkeyaccounttexts.h"
#include "core/etmath.h"
#include "core/etsafefile.h"
#include "core/etuserquestions.h"
#include "document/etcommand.h"
#include "document/etfotobookconverter.h"
#include "document/etpageeditor.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofuntext.h"
#include "document/etundomanager.h"
#include "items/etimage.h"
#include "items/etitemregistry.h"
#include "templates/etphotofuntemplateregistry.h"

#include <QDebug>
#include <QFile>

ETPhotoFunModel::ETPhotoFunModel(QObject *parent)
    : QObject(parent)
    , m_pageListModel(std::make_unique<ETPhotoFunPageListModel>(this))
{
    ETPhotoFunPageListModel *pages = m_pageListModel.get();
    connect(pages, &ETPhotoFunPageListModel::dataChanged, this, &ETPhotoFunModel::dataChanged);
    connect(pages, &ETPhotoFunPageListModel::rowsAboutToBeRemoved, this, &ETPhotoFunModel::pagesAboutToBeRemoved);
    connect(pages, &ETPhotoFunPageListModel::rowsRemoved, this, &ETPhotoFunModel::pagesRemoved);
    // Connected before the model's own numOfPagesChanged: Qt calls slots in the order of
    // connection, so listeners to the model find the old bundles already replaced.
    connect(pages, &ETPhotoFunPageListModel::numOfPagesChanged, this, &ETPhotoFunModel::updatePageBundles);
    connect(pages, &ETPhotoFunPageListModel::numOfPagesChanged, this, &ETPhotoFunModel::numOfPagesChanged);
    // An emptied undo history brings nothing back any more.
    connect(ETUndoManager::instance(), &ETUndoManager::queueChanged, this, [this] {
        // Runs at each change of the queue but acts only once it is empty and files are waiting,
        // so ordinary editing costs no walk through the pictures.
        if (!m_keptForUndo.isEmpty() && ETUndoManager::instance()->commandQueue().commands().isEmpty())
            removeFilesKeptForUndo();
    });
}

ETPhotoFunModel::~ETPhotoFunModel()
{
    // Listeners are told first, while the page list still exists; the parts belonging to the
    // derived class are already gone by now.
    emit aboutToBeFreed();
    removeFilesKeptForUndo();
    // The page list is destroyed after this body has run. Cutting its connections keeps late
    // signals from reaching a half-destroyed model.
    m_pageListModel->disconnect(this);
}

QString ETPhotoFunModel::fileSuffix() const
{
    return QStringLiteral("qpb");
}

bool ETPhotoFunModel::load()
{
    // QFileInfo caches what it once read, so a file changed since then would be judged by old
    // values.
    m_fileInfo.refresh();
    return load(ETProjectReading::read(m_fileInfo));
}

// Returns false with a reason in m_loadFailure. The bundles are rebuilt even after a failed read,
// so pages that did arrive are grouped too.
bool ETPhotoFunModel::load(const ETProjectReading &reading)
{
    m_loadFailure = NoLoadFailure;
    if (!reading.exists) {
        m_loadFailure = FileUnreadable;
        return false;
    }
    // The pages of a project come one by one: their spreads keep the stacking the file
    // gives until all is read, and are renumbered once then. The older photo-book imports
    // stack each area on top as they place it, which the renumbering keeps.
    m_loading = true;
    const bool loaded = ETProjectFile::instance()->load(reading, this);
    // The flag must fall before updatePageBundles() runs, as rebuildPageBundles() skips the
    // renumbering while it is set.
    m_loading = false;
    updatePageBundles();
    if (!loaded) {
        // A more exact reason noted during reading is kept; this one only fills the gap.
        if (m_loadFailure == NoLoadFailure)
            m_loadFailure = FileUnreadable;
        return false;
    }
    // The pictures this project keeps in its side folder are its own from earlier saves.
    m_sideFolderFiles = pictureFilesIn(QDir(ETProjectFile::sideFolderPath(m_fileInfo)));
    // The state just read counts as the saved one. The call also clears m_needsFileName, so
    // loadFrom() can set that flag only after loading.
    pushSavePoint();
    return true;
}

// Empties the pages but keeps them in the list, so the page count stays. Forgetting the side
// folder files means a later save no longer treats them as this project's own to delete.
void ETPhotoFunModel::reset()
{
    m_fileInfo = QFileInfo();
    m_needsFileName = false;
    m_sideFolderFiles.clear();
    for (ETPhotoFunPage *page : pages())
        page->clear();
}

bool ETPhotoFunModel::save()
{
    return save(m_fileInfo);
}

// Ends with false only when the user cancels the save or gives up on retrying. It calls saveTo()
// rather than save(), so the failure text appears in the retry question and not in a message box
// before it.
bool ETPhotoFunModel::saveOfferingRetry()
{
    for (;;) {
        if (saveTo(m_fileInfo))
            return true;
        if (m_saveCancelled || retryDeclined())
            return false;
    }
}

QString ETPhotoFunModel::sideFolderName(const QFileInfo &file)
{
    // Only the last dot separates the suffix: "Urlaub.Meer.qpb" gives "Urlaub.Meer_qpb-Dateien".
    // Keeping the suffix in the name separates the folders of files that differ only in it.
    return file.completeBaseName() + QLatin1Char('_') + file.suffix() + QStringLiteral("-Dateien");
}

// Returns an empty string when the name fits, otherwise the text to show. It is used both while
// the user picks a name and again in saveTo(), which also covers names that came another way.
QString ETPhotoFunModel::saveNameRefusal(const QFileInfo &file)
{
    // The backup ("~") and the spares and temporary names of the save (cut to fit) are
    // shorter than the side folder's name, which is the file's name and 8 bytes more.
    const QString folderName = sideFolderName(file);
    // File systems limit the encoded name in bytes, so the characters cannot simply be counted.
    // With a limit of 255, a file name of 250 bytes gives a folder name of 258, and the message
    // asks for 3 fewer.
    const qsizetype length = QFile::encodeName(folderName).size();
    const qsizetype limit = ETSafeFile::nameLimit(file.absolutePath());
    if (length <= limit)
        return QString();
    return tr("Der Name „%1“ ist zu lang. Zum Projekt gehört der Ordner „%2“ für seine Bilder, dessen Name %3 Byte "
              "hätte; dieser Datenträger erlaubt für einen Namen höchstens %4 Byte.\nBitte kürzen Sie den Namen um "
              "mindestens %5 Zeichen (ein Umlaut zählt als zwei).")
        .arg(file.fileName(), folderName)
        .arg(length)
        .arg(limit)
        .arg(length - limit);
}

// Saves once and shows the reason for a failure. Callers that want to ask about another try use
// saveTo(), which only records the reason.
bool ETPhotoFunModel::save(const QFileInfo &file)
{
    if (saveTo(file))
        return true;
    reportSaveFailure();
    return false;
}

// Does the whole save without showing a failure itself; the reason is left in m_saveFailure, and
// m_saveFailureExplained tells whether it already names the cause. A cancelled save and an empty
// file name leave the text empty, which reportSaveFailure() takes as nothing to say.
bool ETPhotoFunModel::saveTo(const QFileInfo &file)
{
    // The three results of an earlier try are cleared first, or a cancel then would end the retry
    // loop now.
    m_saveFailure.clear();
    m_saveFailureExplained = false;
    m_saveCancelled = false;
    if (file.fileName().isEmpty())
        return false;
    const QFileInfo target(file.absoluteFilePath());
    // A name that cannot take everything that goes with it is refused before anything is
    // written: its side folder could never be made.
    m_saveFailure = saveNameRefusal(target);
    if (!m_saveFailure.isEmpty()) {
        m_saveFailureExplained = true;
        return false;
    }
    const QString folderName = sideFolderName(target);
    const QDir sideFolder(target.absoluteDir().filePath(folderName));
    const QString folderPath = sideFolder.absolutePath();
    // What lay in the side folder before: a failed save takes away only what it copied.
    const bool folderExisted = QFileInfo(folderPath).isDir();
    // Hidden and system files are listed as well, so that taking back copies cannot mistake one of
    // them for a new file.
    QSet<QString> existing;
    if (folderExisted) {
        for (const QString &name : sideFolder.entryList(QDir::Files | QDir::Hidden | QDir::System))
            existing.insert(sideFolder.absoluteFilePath(name));
    }
    // A project saved over leaves the pictures it named; read before it is replaced.
    const QSet<QString> replaced = ETProjectFile::sideFolderPictures(target);

    // prepareImages() makes the areas show their copies in the side folder and notes each exchange
    // in swaps. From here on, every way out with a failure has to go through takeBackCopies().
    m_missingPictures.clear();
    QList<ETPreparedSwap> swaps;
    ETWriteFailure copyFailure;
    if (!m_pageListModel->prepareImages(sideFolder, &m_missingPictures, &swaps, &copyFailure, &m_saveCancelled)) {
        takeBackCopies(swaps, existing, folderPath, folderExisted);
        // The project file stays as it was, and the customer knows why.
        if (m_saveCancelled)
            return false;
        // A cancelled save has already returned, with the text still empty, so no error follows
        // the user's own decision.
        m_saveFailure = tr("Die Bilder konnten nicht in den Ordner %1 kopiert werden.").arg(folderPath);
        // A full disk or the system's own error is told as for the project file.
        if (copyFailure.diskFull || copyFailure.error != 0) {
            m_saveFailure += QLatin1Char('\n') + ETUserQuestions::instance()->writeFailureText(copyFailure);
            m_saveFailureExplained = true;
        }
        return false;
    }

    // The document takes the new name before it is written, and the old one is remembered for the
    // way back.
    const QFileInfo previous = m_fileInfo;
    setFileInfo(target);
    ETWriteFailure failure;
    if (!ETProjectFile::instance()->save(target, this, nullptr, folderName, nullptr, &failure)) {
        // The old file stays, and so does the document's name for it.
        setFileInfo(previous);
        takeBackCopies(swaps, existing, folderPath, folderExisted);
        if (failure.failed()) {
            // Says itself whether the disk is full.
            m_saveFailure = ETUserQuestions::instance()->writeFailureText(failure);
            m_saveFailureExplained = true;
        } else {
            m_saveFailure = tr("Die Datei %1 konnte nicht geschrieben werden.").arg(target.absoluteFilePath());
        }
        return false;
    }

    // Only now may pictures go: those this project wrote into this side folder before, or
    // the project saved over named, and that it no longer shows, unless undo or redo can
    // bring them back. Files of others in the folder stay, and so do pictures another
    // document still shows.
    const QSet<QString> inUse = pictureFilesIn(sideFolder);
    const QSet<QString> undoable = undoPictureFilesIn(sideFolder);
    QSet<QString> kept;
    for (const QString &path : m_sideFolderFiles | replaced) {
        // m_sideFolderFiles may still name files of an earlier folder after the project was saved
        // under another name. Those belong to the old project file, which still needs them.
        if (inUse.contains(path) || QFileInfo(path).absolutePath() != folderPath)
            continue;
        if (undoable.contains(path)) {
            // A picture that undo could bring back stays on disk for now and is remembered, so
            // that removeFilesKeptForUndo() can delete it later.
            kept.insert(path);
            continue;
        }
        // A picture known only from the replaced file may be open in another document. The
        // registry's use count tells, because this project's own uses were already ruled out by
        // inUse.
        if (!m_sideFolderFiles.contains(path)) {
            const ETImage *shown = ETItemRegistry::instance()->imageAt(QFileInfo(path));
            if (shown && shown->usageCount() > 0)
                continue;
        }
        removeSideFolderFile(path);
    }
    // Files kept for undo remain the project's own, so the next save looks at them again and
    // removes them once the history has let go.
    m_sideFolderFiles = inUse | kept;
    QSet<QString> keptElsewhere;
    // Files waiting in other folders keep waiting: this save has decided only about its own
    // folder, and replacing the whole set would leave them on disk for good.
    for (const QString &path : std::as_const(m_keptForUndo)) {
        if (QFileInfo(path).absolutePath() != folderPath)
            keptElsewhere.insert(path);
    }
    m_keptForUndo = keptElsewhere | kept;
    pushSavePoint();
    // The cached size and time are those from before the write.
    m_fileInfo.refresh();
    reportMissingPictures();
    return true;
}

// Undoes what prepareImages() did: first all areas get their former pictures back, then the copied
// files go. Files listed in existing were there before the save and stay.
void ETPhotoFunModel::takeBackCopies(const QList<ETPreparedSwap> &swaps, const QSet<QString> &existing,
                                     const QString &folderPath, bool folderExisted)
{
    QSet<ETImage *> copies;
    // Backwards, so that an area exchanged twice ends at its first picture: with A to B and then B
    // to C recorded, it goes back to B and then to A.
    for (auto it = swaps.crbegin(); it != swaps.crend(); ++it) {
        if (!it->area)
            continue;
        // The copy must be read before the area changes back, since the swap does not name it. The
        // set keeps a copy shown by several areas from being removed more than once.
        if (ETImage *copy = it->area->image())
            copies.insert(copy);
        it->area->showSamePicture(it->previous);
    }
    for (ETImage *copy : std::as_const(copies)) {
        const QString path = copy->pictureFile();
        // The folder check keeps a picture that never was a copy in this side folder from being
        // deleted.
        if (existing.contains(path) || QFileInfo(path).absolutePath() != folderPath)
            continue;
        removeSideFolderFile(path);
        // The next save names its copies as if this one had never been tried.
        copy->withdrawCopy();
    }
    // A side folder this save made goes again when nothing else came into it.
    if (!folderExisted)
        QDir().rmdir(folderPath);
}

// Writes a second project without moving the document to it. The areas keep their pictures and the
// writer gets the copies through a separate table, so a failure has no swaps to take back. Name,
// save point and side folder sets stay as they are.
bool ETPhotoFunModel::saveCopy(const QFileInfo &file, ETWriteFailure *failure)
{
    m_saveCancelled = false;
    if (file.fileName().isEmpty())
        return false;
    const QFileInfo target(file.absoluteFilePath());
    const QString folderName = sideFolderName(target);
    const QString folderPath = target.absoluteDir().filePath(folderName);
    const bool folderExisted = QFileInfo(folderPath).isDir();
    m_missingPictures.clear();
    ETPictureFiles copies;
    const bool copied =
        m_pageListModel->copyImages(QDir(folderPath), &copies, &m_missingPictures, failure, &m_saveCancelled);
    // When copying failed the project file is not attempted at all, so an existing one is
    // untouched.
    if (!copied || !ETProjectFile::instance()->save(target, this, nullptr, folderName, &copies, failure)) {
        // The copies this save made go with it.
        for (const QString &path : std::as_const(copies))
            removeSideFolderFile(path);
        if (!folderExisted)
            QDir().rmdir(folderPath);
        return false;
    }
    reportMissingPictures();
    return true;
}

void ETPhotoFunModel::reportSaveFailure()
{
    if (m_saveFailure.isEmpty())
        return;
    ETUserQuestions *requester = ETUserQuestions::instance();
    requester->showMessageBox(requester->titleWriteError(), saveFailureText(), ETUserQuestions::Warning,
                              ETUserQuestions::Ok);
}

// The general advice about a full disk or missing rights is added only when the text does not
// explain the cause already.
QString ETPhotoFunModel::saveFailureText() const
{
    if (m_saveFailureExplained)
        return m_saveFailure;
    return m_saveFailure + QLatin1Char('\n')
        + tr("Bitte prüfen Sie, ob der Datenträger voll ist und ob Sie dort schreiben dürfen.");
}

void ETPhotoFunModel::reportMissingPictures()
{
    // Pictures whose files were gone are not in the project; the user hears of them now.
    if (m_missingPictures.isEmpty())
        return;
    ETUserQuestions *requester = ETUserQuestions::instance();
    requester->showMessageBox(requester->titleAttention(),
                              tr("Das Produkt wurde gespeichert, aber diese Bilder wurden nicht gefunden und "
                                 "fehlen im gespeicherten Produkt:\n%1")
                                  .arg(m_missingPictures.join(QLatin1Char('\n'))),
                              ETUserQuestions::Warning, ETUserQuestions::Ok);
}

// Lists the files directly in the folder that undo or redo could show again. The paths are
// compared as absolute strings, so files in subfolders do not count.
QSet<QString> ETPhotoFunModel::undoPictureFilesIn(const QDir &folder)
{
    QSet<QString> files;
    const QString folderPath = folder.absolutePath();
    for (const ETImage *picture : ETUndoManager::instance()->reachablePictures()) {
        // A picture from before a save comes back as the copy that save made of it.
        const ETImage *copy = picture->copyIn(folder);
        // Both are looked at because either may lie in this folder: the picture itself, or the
        // copy that an earlier save made of it.
        for (const ETImage *shown : {picture, copy}) {
            if (!shown)
                continue;
            const QFileInfo file(shown->pictureFile());
            if (file.absolutePath() == folderPath)
                files.insert(file.absoluteFilePath());
        }
    }
    return files;
}

void ETPhotoFunModel::removeSideFolderFile(const QString &path)
{
    const QFileInfo old(path);
    // Folders, links and files already gone are passed over without a warning; only a failed
    // removal of a real file is logged.
    if (!old.isFile() || old.isSymLink())
        return;
    // Removing takes write permission on the folder only: the write-protected copy keeps its
    // mode, and so does any other name of the same file.
    if (!QFile::remove(path))
        qWarning().noquote() << QStringLiteral("ETPhotoFunModel::save: %1 could not be removed").arg(path);
}

// Sorts each waiting file into one of three cases: shown again, so it is dropped from the list but
// stays on disk; still reachable by undo, so it goes on waiting; or neither, so it is deleted.
void ETPhotoFunModel::removeFilesKeptForUndo()
{
    // What the document shows and what the history reaches, walked once per folder.
    struct FolderUse
    {
        QSet<QString> shown;
        QSet<QString> undoable;
    };
    QHash<QString, FolderUse> folders;
    QSet<QString> still;
    for (const QString &path : std::as_const(m_keptForUndo)) {
        const QString folderPath = QFileInfo(path).absolutePath();
        auto use = folders.find(folderPath);
        if (use == folders.end()) {
            const QDir folder(folderPath);
            use = folders.insert(folderPath, FolderUse{pictureFilesIn(folder), undoPictureFilesIn(folder)});
        }
        // Shown again since, it is the document's own once more.
        if (use->shown.contains(path))
            continue;
        if (use->undoable.contains(path)) {
            still.insert(path);
            continue;
        }
        removeSideFolderFile(path);
        // A deleted file must leave the project's own set too, or a later save would still treat
        // its name as this project's.
        m_sideFolderFiles.remove(path);
    }
    m_keptForUndo = still;
}

bool ETPhotoFunModel::saveAs()
{
    return false;
}

// Each picture appears once, in the order of its first use, however many areas show it. Empty
// areas add nothing.
QList<ETImage *> ETPhotoFunModel::pictures() const
{
    QList<ETImage *> result;
    for (const ETPhotoFunArea *area : m_pageListModel->areas(ETPhotoFunArea::AllTypes)) {
        ETImage *picture = area->image();
        if (picture && !result.contains(picture))
            result.append(picture);
    }
    return result;
}

QSet<QString> ETPhotoFunModel::pictureFilesIn(const QDir &folder) const
{
    QSet<QString> files;
    const QString folderPath = folder.absolutePath();
    for (const ETImage *picture : pictures()) {
        const QFileInfo file(picture->pictureFile());
        if (file.absolutePath() == folderPath)
            files.insert(file.absoluteFilePath());
    }
    return files;
}

// Renumbers the pages before counting, so unlike numberOfPages() it changes state and cannot be
// const.
int ETPhotoFunModel::pageCount()
{
    m_pageListModel->renumberPages();
    return numberOfPages();
}

int ETPhotoFunModel::numberOfUsedPages() const
{
    return m_pageListModel->numberOfUsedPages();
}

int ETPhotoFunModel::gridSpacing() const
{
    // The setting is scaled by ten for the page: a value of 5 gives a spacing of 50.
    return ETConfigEditor::instance()->gridSpacing * 10;
}

void ETPhotoFunModel::countImageUses()
{
    m_pageListModel->countImageUses();
}

void ETPhotoFunModel::pushSavePoint()
{
    // The name is settled once a save point exists, so the request for one is withdrawn.
    m_needsFileName = false;
    ETUndoManager::instance()->push(new ETCommandSave(m_fileInfo.absolutePath()));
}

ETPhotoFunTemplate *ETPhotoFunModel::templateByName(const QString &name)
{
    return ETPhotoFunTemplateRegistry::instance()->findTemplate(name);
}

void ETPhotoFunModel::setProductType(const ETProductType &type)
{
    m_productType = type;
    emit productTypeChanged(type);
}

ETTheme ETPhotoFunModel::theme() const
{
    return ETThemeList::instance()->theme(m_themeId);
}

// Only the id is kept; theme() looks the theme up in the list each time. Derived kinds extend this
// and call it first.
void ETPhotoFunModel::initTheme(const ETTheme &theme)
{
    m_themeId = theme.id();
    emit themeChanged(m_themeId);
}

// Turns the model into a new product made from the template. A null template or one of the wrong
// kind changes nothing, and a kind of 0 accepts any template.
void ETPhotoFunModel::setTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return;
    const int kind = acceptedTemplateKind();
    if (kind != 0 && !(photoFunTemplate->type() & kind)) {
        qWarning().noquote() << QStringLiteral("Fehler bei ETPhotoFunPageListModel::setTemplate: mytemplate ist kein %1.")
                                    .arg(acceptedTemplateName());
        return;
    }
    // The type has to be set before the pages are made, since setupPages() takes their number and
    // page types from it.
    setProductType(templateProductType(photoFunTemplate));
    setupPages(photoFunTemplate);
    updatePageBundles();
    initTheme(ETThemeList::instance()->theme(QStringLiteral("normal")));
}

void ETPhotoFunModel::setupPages(ETPhotoFunTemplate *)
{
    // The count comes from a virtual method: the plain model starts with the fewest pages, a book
    // with its usual selling size.
    replacePages(m_productType.pageTypes(newProductPageCount(m_productType)));
}

ETProductType ETPhotoFunModel::templateProductType(const ETPhotoFunTemplate *photoFunTemplate) const
{
    // A gift's template names the gift, which is a type by its name.
    const QString name = photoFunTemplate->productTypeName();
    return (photoFunTemplate->type() & ETPhotoFunTemplate::GiftKind) ? ETProductType(name, ETProductType::GiftCode)
                                                                      : ETProductType(name);
}

// The file constructors of the derived kinds see to this before they read, so a type set during
// loading already reaches the page list.
void ETPhotoFunModel::connectProductTypeToPageList()
{
    connect(this, &ETPhotoFunModel::productTypeChanged, m_pageListModel.get(),
            &ETPhotoFunPageListModel::everythingChanged);
}

// Asks for a name and saves, again and again until it works or the user stops. False means that no
// file was written under a chosen name.
bool ETPhotoFunModel::saveAsWithDialog(const QString &defaultName, const QString &title, const QString &filter)
{
    ETUserQuestions *requester = ETUserQuestions::instance();
    QString suggestion = m_fileInfo.fileName().isEmpty() ? defaultName : m_fileInfo.fileName();
    for (;;) {
        // The check runs on the chosen name inside the dialog, so a name that is too long can be
        // turned down before a save is tried.
        const QString answer = requester->getSaveFileName(filter, title, suggestion, false, [](const QString &chosen) {
            return saveNameRefusal(QFileInfo(chosen));
        });
        if (answer.isEmpty())
            return false;
        if (saveTo(QFileInfo(answer)))
            return true;
        // The user giving up after a failed save has no file: that is no success.
        if (m_saveCancelled || retryDeclined())
            return false;
        // Another try starts from the name the customer chose, in its folder.
        suggestion = answer;
    }
}

bool ETPhotoFunModel::retryDeclined() const
{
    return ETUserQuestions::instance()->askRetrySave(m_saveFailure.isEmpty() ? QString() : saveFailureText());
}

bool ETPhotoFunModel::convert(const ETPhotoFunTemplate *)
{
    return false;
}

ETProductAbstract *ETPhotoFunModel::product() const
{
    return nullptr;
}

QList<ETPhotoFunPage *> ETPhotoFunModel::pages() const
{
    return m_pageListModel->pages();
}

int ETPhotoFunModel::numberOfPages() const
{
    return m_pageListModel->rowCount();
}

int ETPhotoFunModel::numberOfNormalPages() const
{
    return m_pageListModel->pageCount(false, false);
}

bool ETPhotoFunModel::isHorizontal() const
{
    return true;
}

ETPhotoFunPageGeometry ETPhotoFunModel::pageGeometry(int pageType, int pagePosition) const
{
    return m_productType.pageGeometry(pageType, pagePosition, numberOfNormalPages());
}

ETPhotoFunPage *ETPhotoFunModel::createPage(int index, int pageType, const ETTheme &theme)
{
    int position = m_pageListModel->positionForIndex(index);
    // A spine's place cannot be derived from its index; it follows from whether the product's
    // pages lie side by side or one above the other.
    if (pageType == ETPhotoFunPageProperties::Spine)
        position = isHorizontal() ? ETPhotoFunPageListModel::SpinePage : ETPhotoFunPageListModel::StackedSpinePage;
    return ETPhotoFunPageFactory(this).createPhotoFunPage(index, pageType, theme, position);
}

ETPhotoFunPage *ETPhotoFunModel::insertPage(int afterIndex, int pageType, const ETTheme &theme)
{
    // An index past the end appends, and -1 puts the page first: with 4 pages, 10 gives row
    // min(10, 3) + 1 = 4, and -1 gives row 0.
    const int row = std::min(afterIndex, numberOfPages() - 1) + 1;
    ETPhotoFunPage *page = createPage(row, pageType, theme);
    m_pageListModel->insertPage(row, page);
    return page;
}

ETPhotoFunPage *ETPhotoFunModel::insertPageAfter(const ETPhotoFunPage *page, int pageType, const ETTheme &theme)
{
    return insertPage(m_pageListModel->indexOf(page), pageType, theme);
}

bool ETPhotoFunModel::pageNumbersVisible() const
{
    return false;
}

void ETPhotoFunModel::setPageNumbersVisible(bool)
{
}

QDate ETPhotoFunModel::startDate() const
{
    return QDate();
}

void ETPhotoFunModel::setStartDate(const QDate &)
{
}

QDate ETPhotoFunModel::secondDate() const
{
    return QDate();
}

void ETPhotoFunModel::setSecondDate(const QDate &)
{
}

bool ETPhotoFunModel::canDrop(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data) const
{
    return m_pageListModel->canDrop(geometry, data);
}

bool ETPhotoFunModel::dropOnPage(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data,
                                 ETPageEditor *requester)
{
    return m_pageListModel->dropOnPage(geometry, data, requester);
}

void ETPhotoFunModel::addPageBundle(const ETPhotoFunPageBundle &bundle)
{
    m_pageBundles.registerBundle(bundle);
}

ETPhotoFunPageBundle ETPhotoFunModel::pageBundleFor(const ETPhotoFunPage *page) const
{
    return m_pageBundles.bundleOf(page);
}

QList<ETPhotoFunPageBundle> ETPhotoFunModel::pageBundles() const
{
    return m_pageBundles.bundles();
}

// Restores only the type and the theme; the pages are not touched here.
void ETPhotoFunModel::applyMemento(const ETMemento *memento)
{
    const auto *model = dynamic_cast<const ETMementoModel *>(memento);
    if (!model)
        return;
    // The type goes first. The book's initTheme() compares the theme's bindings with the current
    // type and could start a conversion if it still saw the old one.
    setProductType(model->productType());
    initTheme(model->theme());
}

// The plain model only forgets its bundles; the kinds with spreads override this and rebuild them.
void ETPhotoFunModel::updatePageBundles()
{
    m_pageBundles.clear();
}

void ETPhotoFunModel::loadFromFile(const QFileInfo &file)
{
    loadFrom(ETProjectReading::read(file));
}

void ETPhotoFunModel::loadFrom(const ETProjectReading &reading)
{
    const QFileInfo &file = reading.file;
    // Set before loading, because load() finds the side folder through m_fileInfo.
    setFileInfo(file);
    // Has to come before the flag at the end, since a successful load clears it again through
    // pushSavePoint().
    load(reading);
    if (file.suffix().toLower() == fileSuffix())
        return;
    const QString path = file.absoluteFilePath();
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot counts only behind the last slash: "/a.b/buch" has none and becomes "/a.b/buch.qpb",
    // while "/a/buch.alt" becomes "/a/buch.qpb".
    const QString base = dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) : path;
    setFileInfo(QFileInfo(base + QLatin1Char('.') + fileSuffix()));
    // A file of that name, if there is one, is some other project: the customer chooses the
    // name before anything is written.
    m_needsFileName = true;
}

int ETPhotoFunModel::newProductPageCount(const ETProductType &type) const
{
    return type.minPages();
}

// Groups the pages in list order: the leading covers form the first bundle and the rest go in
// twos, so 5 remaining pages give bundles of 2, 2 and 1. The first bundle is registered even when
// there are no covers and it is empty. The direction decides whether the two pages lie side by
// side or one above the other.
void ETPhotoFunModel::rebuildPageBundles(bool horizontal)
{
    // Pages that meet in a new bundle bring their own z numbering. Renumbered at once, a
    // later change of one area never renumbers others behind the undo history's back.
    m_pageBundles.clear();
    const QList<ETPhotoFunPage *> all = pages();
    qsizetype index = 0;
    ETPhotoFunPageBundle covers(horizontal);
    while (index < all.size() && all.at(index)->isCover())
        covers.append(all.at(index++));
    // A spread starts at a left (upper) page: a page behind the covers that stands right
    // (below) completes the cover spread, like the back of a calendar's title sheet.
    const int secondPlace = horizontal ? ETPhotoFunPageListModel::RightPage : ETPhotoFunPageListModel::BottomPage;
    // Only a page directly behind at least one cover can join them. Without this step all later
    // pairs would be shifted by one page and start on the wrong side.
    if (index > 0 && index < all.size() && m_pageListModel->positionForIndex(int(index)) == secondPlace)
        covers.append(all.at(index++));
    addPageBundle(covers);
    // While a file is read the stacking it gives stays as it is: renumbered with half-read
    // pages it would mix the file's order. Renumbered once when all is read.
    if (!m_loading)
        covers.areasOfType(ETPhotoFunArea::AllTypes).normalizeZPositions();
    while (index < all.size()) {
        ETPhotoFunPageBundle pair(horizontal);
        pair.append(all.at(index++));
        if (index < all.size())
            pair.append(all.at(index++));
        addPageBundle(pair);
        if (!m_loading)
            pair.areasOfType(ETPhotoFunArea::AllTypes).normalizeZPositions();
    }
}

ETTheme ETPhotoFunModel::themeForMemento() const
{
    // An id missing from the theme list is wrapped in a bare theme, so that undo brings back the
    // same id and not whatever the lookup gives for an unknown one.
    return ETThemeList::instance()->contains(m_themeId) ? theme() : ETTheme(m_themeId);
}

void ETPhotoFunModel::replacePages(const QList<int> &pageTypes)
{
    // A new product starts in the plain design; its theme comes afterwards.
    const ETTheme plain = ETThemeList::instance()->theme(QStringLiteral("normal"));
    m_pageListModel->removeAllPages();
    // Each page goes behind the last one; in the emptied list numberOfPages() - 1 is -1, which
    // makes the first page row 0.
    for (int pageType : pageTypes)
        insertPage(numberOfPages() - 1, pageType, plain);
}

ETPhotoFunModelFotoBook::ETPhotoFunModelFotoBook(QObject *parent)
    : ETPhotoFunModel(parent)
{
    connectProductTypeToPageList();
}

// Reading starts here and not in the base's constructor, where virtual calls would not yet reach
// the book's overrides.
ETPhotoFunModelFotoBook::ETPhotoFunModelFotoBook(const QFileInfo &file)
{
    connectProductTypeToPageList();
    loadFromFile(file);
}

bool ETPhotoFunModelFotoBook::saveAs()
{
    const QString brand = ETKeyAccountTexts::instance()->text(3);
    return saveAsWithDialog(brand + QStringLiteral(".qpb"), tr("Bitte wählen Sie einen Dateinamen für Ihr Fotobuch"),
                            brand + QStringLiteral(" (*.qpb)"));
}

bool ETPhotoFunModelFotoBook::pageNumbersVisible() const
{
    return m_pageNumberFlag != 0;
}

void ETPhotoFunModelFotoBook::setPageNumbersVisible(bool visible)
{
    // Kept as a number, 3 for on and 0 for off. Any other value that is not 0 also reads as
    // visible and passes through the mementos unchanged.
    m_pageNumberFlag = visible ? 3 : 0;
}

ETMementoPtr ETPhotoFunModelFotoBook::createMemento()
{
    // The static cast relies on the page list creating mementos of exactly this type; nothing
    // checks it at run time.
    return std::make_shared<ETMementoFotoBookModel>(
        this, std::static_pointer_cast<ETMementoPageListModel>(pageListModel()->createMemento()), productType(),
        themeForMemento(), m_pageNumberFlag);
}

void ETPhotoFunModelFotoBook::applyMemento(const ETMemento *memento)
{
    const auto *book = dynamic_cast<const ETMementoFotoBookModel *>(memento);
    if (!book)
        return;
    ETPhotoFunModel::applyMemento(memento);
    m_pageNumberFlag = book->bookFlag();
}

void ETPhotoFunModelFotoBook::setProductType(const ETProductType &type)
{
    ETPhotoFunModel::setProductType(type);
    // Comes after the base has stored the type, because width and font size of the spine text are
    // read from it.
    updateSpineText();
}

// Sets the theme, moves the book to a binding the theme allows, then lays the theme's cover and
// page layouts on. Choosing the present theme again does nothing, so the layouts the user picked
// stay.
void ETPhotoFunModelFotoBook::initTheme(const ETTheme &theme)
{
    if (isCurrentTheme(theme))
        return;
    ETPhotoFunModel::initTheme(theme);
    // A theme made for other bindings takes the book to one it allows.
    if (theme.bindings() != 0 && !(theme.bindings() & productType().binding())) {
        int binding = ETFotoBookConverter::Clamp;
        if (theme.bindings() & ETFotoBookConverter::Hardcover)
            binding = ETFotoBookConverter::Hardcover;
        else if (theme.bindings() & ETFotoBookConverter::Softcover)
            binding = ETFotoBookConverter::Softcover;
        convertToProductType(productType().withBinding(binding), false);
    }
    // Looked up only after a possible conversion, so the layouts are searched for the book's final
    // type and orientation.
    ETPhotoFunPageListModel *pages = pageListModel();
    const ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    if (!theme.noCoverAtStartup()) {
        if (ETPhotoFunTemplate *cover = registry->findByPriceClass(ETPriceClass(QStringLiteral("11")), theme,
                                                                   productType()))
            pages->setPageTemplate(cover, pages->pageAt(0), TemplateOwnStrategy, 0);
    }
    if (ETPhotoFunTemplate *layout = registry->defaultTemplate(ETPhotoFunTemplate::FotoBookKind, true, false,
                                                               orientation(), theme)) {
        for (ETPhotoFunPage *page : pages->normalPages())
            pages->setPageTemplate(layout, page, OnlyThisPage, 0);
    }
}

void ETPhotoFunModelFotoBook::setupPages(ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunModel::setupPages(photoFunTemplate);
    // The layouts depend on which page is front, back or spine, so all pages have to exist first.
    dressNewCovers(pages());
}

// An empty name means the page keeps what it has. That goes for null, inner pages and covers other
// than full ones. The spine is asked about first because its page type is not FullCover and would
// fail the next test.
QString ETPhotoFunModelFotoBook::newCoverLayout(const ETPhotoFunPage *page) const
{
    const ETPhotoFunPageListModel *pages = pageListModel();
    if (!page)
        return QString();
    if (page == pages->spine())
        return QStringLiteral("emptypage");
    if (page->pageType() != ETPhotoFunPageProperties::FullCover)
        return QString();
    if (page == pages->frontCover())
        return orientation() == 1 ? QStringLiteral("3.1 + Text") : QStringLiteral("quadcover");
    if (page == pages->backCover())
        return QStringLiteral("cLeeres Cover");
    return QString();
}

void ETPhotoFunModelFotoBook::dressNewCovers(const QList<ETPhotoFunPage *> &pages)
{
    for (ETPhotoFunPage *page : pages) {
        const QString name = newCoverLayout(page);
        // A layout missing from the registry is skipped, and the cover stays without one.
        if (ETPhotoFunTemplate *found = name.isEmpty() ? nullptr : templateByName(name))
            page->setTemplate(found, 0);
    }
}

ETProductAbstract *ETPhotoFunModelFotoBook::product() const
{
    // Price and product depend on the number of normal pages too, so the answer can change when
    // pages are added or removed.
    return ETProductRegistry::instance()->fotoBookProduct(productType(), numberOfNormalPages());
}

QStringList ETPhotoFunModelFotoBook::relatedBindingNames(int bindingMask) const
{
    return productType().relatedBindingNames(bindingMask);
}

bool ETPhotoFunModelFotoBook::convertToBinding(const QString &bindingName)
{
    return convertToProductType(productType().withBinding(bindingName), true);
}

// Takes the book to the type that the template's cover page needs. It returns false when the book
// already has that type, as convertToProductType() has nothing to do then.
bool ETPhotoFunModelFotoBook::convert(const ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return false;
    return convertToProductType(
        bookTypeForCover(photoFunTemplate->pageType(), orientation(), productType()), true);
}

bool ETPhotoFunModelFotoBook::convertToProductType(const ETProductType &target, bool interactive)
{
    // Refuses the unknown type that bookTypeForCover() gives for an unsuitable page type, and a
    // target equal to the present one.
    if (target.code() == ETProductType::UnknownCode || target == productType())
        return false;
    ETFotoBookConverter converter(this, target);
    converter.setInteractive(interactive);
    return converter.convert();
}

// Returns by how much the count really changed, 0 when it stayed. The page list takes the opposite
// of ask as its last argument.
int ETPhotoFunModelFotoBook::setNormalPageCount(int count, bool ask)
{
    const int change = pageListModel()->setNormalPageCount(count, !ask);
    // The spine's text width and font size depend on the number of pages, so the text is renewed
    // before listeners hear of the change.
    updateSpineText();
    if (change != 0)
        emit normalPageCountChanged();
    return change;
}

// The page type is compared as one whole value: a combination of several types matches no case and
// gives the unknown type. Orientation 1 is treated as portrait and picks between two types where
// both exist.
ETProductType ETPhotoFunModelFotoBook::bookTypeForCover(int coverPageTypes, int orientation,
                                                       const ETProductType &current)
{
    const bool portrait = orientation == 1;
    switch (coverPageTypes) {
    case ETPhotoFunPageProperties::Spine:
    case ETPhotoFunPageProperties::FullCover: {
        // A book that already takes full covers keeps its binding.
        if (current.code() != ETProductType::UnknownCode
            && current.pageTypes(current.minPages()).contains(ETPhotoFunPageProperties::FullCover))
            return current;
        qCDebug(lumoDocument) << "ETPhotoFunControllerFotoBook::currentBookTypeFor gibt immer softcover zurück. todo fix";
        return ETProductType(portrait ? 14 : 16);
    }
    case ETPhotoFunPageProperties::FrontCover:
    case ETPhotoFunPageProperties::BackCover:
        return ETProductType(portrait ? 6 : 8);
    case ETPhotoFunPageProperties::FoilCover:
        return ETProductType(9);
    default:
        return ETProductType();
    }
}

// Page counts go in steps of 8 from the smallest: with a minimum of 24, index 2 means 40 pages.
int ETPhotoFunModelFotoBook::pageCountForIndex(int index) const
{
    return minPages() + 8 * index;
}

int ETPhotoFunModelFotoBook::pageCountIndex(int count) const
{
    // The reverse of pageCountForIndex(), rounded down: with a minimum of 24, both 40 and 45 give
    // index 2.
    return (count - minPages()) / 8;
}

QStringList ETPhotoFunModelFotoBook::pageCountLabels() const
{
    QStringList labels;
    const int smallest = minPages();
    const int largest = maxPages();
    // The position of a label is the index that pageCountForIndex() takes. A smallest count of 0
    // gives an empty list, so a type without page limits offers no choice.
    for (int count = smallest; smallest > 0 && count <= largest; count += 8)
        labels << tr("%1 Seiten").arg(count);
    return labels;
}

// Brings the spine text in line with type, page count and theme: removed where it is not wanted,
// created where it is missing, otherwise resized. It can be called repeatedly, since an existing
// text is reused and keeps its words.
void ETPhotoFunModelFotoBook::updateSpineText()
{
    const int normalPages = numberOfNormalPages();
    const int width = productType().spineTextWidth(normalPages);
    // Both must agree: the theme has to use a spine text, and the type has to report a width other
    // than 0 for this number of pages.
    const bool wanted = theme().usesSpineText() && width != 0;
    ETPhotoFunText *spineText = nullptr;
    // All pages are searched and not just the spine, so a spine text standing elsewhere is found
    // or removed as well.
    for (ETPhotoFunPage *page : pages()) {
        for (ETPhotoFunArea *area : page->areasOfType(ETPhotoFunArea::TextType)) {
            auto *text = dynamic_cast<ETPhotoFunText *>(area);
            if (!text || !text->isSpineText())
                continue;
            if (wanted)
                spineText = text;
            else
                page->deleteArea(text, false);
        }
    }
    ETPhotoFunPage *spine = pageListModel()->spine();
    if (!wanted || !spine)
        return;
    const QSize size = spine->size();
    // A centred strip that leaves 50 units free at top and bottom: a spine of 200 × 3000 with a
    // text width of 100 gives x 50, y 50 and a size of 100 × 2900.
    const QRect upright(size.width() / 2 - width / 2, 50, width, size.height() - 100);
    // The rectangle is turned by 90 degrees and the area by -90, so together they cover the
    // upright strip while the text runs along the spine.
    const ETPhotoFunAreaGeometry geometry(spine, ETMath::rotateRect(upright, 90), -90);
    if (!spineText) {
        // A new text starts with a single blank, which the user can then replace.
        spineText = new ETPhotoFunText(geometry, false, QStringLiteral(" "), true);
        spineText->setAlignment(Qt::AlignHCenter);
        spine->addArea(spineText, true);
    }
    spineText->setGeometry(geometry);
    // Set for an existing text too, because the largest font height changes with the page count.
    spineText->setFontPointSize(productType().maxFontHeight(normalPages));
}

void ETPhotoFunModelFotoBook::updatePageBundles()
{
    rebuildPageBundles(true);
}

int ETPhotoFunModelFotoBook::newProductPageCount(const ETProductType &type) const
{
    // Pages are created for the size a book is usually sold in, which may be more than the type's
    // minimum.
    return type.defaultSellingPages();
}

int ETPhotoFunModelFotoBook::acceptedTemplateKind() const
{
    return ETPhotoFunTemplate::FotoBookPreviewKind;
}

ETPhotoFunModelCalendar::ETPhotoFunModelCalendar(QObject *parent)
    : ETPhotoFunModel(parent)
{
    initDates();
    connectProductTypeToPageList();
}

ETPhotoFunModelCalendar::ETPhotoFunModelCalendar(const QFileInfo &file)
{
    // The defaults come before the file is read, so dates found in it can replace them.
    initDates();
    connectProductTypeToPageList();
    loadFromFile(file);
}

void ETPhotoFunModelCalendar::initDates()
{
    // A new calendar covers the whole of the coming year, from its first day to its last.
    const int year = QDate::currentDate().year() + 1;
    m_startDate = QDate(year, 1, 1);
    m_secondDate = QDate(year, 12, 31);
}

bool ETPhotoFunModelCalendar::saveAs()
{
    return saveAsWithDialog(tr("Mein Kalender.qpb"), tr("Bitte wählen Sie einen Dateinamen für Ihren Kalender"),
                            tr("Kalender (*.qpb)"));
}

void ETPhotoFunModelCalendar::initTheme(const ETTheme &theme)
{
    // The theme is compared before it is stored, so choosing the present one again sends no
    // themeChanged.
    if (isCurrentTheme(theme))
        return;
    ETPhotoFunModel::initTheme(theme);
    qCDebug(lumoDocument) << "TODO ETPhotoFunModelCalendar::initTheme";
}

ETProductAbstract *ETPhotoFunModelCalendar::product() const
{
    return ETProductRegistry::instance()->calendarProduct(productType());
}

bool ETPhotoFunModelCalendar::convert(const ETPhotoFunTemplate *)
{
    qCDebug(lumoDocument) << "TODO: ETPhotoFunModelCalendar::convert";
    return false;
}

bool ETPhotoFunModelCalendar::convertToBinding(const QString &)
{
    qCDebug(lumoDocument) << "TODO: ETPhotoFunModelCalendar::convert";
    return false;
}

bool ETPhotoFunModelCalendar::isHorizontal() const
{
    // Calendar pages lie one above the other, which makes rebuildPageBundles() pair upper with
    // lower pages and createPage() use the stacked spine position.
    return false;
}

QDate ETPhotoFunModelCalendar::startDate() const
{
    return m_startDate;
}

void ETPhotoFunModelCalendar::setStartDate(const QDate &date)
{
    m_startDate = date;
}

QDate ETPhotoFunModelCalendar::secondDate() const
{
    return m_secondDate;
}

void ETPhotoFunModelCalendar::setSecondDate(const QDate &date)
{
    m_secondDate = date;
}

ETMementoPtr ETPhotoFunModelCalendar::createMemento()
{
    return std::make_shared<ETMementoCalendarModel>(
        this, std::static_pointer_cast<ETMementoPageListModel>(pageListModel()->createMemento()), productType(),
        themeForMemento(), m_startDate, m_secondDate);
}

// A memento of another kind is ignored as a whole, before the base has changed anything.
void ETPhotoFunModelCalendar::applyMemento(const ETMemento *memento)
{
    const auto *calendar = dynamic_cast<const ETMementoCalendarModel *>(memento);
    if (!calendar)
        return;
    ETPhotoFunModel::applyMemento(memento);
    setStartDate(calendar->startDate());
    setSecondDate(calendar->secondDate());
}

void ETPhotoFunModelCalendar::updatePageBundles()
{
    rebuildPageBundles(isHorizontal());
}

int ETPhotoFunModelCalendar::acceptedTemplateKind() const
{
    return ETPhotoFunTemplate::CalendarPreviewKind;
}

ETPhotoFunModelProductParameter::ETPhotoFunModelProductParameter(QObject *parent)
    : ETPhotoFunModel(parent)
{
    connectProductTypeToPageList();
}

bool ETPhotoFunModelProductParameter::saveAs()
{
    return saveAsWithDialog(tr("Mein Geschenk.qpb"), tr("Bitte wählen Sie einen Dateinamen für Ihre Geschenk"),
                            tr("Geschenk (*.qpb)"));
}

void ETPhotoFunModelProductParameter::initTheme(const ETTheme &theme)
{
    if (isCurrentTheme(theme))
        return;
    ETPhotoFunModel::initTheme(theme);
    qCDebug(lumoDocument).noquote() << QStringLiteral("TODO ETPhotoFunModel%1::initTheme").arg(QLatin1String(kindName()));
}

// Takes the new type and works out which of its offers is chosen. newProductSet goes out before
// the base stores the type, so a listener to it that asks productType() still gets the old one.
void ETPhotoFunModelProductParameter::setProductType(const ETProductType &type)
{
    // Types without a known code compare equal whatever their names, so the name decides too.
    if (type == productType() && type.name() == productType().name())
        return;
    const QList<ETProductAbstract *> products = ETProductRegistry::instance()->productsForType(type);
    // With two or more offers the first one's scale is preselected. With one or none it stays
    // empty, which makes product() search by the type's name instead.
    m_productParameter = products.size() >= 2 ? firstProductScale(products) : QString();
    ETProductSet set;
    for (ETProductAbstract *offer : products)
        set.add(offer, 1);
    emit newProductSet(set);
    ETPhotoFunModel::setProductType(type);
}

ETProductAbstract *ETPhotoFunModelProductParameter::product() const
{
    const ETProductRegistry *registry = ETProductRegistry::instance();
    if (m_productParameter.isEmpty())
        return registry->productWithType(productType().name(), 255);
    // The offers are fetched again each time, and the stored scale picks one of them.
    return productWithScale(registry->productsForType(productType()), m_productParameter);
}

bool ETPhotoFunModelProductParameter::isHorizontal() const
{
    return false;
}

void ETPhotoFunModelProductParameter::setupPages(ETPhotoFunTemplate *photoFunTemplate)
{
    ETPhotoFunModel::setupPages(photoFunTemplate);
    // The base has replaced the pages by now; without a template they simply stay without a
    // layout.
    if (!photoFunTemplate)
        return;
    // A product of several sides names the layout of each side that differs from the
    // product's own, by its place (the inside of a folding card below its outside).
    const QString themeId = ETThemeList::instance()->theme(QStringLiteral("normal")).id();
    for (ETPhotoFunPage *page : pages()) {
        const QList<ETPhotoFunTemplate *> own =
            productType().defaultTemplates(themeId, page->pageType(), page->pagePosition());
        // A layout listed for this page type and position wins over the chosen template, and the
        // first of several is used.
        page->setTemplate(own.isEmpty() ? photoFunTemplate : own.first(), 0);
    }
}

ETMementoPtr ETPhotoFunModelProductParameter::createMemento()
{
    // Cards and gifts keep no snapshots of themselves; the log line says so.
    qCDebug(lumoDocument).noquote() << QStringLiteral("TODO: ETPhotoFunModel%1::createMemento()").arg(QLatin1String(kindName()));
    // Callers get a null pointer and have to allow for it.
    return nullptr;
}

// Drops once for everything. If the data holds a template that names a product, the model then
// changes to that product and drops again, so the template lands on the pages of the new type.
bool ETPhotoFunModelProductParameter::dropOnPage(const ETPhotoFunAreaGeometry &geometry, const QMimeData *data,
                                                 ETPageEditor *requester)
{
    // Pictures are dropped once: a second round would place them twice.
    if (!pageListModel()->dropOnPage(geometry, data, requester))
        return false;
    // Pictures and other data are finished with the first drop, so that counts as success here.
    if (!ETPhotoFunTemplateList::canDecode(data))
        return true;
    const ETPhotoFunTemplateList templates = ETPhotoFunTemplateList::fromMimeData(data);
    const ETPhotoFunTemplate *first = templates.isEmpty() ? nullptr : templates.at(0);
    if (first && !first->productTypeName().isEmpty()) {
        // Setting the type already in use returns early, so a template of the same product does
        // not send its signals again.
        setProductType(ETProductType(first->productTypeName(), ETProductType::GiftCode));
        pageListModel()->dropOnPage(geometry, data, requester);
    }
    return true;
}

void ETPhotoFunModelProductParameter::updatePageBundles()
{
    rebuildPageBundles(isHorizontal());
}

ETProductType ETPhotoFunModelProductParameter::templateProductType(const ETPhotoFunTemplate *photoFunTemplate) const
{
    // Unlike the base, this always uses the gift code, so a card's type is also identified by its
    // name.
    return ETProductType(photoFunTemplate->productTypeName(), ETProductType::GiftCode);
}

ETPhotoFunModelCard::ETPhotoFunModelCard(QObject *parent)
    : ETPhotoFunModelProductParameter(parent)
{
}

// The base is built without a file, and reading waits until here, so that virtual calls made while
// loading reach the card's own overrides.
ETPhotoFunModelCard::ETPhotoFunModelCard(const QFileInfo &file)
{
    loadFromFile(file);
}

int ETPhotoFunModelCard::acceptedTemplateKind() const
{
    return ETPhotoFunTemplate::CardKind;
}

ETPhotoFunModelGift::ETPhotoFunModelGift(QObject *parent)
    : ETPhotoFunModelProductParameter(parent)
{
}

// As with the card, reading waits until the gift's own part of the object is in place.
ETPhotoFunModelGift::ETPhotoFunModelGift(const QFileInfo &file)
{
    loadFromFile(file);
}

int ETPhotoFunModelGift::acceptedTemplateKind() const
{
    return ETPhotoFunTemplate::GiftKind;
}

// In contrast to the other kinds, a change of product type is not passed on to the page list.
ETPhotoFunModelSortedCollection::ETPhotoFunModelSortedCollection(QObject *parent)
    : ETPhotoFunModel(parent)
{
}
