/*
 * Takes a search for similar pictures from the customer's choices to the list on the left side.
 * run() keeps the reference and asks for the choices; filter() then has the reference's folder
 * listed, folderRead() turns the names into photos and starts an ETFilterSearch on them, and
 * searchFinished() merges what it found. The phase can be read from three members: m_progress is
 * set while a search runs, m_reader while the folder is read, m_search while pictures are compared
 * or grouped. What the search tells passes through tell(), one piece at a time, and stopSearch()
 * brings the controller back to idle from either phase.
 */
#include "browse/etfiltercontroller.h"

#include "core/etconfiggeneral.h"
#include "core/etnamealias.h"
#include "core/etquithandler.h"
#include "core/etshutdown.h"
#include "core/etuserprogress.h"
#include "core/etuserreport.h"
#include "items/etfolderpicturesreader.h"
#include "items/etimage.h"
#include "ui/etfactory.h"
#include "ui/etleftsidecontroller.h"

#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSlider>

#include <memory>

namespace {

// Both the dialog's slider and readOptions() go by this limit, so a saved position beyond the
// slider's end is not taken over.
constexpr int kFilterSliderMaximum = 18;
const ETFilterController::Options kFilterDefaults;

// A plain pointer instead of a static object, so that the quit handler can see whether there is a
// controller without making one, and resetForTests() can replace it.
ETFilterController *s_filterController = nullptr;

ETFilterController::DialogScript &filterDialogScript()
{
    static ETFilterController::DialogScript script;
    return script;
}

// A search still under way stops before the photos it reads go at the program's end.
class ETFilterControllerQuitHandler : public ETQuitHandler
{
public:
    void aboutToQuit() override
    {
        // When no controller was made, there is no search to stop, and instance() would only
        // create one at the program's end.
        if (s_filterController)
            s_filterController->stopSearch();
    }
};

ETFilterControllerQuitHandler &filterControllerQuitHandler()
{
    static ETFilterControllerQuitHandler handler;
    return handler;
}

} // namespace

ETFilterController *ETFilterController::instance()
{
    if (!s_filterController) {
        s_filterController = new ETFilterController;
        ETShutdown::addQuitHandler(&filterControllerQuitHandler());
    }
    return s_filterController;
}

void ETFilterController::resetForTests()
{
    // Deleting comes before waiting: the destructor drops the search, which tells its thread to
    // stop after the picture it reads.
    delete s_filterController;
    s_filterController = nullptr;
    // Unlike the program's end, a test waits for a search left behind, whose photos go next.
    ETFilterSearch::waitForThreadsLeftBehind(std::chrono::minutes(1));
}

ETFilterController::ETFilterController()
    : ETController(0, nullptr, QStringLiteral("filtercontroller"))
{
}

ETFilterController::~ETFilterController()
{
    // The box's cancel handler captures this controller, so it is taken off before the members go.
    stopSearch();
}

ETFilterController::Options ETFilterController::readOptions(const QString &setting)
{
    Options options;
    // Splitting an empty string gives one empty field, which would count as an unchecked
    // look-alike box; with no fields at all, the defaults stay. For example, "0,1,25" gives
    // look-alike off, same occasion on and the slider still at 8, as 25 is out of range.
    const QStringList fields = setting.isEmpty() ? QStringList() : setting.split(QLatin1Char(','));
    if (fields.size() > 0)
        options.lookAlike = fields.at(0) == QLatin1String("1");
    if (fields.size() > 1)
        options.sameOccasion = fields.at(1) == QLatin1String("1");
    if (fields.size() > 2) {
        // toInt() answers 0 for text that is no number, and 0 is a valid position, so only the
        // flag tells the two apart.
        bool ok = false;
        const int slider = fields.at(2).toInt(&ok);
        if (ok && slider >= 0 && slider <= kFilterSliderMaximum)
            options.slider = slider;
    }
    return options;
}

QString ETFilterController::writeOptions(const Options &options)
{
    // The order of the fields must stay that of readOptions(); the default options give "1,1,8".
    return QStringLiteral("%1,%2,%3").arg(options.lookAlike ? 1 : 0).arg(options.sameOccasion ? 1 : 0).arg(options.slider);
}

double ETFilterController::thresholdFor(int slider)
{
    // Position 0 gives 0.05, position 8 gives 0.13 (the value m_threshold starts with) and
    // position 18 gives 0.23.
    return slider * 0.01 + 0.05;
}

int ETFilterController::cellsFor(int slider)
{
    // The integer division makes the steps: 9 and 10 give 8 cells, 11 and 12 give 7, and 18 gives
    // 9 - 11 / 2 = 4.
    return slider < 9 ? 9 : 9 - (slider - 7) / 2;
}

void ETFilterController::setDialogScriptForTests(DialogScript script)
{
    filterDialogScript() = std::move(script);
}

void ETFilterController::run(ETImage *reference)
{
    // The reference is kept even when the dialog is cancelled; only the search depends on the
    // confirmation.
    m_reference = reference;
    if (showDialog())
        filter();
}

bool ETFilterController::showDialog()
{
    const DialogScript &script = filterDialogScript();
    // A script spares the question whether widgets may be shown, but not the QApplication, without
    // which no widget can be built. On this way out the saved setting stays untouched.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || (!script && !ETUserReport::canShowWidgets())) {
        qWarning() << "ETFilterController::showDialog: no dialog can be shown here";
        return false;
    }
    ETConfigGeneral *settings = ETConfigGeneral::instance();
    const Options saved = readOptions(settings->filterController);

    // Without the frameless hint of old: the dialog keeps a title bar, so it can be moved,
    // and closing it there cancels.
    QDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog.setWindowTitle(tr("Ähnliche finden"));
    dialog.setModal(true);
    dialog.setFixedSize(500, 250);
    auto *grid = new QGridLayout(&dialog);
    grid->setSpacing(10);
    grid->setContentsMargins(10, 10, 10, 10);

    auto *intro = new QLabel(tr("<qt>Diese Funktion filtert die Bilder, die sie im aktuellen Verzeichnis markiert "
                                "haben. Zusätzlich werden Bilder ausgewählt, die:</qt>"),
                             &dialog);
    intro->setWordWrap(true);
    grid->addWidget(intro, 0, 0, 1, 4);

    auto *lookAlike = new QCheckBox(tr("ähnlich aussehen"), &dialog);
    lookAlike->setObjectName(QStringLiteral("lookAlike"));
    lookAlike->setChecked(saved.lookAlike);
    grid->addWidget(lookAlike, 1, 1, 1, 2);

    auto *sliderRow = new QHBoxLayout;
    sliderRow->addWidget(new QLabel(tr("fast gleich..."), &dialog));
    auto *slider = new QSlider(Qt::Horizontal, &dialog);
    slider->setObjectName(QStringLiteral("slider"));
    slider->setRange(0, kFilterSliderMaximum);
    slider->setPageStep(1);
    slider->setValue(kFilterDefaults.slider);
    slider->setValue(saved.slider);
    sliderRow->addWidget(slider, 1);
    sliderRow->addWidget(new QLabel(tr("... einigermaßen ähnlich"), &dialog));
    grid->addLayout(sliderRow, 2, 1, 1, 4);
    connect(lookAlike, &QCheckBox::toggled, slider, &QSlider::setEnabled);

    grid->addWidget(new QLabel(tr("oder"), &dialog), 3, 0, 1, 2);

    auto *sameOccasion = new QCheckBox(tr("bei der selben Gelegenheit fotografiert wurden"), &dialog);
    sameOccasion->setObjectName(QStringLiteral("sameOccasion"));
    sameOccasion->setChecked(saved.sameOccasion);
    grid->addWidget(sameOccasion, 4, 1, 1, 2);

    const ETFactory buttons("filtercontroller", this);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(buttons.createOkButton(&dialog));
    buttonRow->addWidget(buttons.createCancelButton(&dialog));
    buttonRow->addStretch();
    grid->addLayout(buttonRow, 6, 0, 1, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 8);

    // The script gets the finished dialog without exec(), so from here on both ways share the
    // reading and saving of the controls.
    const bool confirmed = script ? script(dialog) : dialog.exec() == QDialog::Accepted;

    Options shown;
    shown.lookAlike = lookAlike->isChecked();
    shown.sameOccasion = sameOccasion->isChecked();
    shown.slider = slider->value();
    // Saved after a cancel too: the next dialog then opens with these values, while the
    // controller's own criteria stay those last confirmed.
    settings->filterController = writeOptions(shown);
    settings->save();
    if (confirmed) {
        m_lookAlike = shown.lookAlike;
        m_sameOccasion = shown.sameOccasion;
        m_threshold = thresholdFor(shown.slider);
        m_countCells = cellsFor(shown.slider);
    }
    return confirmed;
}

ETFilterSearch::Criteria ETFilterController::criteria() const
{
    // The search gets a copy, so choices confirmed later do not alter one already under way.
    ETFilterSearch::Criteria chosen;
    chosen.lookAlike = m_lookAlike;
    chosen.sameOccasion = m_sameOccasion;
    chosen.cells = m_countCells;
    chosen.threshold = m_threshold;
    return chosen;
}

void ETFilterController::filter()
{
    // The box and the reader are replaced below, so those of an earlier search must be gone first.
    stopSearch();
    // The guarded pointer is null when no reference was set or its photo has been deleted. The end
    // is still signalled, so a listener does not wait in vain.
    if (!m_reference) {
        ETLeftSideController::instance()->showSearchResults({});
        emit searchEnded();
        return;
    }
    // The folder the customer keeps the picture in, also when it went into the pool since.
    const QString folder = m_reference->customerFolder();
    m_progress = ETUserProgress::create();
    m_progress->setCancelHandler([this] { cancelStep(); });
    m_progress->open(tr("Der Ordner %1 wird gelesen...").arg(QDir::toNativeSeparators(ETNameAlias::shownPath(folder))),
                     0, 0);
    m_reader = new ETFolderPicturesReader(this);
    // The answer's number can be ignored, as each search makes a reader of its own and asks it
    // once; an older reader was deleted along with its answer.
    connect(m_reader, &ETFolderPicturesReader::picturesRead, this,
            [this](quint64, const QList<ETFolderEntries::Pictures> &pictures) { folderRead(pictures); });
    m_reader->read({folder});
}

void ETFilterController::folderRead(const QList<ETFolderEntries::Pictures> &pictures)
{
    // This runs inside the reader's own signal, so it may only be deleted later. Clearing the
    // pointer at once ends the reading phase and keeps stopSearch() from deleting it directly.
    m_reader->deleteLater();
    m_reader.clear();
    QStringList files;
    for (const ETFolderEntries::Pictures &found : pictures)
        files += found.files;
    // The window's part: the photos of the names found, their thumbnails queued.
    const ETImageList photos = ETImageList::fromListedFiles(files);
    m_progress->close(0);
    m_search = std::make_unique<ETFilterSearch>(m_reference.data(), photos, criteria());
    // The search emits its signals from events delivered on its own object's thread, not from the
    // working thread, so the news list needs no lock.
    connect(m_search.get(), &ETFilterSearch::stepStarted, this, [this](ETFilterSearch::Step step, int count) {
        tell([this, step, count] { stepStarted(step, count); });
    });
    connect(m_search.get(), &ETFilterSearch::progressed, this,
            [this](int done) { tell([this, done] { m_progress->setProgress(done); }); });
    connect(m_search.get(), &ETFilterSearch::finished, this,
            [this](const ETImageList &lookAlikes, const ETImageList &sameOccasion) {
                // The lists are captured as copies, because the news may run after the signal has
                // returned and its arguments are gone.
                tell([this, lookAlikes, sameOccasion] { searchFinished(lookAlikes, sameOccasion); });
            });
    m_search->start();
}

void ETFilterController::tell(std::function<void()> news)
{
    // The box handles events while it opens and takes a value (it is modal): what the search
    // tells meanwhile waits until that call has returned, so that no news closes the box
    // under it.
    m_news.append(std::move(news));
    // An outer call further up the stack is already working through the list and will reach this
    // entry. If the end of the search arrives while setProgress() handles events, it runs only
    // after setProgress() has returned.
    if (m_telling)
        return;
    m_telling = true;
    // Each entry leaves the list before it runs, so it may append news or, through stopSearch(),
    // clear the list without destroying itself; the loop looks at the list anew each time.
    while (!m_news.isEmpty())
        m_news.takeFirst()();
    m_telling = false;
}

void ETFilterController::stepStarted(ETFilterSearch::Step step, int pictures)
{
    // A box for each step, as the steps are told apart: a cancelled one shows cancelled.
    m_progress->close(0);
    // The number of pictures is the box's maximum, matching the progress, which counts finished
    // pictures from 1 up to it.
    if (step == ETFilterSearch::LookAlikes)
        m_progress->open(tr("%1 Vergleiche auf Ähnlichkeit...").arg(pictures), pictures, 0);
    else
        m_progress->open(tr("Zeitlich ähnliche aussuchen..."), pictures, 0);
}

void ETFilterController::searchFinished(const ETImageList &lookAlikes, const ETImageList &sameOccasion)
{
    const ETImageList shown = result(lookAlikes, sameOccasion);
    // Its thread has ended; the search goes once it has told this.
    m_search.release()->deleteLater();
    // With the search released, this only drops leftover news and closes the box. It comes before
    // the signal, so listeners find isSearching() false.
    stopSearch();
    ETLeftSideController::instance()->showSearchResults(shown.toOrderableItemList());
    emit searchEnded();
}

void ETFilterController::cancelStep()
{
    // Only the present step is asked to stop; the box and the search stay, and the search's next
    // news moves things on. Cancelling the look-alikes thus leads to the box of the same-occasion
    // step, if that was chosen.
    if (m_search) {
        m_search->stopStep();
        return;
    }
    // While the folder is read: nothing is searched, and its answer reaches nobody. The box
    // and its controller go once the box's own signal has returned.
    delete m_reader.data();
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Checked again because things may have changed before this queued call runs: a new
            // filter() has a reader of its own that must not be stopped, and after a stopSearch()
            // there is no box left and no end to signal.
            if (m_progress && !m_reader && !m_search) {
                stopSearch();
                emit searchEnded();
            }
        },
        Qt::QueuedConnection);
}

void ETFilterController::stopSearch()
{
    // Waiting news refers to the box that goes below, so it is dropped first. Each part may be
    // missing, so calling this when idle does no harm.
    m_news.clear();
    delete m_reader.data();
    // A search under way stops after the picture it reads, without anyone waiting for it.
    m_search.reset();
    if (m_progress) {
        // The handler goes before the box closes, so that closing cannot lead back into
        // cancelStep().
        m_progress->setCancelHandler({});
        m_progress->close(0);
        m_progress.reset();
    }
}

ETImageList ETFilterController::result(const ETImageList &lookAlikes, const ETImageList &sameOccasion) const
{
    ETImageList found = lookAlikes;
    found.append(sameOccasion);
    // The list shows a picture once, and the reference leads.
    ETImageList shown;
    QSet<ETImage *> seen;
    // The reference leads only if a criterion found it; it is not added on its own. With reference
    // R, look-alikes A, R, B and same occasion R, C, A, the list becomes R, A, B, C.
    if (m_reference && found.contains(m_reference.data())) {
        shown.append(m_reference.data());
        seen.insert(m_reference.data());
    }
    // Look-alikes come before the pictures that only the occasion brought in, each in the order it
    // was found; the same photo is recognised by its pointer.
    for (ETImage *picture : std::as_const(found)) {
        if (!seen.contains(picture)) {
            seen.insert(picture);
            shown.append(picture);
        }
    }
    return shown;
}
