#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Carries out what the command line asked for once the GUI is built: a project file to
// open, a folder to show in the photo-book editor, or, in the start-directory mode (-B),
// a preselected product opened in its editor with a start folder and optionally a list of
// pictures. The command-line parser fills it; start() acts once.
class ETProgramStartHandler : public QObject
{
    Q_OBJECT

public:
    static ETProgramStartHandler *instance();
    // Test-only: a fresh, empty handler.
    static void resetForTests();

    // Without -B: the first entry is the project file when it exists and has a project
    // suffix, otherwise its folder becomes the start directory; later entries are ignored.
    void setStartFiles(const QStringList &files);
    // With -B: a start folder, or a text file listing pictures, and the product id (empty
    // for the standard print "11").
    void setStartDirectory(const QString &path, const QString &productId);

    // Opens the product, project or folder; false when there was nothing to do or the
    // preselected product does not exist.
    virtual bool start();
    // An upload an earlier run left unfinished (the program was ended, the connection
    // dropped) gets its session back and the resume wizard offers to finish it; false when
    // there was none. Kept uploads this run cannot resume are told first, each kept or
    // discarded on the customer's word.
    virtual bool resumeInterruptedUpload();

    bool hasStartDirectory() const { return !m_selectionDirectory.isEmpty(); }
    QString projectFile() const { return m_projectFile; }
    QString startDirectory() const { return m_startDirectory; }
    QString productId() const { return m_productId; }
    // The consumers (automatic photo book, photo order) take these and empty them.
    QString selectionDirectory() const { return m_selectionDirectory; }
    void setSelectionDirectory(const QString &directory) { m_selectionDirectory = directory; }
    QStringList startImages() const { return m_startImages; }
    void setStartImages(const QStringList &images) { m_startImages = images; }

    // Absolute paths of the existing files a list file names, one per line, in file order.
    static QStringList readListFile(const QString &path);

private:
    ETProgramStartHandler() = default;

    bool openSelectedProduct();

    QString m_projectFile;
    QString m_startDirectory;
    QStringList m_startImages;
    QString m_selectionDirectory;
    QString m_productId;
};
