#pragma once

#include "items/etimagelist.h"
#include "ui/etcontroller.h"

#include <QPointer>
#include <QString>

#include <functional>

class ETImage;
class QDialog;

// "Ähnliche finden...": for one reference picture, the pictures of its folder that look
// like it (a similarity tester distance below a threshold the user sets) and those taken on
// the same occasion (the capture-time group that holds it) replace the left side's list,
// each once with the reference first. The choices of the dialog are kept in the general
// setting "filtercontroller" as "look-alike box,same-occasion box,slider".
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
    // Runs the chosen criteria over the reference's folder and shows the result on the left.
    void filter();
    // The result of the chosen criteria: each picture once, the reference first.
    ETImageList filteredImages();
    // The pictures of the folder of the reference's file, their thumbnails queued.
    ETImageList folderImages() const;
    // The reference and the pictures nearer to it than the threshold, in the given order; as
    // far as it got when the user cancelled.
    ETImageList lookAlikes(const ETImageList &pictures);
    // The pictures of the reference's lowest capture-time group.
    ETImageList sameOccasion(const ETImageList &pictures);

    // Test-only: instead of the user, the script works the dialog (its check boxes and slider
    // are named "lookAlike", "sameOccasion" and "slider") and answers whether it is
    // confirmed; an empty script restores the dialog.
    using DialogScript = std::function<bool(QDialog &dialog)>;
    static void setDialogScriptForTests(DialogScript script);

public slots:
    // Asks for the choices and, when confirmed, filters around the reference.
    void run(ETImage *reference);

private:
    ETFilterController();

    QPointer<ETImage> m_reference;
    bool m_lookAlike = true;
    bool m_sameOccasion = true;
    double m_threshold = 0.13;
    int m_countCells = 9;
};
