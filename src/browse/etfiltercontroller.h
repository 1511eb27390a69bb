#pragma once

#include "browse/etfiltersearch.h"
#include "core/etfolderentries.h"
#include "items/etimagelist.h"
#include "ui/etcontroller.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class ETFolderPicturesReader;
class ETImage;
class ETUserProgress;
class QDialog;

// "Ähnliche finden...": for one reference picture, the pictures of its folder that look
// like it (a similarity tester distance below a threshold the user sets) and those taken on
// the same occasion (the capture-time group that holds it) replace the left side's list,
// each once with the reference first. The choices of the dialog are kept in the general
// setting "filtercontroller" as "look-alike box,same-occasion box,slider".
//
// The folder is listed, and its pictures read and compared, away from the window's thread
// (ETFolderPicturesReader, ETFilterSearch), behind a progress box whose "Abbrechen" stops
// the step under way.
class ETFilterController : public ETController
{
    Q_OBJECT

public:
    struct Options
    {
        bool lookAlike = true;
        bool sameOccasion = true;
        int slider = 8;
    };

    static ETFilterController *instance();
    // Test-only: deletes the controller; the next instance() starts with its defaults.
    static void resetForTests();

    // Field by field: a field that is missing, or a slider that is no number of the
    // slider's range, keeps its default; a box is checked only by "1".
    static Options readOptions(const QString &setting);
    static QString writeOptions(const Options &options);
    // The distance below which a picture counts as a look-alike: slider × 0.01 + 0.05.
    static double thresholdFor(int slider);
    // The tester's cells per side: 9 up to the slider's middle, then one fewer for every
    // two steps.
    static int cellsFor(int slider);

    ETImage *reference() const { return m_reference; }
    void setReference(ETImage *reference) { m_reference = reference; }
    bool lookAlikeChosen() const { return m_lookAlike; }
    bool sameOccasionChosen() const { return m_sameOccasion; }
    double threshold() const { return m_threshold; }
    int countCells() const { return m_countCells; }

    // Shows the dialog with the saved choices and saves what it shows when it closes; on OK
    // the choices become the controller's. True for OK.
    bool showDialog();
    // Starts the chosen criteria over the reference's folder; the left side shows the result
    // once they are done. A search still under way is dropped first.
    //
    // "Abbrechen" while the folder is read ends the search, and the list stays as it was;
    // while the look-alikes are compared, they stop with what they found and the search goes
    // on with the same occasion; while that is looked for, it stops and finds nothing.
    void filter();
    bool isSearching() const { return m_progress != nullptr; }
    // Drops a search under way (also at the program's end); its thread ends after the picture it
    // reads, and nobody waits for it.
    void stopSearch();

    // Test-only: instead of the user, the script works the dialog (its check boxes and slider
    // are named "lookAlike", "sameOccasion" and "slider") and answers whether it is
    // confirmed; an empty script restores the dialog.
    using DialogScript = std::function<bool(QDialog &dialog)>;
    static void setDialogScriptForTests(DialogScript script);

public slots:
    // Asks for the choices and, when confirmed, filters around the reference.
    void run(ETImage *reference);

signals:
    // A search is over: its result shown, or, cancelled while the folder was read, nothing.
    void searchEnded();

private:
    ETFilterController();
    ~ETFilterController() override;

    ETFilterSearch::Criteria criteria() const;
    void folderRead(const QList<ETFolderEntries::Pictures> &pictures);
    void stepStarted(ETFilterSearch::Step step, int pictures);
    void searchFinished(const ETImageList &lookAlikes, const ETImageList &sameOccasion);
    // What the criteria found as the list shows it: each picture once, the reference first.
    ETImageList result(const ETImageList &lookAlikes, const ETImageList &sameOccasion) const;
    // "Abbrechen" of the progress box.
    void cancelStep();
    // Runs what the search told, in order, never within another such run.
    void tell(std::function<void()> news);

    QPointer<ETImage> m_reference;
    bool m_lookAlike = true;
    bool m_sameOccasion = true;
    double m_threshold = 0.13;
    int m_countCells = 9;
    // While a search runs: its box, its reader (the folder is being read) or its thread.
    std::unique_ptr<ETUserProgress> m_progress;
    QPointer<ETFolderPicturesReader> m_reader;
    std::unique_ptr<ETFilterSearch> m_search;
    QList<std::function<void()>> m_news;
    bool m_telling = false;
};
