/*
 * Runs the dialog in which a customer turns, mirrors and recolours one photo, from waiting for its
 * picture to handing over the changed photo. showPhoto starts the wait, and lookAtPicture, run
 * again when the photo announces something, opens the controls once a real picture is there. The
 * effect, slider, turn and mirror controls end in updatePreview; correction gathers their settings
 * into one value used for both preview and full picture. accept hands that value to a worker
 * thread, and applyFinished takes the result back. correctPhoto wraps the sequence for callers.
 */
#include "browse/eteditwindoweasycorrect.h"

#include "browse/etcorrectionthread.h"
#include "core/etlogging.h"
#include "core/etuserreport.h"
#include "items/etimage.h"
#include "items/etimagecache.h"
#include "items/etimagecachesizedescription.h"
#include "items/etwindowpicturewait.h"
#include "ui/etrequestercontroller.h"
#include "ui/etslider.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDebug>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The priority the picture of the open window is asked of the cache with: before the
// thumbnails the views behind it ask for.
constexpr int kEasyCorrectPictureRequest = 3;
// How long a script waits for the window's picture before it works the window all the same.
constexpr int kEasyCorrectScriptPatienceMs = 30000;

// Holds the one script shared by all calls of correctPhoto. It starts empty, which means a
// customer works the window.
ETEditWindowEasyCorrect::Script &easyCorrectScript()
{
    static ETEditWindowEasyCorrect::Script script;
    return script;
}

class EasyCorrectWaitCursor
{
public:
    EasyCorrectWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~EasyCorrectWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

ETEditWindowEasyCorrect::ETEditWindowEasyCorrect(QWidget *parent, const QImage &preview, bool labCorrection)
    : ETEditWindow(parent, preview)
{
    setWindowTitle(tr("Veränderung des Bildes"));
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(5, 5, 5, 5);

    m_tabs = new QTabWidget(panel);
    m_tabs->addTab(createEffectsPage(), tr("Effekte"));
    m_tabs->addTab(createBrightnessPage(), tr("Helligkeit und Sättigung"));
    // Connected only after both tabs are added: the first addTab already emits currentChanged, and
    // modeChanged would reach updatePreview before m_labCorrection exists.
    connect(m_tabs, &QTabWidget::currentChanged, this, &ETEditWindowEasyCorrect::modeChanged);
    layout->addWidget(m_tabs);
    layout->addWidget(createTransformPanel(labCorrection));
    // Rows 3 to 5 of the base grid, between the pictures in row 1 and the buttons in row 7. The
    // note takes row 2 and the progress bar row 6.
    grid()->addWidget(panel, 3, 2, 3, 3);
    m_controls = panel;

    m_pictureNote = new QLabel(this);
    m_pictureNote->setObjectName(QStringLiteral("pictureNote"));
    m_pictureNote->setAlignment(Qt::AlignCenter);
    m_pictureNote->setWordWrap(true);
    m_pictureNote->hide();
    grid()->addWidget(m_pictureNote, 2, 1, 1, 4);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("applyProgress"));
    m_progress->setRange(0, 100);
    m_progress->setFormat(tr("Änderungen werden übernommen … %p%"));
    m_progress->hide();
    grid()->addWidget(m_progress, 6, 2, 1, 3);
    m_progressTimer = new QTimer(this);
    // The progress is polled ten times a second on the window's thread, so the worker never has to
    // touch a widget.
    m_progressTimer->setInterval(100);
    connect(m_progressTimer, &QTimer::timeout, this, &ETEditWindowEasyCorrect::showProgress);
}

ETEditWindowEasyCorrect::~ETEditWindowEasyCorrect()
{
    // Joined before the window goes: the thread reads the photo and writes the run directory.
    delete m_applying;
}

// Reads the members and sliders afresh on each call, so the result is a snapshot: later moves of a
// control do not alter a value already handed out.
ETEasyCorrection ETEditWindowEasyCorrect::correction() const
{
    ETEasyCorrection settings;
    settings.mode = m_mode;
    settings.effect = m_effect;
    settings.quarterTurns = m_quarterTurns;
    settings.mirrorTopBottom = m_mirrorTopBottom;
    settings.mirrorLeftRight = m_mirrorLeftRight;
    settings.saturation = m_saturation->realValue();
    settings.brightness = m_brightness->realValue();
    settings.hue = m_hue->value();
    settings.intensity = m_intensity->realValue();
    return settings;
}

bool ETEditWindowEasyCorrect::isApplying() const
{
    // Until the window has taken the result, also when the thread has just ended.
    return m_applying != nullptr;
}

int ETEditWindowEasyCorrect::applyProgress() const
{
    return m_applying ? m_applying->progress() : 0;
}

// Ownership passes to the caller, and a second call returns null. The result is also null when the
// window was accepted without any change; a photo not taken is deleted with the window.
ETImage *ETEditWindowEasyCorrect::takeChangedPhoto()
{
    return m_changedPhoto.release();
}

void ETEditWindowEasyCorrect::showPhoto(ETImage *photo)
{
    setPhoto(photo);
    // A photo awaited earlier must no longer drive this window, or its announcements would set off
    // looks at the new photo.
    if (m_awaited)
        disconnect(m_awaited, nullptr, this, nullptr);
    m_awaited = photo;
    // The new photo has not been requested from the cache yet, whatever was asked for the one
    // before.
    m_asked = false;
    if (!photo)
        return;
    m_picture = Picture::Reading;
    setChangesPossible(false);
    // The photo tells its views of every picture that comes and of a file that does not
    // answer; the window is one of them.
    connect(photo, &ETImage::imageDataChanged, this, &ETEditWindowEasyCorrect::lookAtPicture);
    // The first look is taken at once, since a picture already in the cache may never be
    // announced. Connecting before it means that nothing announced in between is missed.
    lookAtPicture();
}

QString ETEditWindowEasyCorrect::pictureNote() const
{
    return m_picture == Picture::Shown ? QString() : m_pictureNote->text();
}

// Moves the window between Reading, NoAnswer, Unreadable and Shown according to what the cache and
// the photo report. Shown is final for this photo; from the other three a later announcement can
// still lead on. The slot can be entered again from within its own cache calls, so the state is
// checked both before and after the look.
void ETEditWindowEasyCorrect::lookAtPicture()
{
    ETImage *photo = m_awaited.data();
    if (!photo || m_picture == Picture::Shown)
        return;
    ETImageCache *cache = ETImageCache::instance();
    // Request mode 0 only looks: the picture at hand, or what the views show meanwhile.
    const QImage atHand = cache->getImage(photo, ETImageCacheMidRes, 0);
    // A picture scaled from the full one is stored, which the photo announces: that look took it.
    if (m_picture == Picture::Shown)
        return;
    // Asked separately because atHand may be a mere thumbnail, which does not show in the image
    // itself. Only a picture in middle or full resolution opens the controls.
    const bool whole = cache->contains(photo, ETImageCacheMidRes) || cache->contains(photo, ETImageCacheFullRes);
    if (whole && !atHand.isNull() && !ETImageCache::isStandIn(atHand)) {
        // Cut off first, so that later announcements cannot put the unchanged picture back over
        // the customer's preview.
        disconnect(photo, nullptr, this, nullptr);
        m_awaited = nullptr;
        m_picture = Picture::Shown;
        m_pictureNote->hide();
        m_pictureNote->clear();
        setPreview(atHand);
        setChangesPossible(true);
        // setPreview has put the plain picture on both sides; this applies the current settings to
        // the right one.
        updatePreview();
        emit pictureLookedAt();
        return;
    }
    if (photo->isBroken()) {
        m_picture = Picture::Unreadable;
        m_pictureNote->setText(tr("Das Bild „%1“ konnte nicht gelesen werden.").arg(photo->customerFileName()));
    } else if (cache->doesNotAnswer(photo)) {
        // Not asked again while it does not answer: the photo tells once its file answers.
        m_picture = Picture::NoAnswer;
        // Cleared so that the next look which finds the file answering again goes through the
        // Reading branch and sends a new request.
        m_asked = false;
        m_pictureNote->setText(ETWindowPictureWait::waitText({photo->customerFileName(), photo->pictureFile()}));
    } else {
        m_picture = Picture::Reading;
        m_pictureNote->setText(tr("Das Bild wird gelesen …"));
        if (!m_asked) {
            // Set before the request, so an announcement made during the call finds it already
            // asked and does not ask twice.
            m_asked = true;
            cache->getImage(photo, ETImageCacheMidRes, kEasyCorrectPictureRequest);
        }
    }
    m_pictureNote->show();
    // A thumbnail at hand, else the stand-in of the views, unchanged by the controls.
    if (atHand.cacheKey() != m_waitingPreview) {
        m_waitingPreview = atHand.cacheKey();
        setPreview(atHand);
    }
    // Sent after every completed look, also an undecided one; awaitPictureForScript checks the
    // state itself.
    emit pictureLookedAt();
}

// Switches the controls and the base window's accept button together, found by its object name.
// The cancel button is left alone, so the customer can leave while the picture is read or changed.
void ETEditWindowEasyCorrect::setChangesPossible(bool possible)
{
    m_controls->setEnabled(possible);
    if (auto *acceptButton = findChild<QPushButton *>(QStringLiteral("acceptButton")))
        acceptButton->setEnabled(possible);
}

void ETEditWindowEasyCorrect::accept()
{
    // Disabling the button is not enough, as accept can also be called directly. A second run, or
    // one before the picture is there, is refused and the window stays open.
    if (m_applying || m_picture != Picture::Shown)
        return;
    // With nothing to compute the window closes at once, and takeChangedPhoto will return null.
    if (!m_photo || !hasChanges()) {
        QDialog::accept();
        return;
    }
    // The window stays open and usable while the full picture is changed; only what would
    // alter the running change waits.
    setChangesPossible(false);
    m_progress->setValue(0);
    m_progress->show();
    m_applying = new ETCorrectionThread(m_photo, correction());
    // Queued, so applyFinished, which deletes the thread object, runs from the window's event loop
    // and not inside the signal sent by that thread.
    connect(m_applying, &QThread::finished, this, &ETEditWindowEasyCorrect::applyFinished, Qt::QueuedConnection);
    m_progressTimer->start();
    m_applying->start();
}

void ETEditWindowEasyCorrect::reject()
{
    if (m_applying) {
        m_progressTimer->stop();
        // Cancelled before the delete, which joins the thread, so the customer does not wait for
        // the whole picture to be finished. No result is taken over.
        m_applying->cancel();
        delete m_applying;
        m_applying = nullptr;
    }
    QDialog::reject();
}

void ETEditWindowEasyCorrect::showProgress()
{
    if (m_applying)
        m_progress->setValue(m_applying->progress());
}

void ETEditWindowEasyCorrect::applyFinished()
{
    // A cancelled run was taken down already.
    if (!m_applying || sender() != m_applying)
        return;
    m_progressTimer->stop();
    // Both answers are fetched before the thread object that holds them is deleted.
    const QString file = m_applying->takeResultFile();
    const bool unreadable = m_applying->readFailed();
    delete m_applying;
    m_applying = nullptr;
    m_changedPhoto.reset(ETImage::createFromFile(file, m_photo));
    // A null photo is the one sign of failure, whatever caused it; unreadable only chooses between
    // the two messages.
    if (!m_changedPhoto) {
        // Accepting now would take the lab's correction away from a picture that did not
        // get the effect either: the customer is told and nothing changes, as on "Abbrechen".
        qCWarning(lumoBrowse).noquote() << QStringLiteral("ETEditWindowEasyCorrect: the changed picture could not be made");
        m_progress->hide();
        reportFailedChange(unreadable);
        QDialog::reject();
        return;
    }
    // The last poll may have been below 100 when the thread ended.
    m_progress->setValue(100);
    QDialog::accept();
}

void ETEditWindowEasyCorrect::reportFailedChange(bool unreadable)
{
    ETRequesterController *requester = ETRequesterController::instance();
    const QString unchanged = tr("Die Änderungen wurden nicht übernommen, das Bild bleibt unverändert.");
    if (unreadable) {
        const QString name = m_photo ? m_photo->customerFileName() : QString();
        requester->showMessageBox(requester->titleAttention(),
                                  tr("Das Bild %1 konnte nicht gelesen werden.").arg(name) + QLatin1Char('\n')
                                      + unchanged,
                                  ETRequesterController::Warning, ETRequesterController::Ok,
                                  ETRequesterController::NoButton, ETRequesterController::NoButton, this);
        return;
    }
    requester->showMessageBox(requester->titleWriteError(),
                              tr("Das veränderte Bild konnte nicht gespeichert werden.") + QLatin1Char('\n') + unchanged,
                              ETRequesterController::Warning, ETRequesterController::Ok,
                              ETRequesterController::NoButton, ETRequesterController::NoButton, this);
}

// The buttons carry the effect values as their group ids, so idClicked hands effectChanged the
// effect itself. One exclusive group spans both rows, which keeps a single effect checked across
// them.
QWidget *ETEditWindowEasyCorrect::createEffectsPage()
{
    auto *page = new QWidget;
    auto *rows = new QVBoxLayout(page);
    m_effects = new QButtonGroup(this);
    m_effects->setExclusive(true);
    auto addRow = [this, page, rows](const QList<std::pair<QString, int>> &buttons, int stretch) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(5, 5, 5, 5);
        for (const auto &[text, id] : buttons) {
            auto *button = new QPushButton(text, page);
            button->setCheckable(true);
            m_effects->addButton(button, id);
            row->addWidget(button);
        }
        row->addStretch(stretch);
        rows->addLayout(row);
    };
    addRow({{tr("Originalfarben"), OriginalColours},
            {tr("Graustufen"), Grey},
            {tr("Sepia-Effekt"), Sepia},
            {tr("Fehlfarben"), FalseColours},
            {tr("Dia-Negativ"), Negative},
            {tr("Relief"), Relief}},
           1);
    addRow({{tr("Röntgen"), XRay}, {tr("Strichzeichnung 1"), Drawing1}, {tr("Strichzeichnung 2"), Drawing2},
            {tr("Schärfer"), Sharper}},
           2);
    m_effects->button(OriginalColours)->setChecked(true);
    connect(m_effects, &QButtonGroup::idClicked, this, &ETEditWindowEasyCorrect::effectChanged);
    return page;
}

QWidget *ETEditWindowEasyCorrect::createBrightnessPage()
{
    auto *page = new QWidget;
    auto *sliders = new QGridLayout(page);
    sliders->setContentsMargins(5, 5, 5, 5);
    sliders->setSpacing(5);
    sliders->setColumnStretch(1, 1);
    m_saturation = new ETSlider(-50, 50, Qt::Horizontal, page, 50, 1, 3);
    m_saturation->setPaintMode(ETSlider::Gradient);
    m_saturation->setStartColor(Qt::white);
    m_saturation->setEndColor(Qt::yellow);
    m_brightness = new ETSlider(-50, 50, Qt::Horizontal, page, 100, 1, 3);
    m_brightness->setPaintMode(ETSlider::Gradient);
    m_brightness->setStartColor(Qt::black);
    m_brightness->setEndColor(Qt::white);
    m_hue = new ETSlider(0, 360, Qt::Horizontal, page, 1, 0, 0);
    m_hue->setPaintMode(ETSlider::HueSpectrum);
    m_intensity = new ETSlider(0, 100, Qt::Horizontal, page, 1, 0, 0);
    m_intensity->setPaintMode(ETSlider::Gradient);
    m_intensity->setStartColor(Qt::white);
    m_intensity->setEndColor(Qt::red);
    const QList<std::pair<QString, ETSlider *>> rows{{tr("Sättigung"), m_saturation},
                                                     {tr("Helligkeit"), m_brightness},
                                                     {tr("Farbton"), m_hue},
                                                     {tr("Tönung Intensität"), m_intensity}};
    int row = 0;
    for (const auto &[text, slider] : rows) {
        sliders->addWidget(new QLabel(text, page), row, 0);
        sliders->addWidget(slider, row, 1);
        // Connected once all four sliders exist, because updatePreview reads every one of them
        // through correction. Nothing may move a slider before the constructor has also built
        // m_labCorrection, which updatePreview sets.
        connect(slider, qOverload<>(&ETSlider::valueChanged), this, &ETEditWindowEasyCorrect::updatePreview);
        ++row;
    }
    // Lets the intensity slider follow the chosen hue.
    connect(m_hue, qOverload<int>(&ETSlider::valueChanged), m_intensity, &ETSlider::setTargetHue);
    return page;
}

QWidget *ETEditWindowEasyCorrect::createTransformPanel(bool labCorrection)
{
    auto *panel = new QWidget(this);
    auto *layout = new QGridLayout(panel);
    layout->setContentsMargins(5, 5, 5, 5);
    auto button = [panel](const QString &text) { return new QPushButton(text, panel); };
    QPushButton *topBottom = button(tr("Horizontal spiegeln"));
    QPushButton *leftRight = button(tr("Vertikal spiegeln"));
    QPushButton *clockwise = button(tr("Im Uhrzeigersinn drehen"));
    QPushButton *counter = button(tr("Gegen den Uhrzeigersinn drehen"));
    connect(topBottom, &QPushButton::clicked, this, &ETEditWindowEasyCorrect::mirrorHorizontal);
    connect(leftRight, &QPushButton::clicked, this, &ETEditWindowEasyCorrect::mirrorVertical);
    connect(clockwise, &QPushButton::clicked, this, &ETEditWindowEasyCorrect::rotateCW);
    connect(counter, &QPushButton::clicked, this, &ETEditWindowEasyCorrect::rotateCCW);
    layout->addWidget(topBottom, 0, 0);
    layout->addWidget(leftRight, 0, 1);
    layout->setColumnStretch(2, 1);
    layout->addWidget(clockwise, 0, 3);
    layout->addWidget(counter, 0, 4);
    m_labCorrection = new QCheckBox(tr("Automatische Bildkorrektur des Labors einschalten (empfohlen)"), panel);
    m_labCorrection->setChecked(labCorrection);
    layout->addWidget(m_labCorrection, 1, 0, 1, 6);
    return panel;
}

// Hiding the box does not change its state; labCorrection still answers with it.
void ETEditWindowEasyCorrect::setLabCorrectionVisible(bool visible)
{
    m_labCorrection->setVisible(visible);
}

bool ETEditWindowEasyCorrect::labCorrection() const
{
    return m_labCorrection->isChecked();
}

void ETEditWindowEasyCorrect::rotateCW()
{
    m_quarterTurns += 1;
    updatePreview();
}

void ETEditWindowEasyCorrect::rotateCCW()
{
    // Three quarter turns clockwise equal one the other way, and the count never goes below zero
    // here. One click each way gives 1 + 3 = 4, a full circle.
    m_quarterTurns += 3;
    updatePreview();
}

// The button names the axis, not the direction: mirroring about the horizontal axis swaps top and
// bottom. A second click undoes the first.
void ETEditWindowEasyCorrect::mirrorHorizontal()
{
    m_mirrorTopBottom = !m_mirrorTopBottom;
    updatePreview();
}

void ETEditWindowEasyCorrect::mirrorVertical()
{
    m_mirrorLeftRight = !m_mirrorLeftRight;
    updatePreview();
}

void ETEditWindowEasyCorrect::effectChanged(int effect)
{
    m_effect = effect;
    // Keeps the buttons in step when this is called from code rather than by a click. setChecked
    // does not emit idClicked, so the slot is not entered again.
    if (QAbstractButton *button = m_effects->button(effect))
        button->setChecked(true);
    updatePreview();
}

void ETEditWindowEasyCorrect::modeChanged(int mode)
{
    // The tab index is stored as the mode itself, so the order of the addTab calls must match the
    // mode numbers of ETEasyCorrection.
    m_mode = mode;
    updatePreview();
}

bool ETEditWindowEasyCorrect::hasColourChanges() const
{
    return correction().hasColourChanges();
}

bool ETEditWindowEasyCorrect::hasChanges()
{
    return correction().hasChanges();
}

void ETEditWindowEasyCorrect::updatePreview()
{
    const bool colour = hasColourChanges();
    // A colour change of the customer's own switches the lab's automatic correction off and locks
    // the box; without one the box is switched on and free again.
    m_labCorrection->setChecked(!colour);
    m_labCorrection->setEnabled(!colour);
    ETEditWindow::updatePreview();
}

// Replaces the base's loop over single pixels, which maps colour to colour and so could neither
// turn nor mirror the picture.
QImage ETEditWindowEasyCorrect::applyChanges(const QImage &image)
{
    EasyCorrectWaitCursor wait;
    return correction().apply(image);
}

QColor ETEditWindowEasyCorrect::transformColor(const QColor &colour)
{
    return correction().transformColor(colour);
}

// The direct counterpart to the worker thread of accept: it reads and changes the full picture
// before returning. Null means there was no photo, no change to make or no picture to read.
ETImage *ETEditWindowEasyCorrect::applyToPhoto(ETImage *photo)
{
    if (!photo || !hasChanges())
        return nullptr;
    const QImage full = photo->image(ETImageCacheFullRes, 4, 0, nullptr);
    if (full.isNull())
        return nullptr;
    return ETImage::createFromQImage(applyChanges(full), photo);
}

// Returns true only if the window was accepted; labCorrection is written in that case alone.
// changed is set to null at the start and stays null after an acceptance without changes, so
// callers must check it even on true. Otherwise the caller owns the photo it receives.
bool ETEditWindowEasyCorrect::correctPhoto(ETImage *photo, bool *labCorrection, ETImage **changed, QWidget *parent)
{
    if (changed)
        *changed = nullptr;
    if (!photo)
        return false;
    const Script &script = easyCorrectScript();
    // Widgets need a QApplication in either case; only a script may go on where no window can be
    // shown to a customer.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || (!script && !ETUserReport::canShowWidgets())) {
        qWarning() << "ETEditWindowEasyCorrect::correctPhoto: no dialog can be shown here";
        return false;
    }
    ETEditWindowEasyCorrect window(parent, QImage(), labCorrection && *labCorrection);
    window.showPhoto(photo);
    bool accepted = false;
    if (script) {
        awaitPictureForScript(window);
        // The script stands for the customer up to the click on "Änderungen übernehmen".
        if (script(window)) {
            QEventLoop loop;
            connect(&window, &QDialog::finished, &loop, &QEventLoop::quit);
            window.accept();
            // accept may have closed the window already, with finished sent before the loop runs.
            // Waiting then would never end, so the loop starts only while a thread is at work.
            if (window.isApplying())
                loop.exec();
            // A dialog's result starts as Rejected, so an accept that was refused because the
            // picture never came counts as not accepted.
            accepted = window.result() == QDialog::Accepted;
        }
    } else {
        accepted = window.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return false;
    if (changed)
        *changed = window.takeChangedPhoto();
    if (labCorrection)
        *labCorrection = window.labCorrection();
    return true;
}

void ETEditWindowEasyCorrect::awaitPictureForScript(ETEditWindowEasyCorrect &window)
{
    // showPhoto has taken its first look already. If that settled the matter, no further signal
    // need come and the wait would only run out.
    if (window.picture() != Picture::Reading)
        return;
    QEventLoop loop;
    connect(&window, &ETEditWindowEasyCorrect::pictureLookedAt, &loop, [&window, &loop] {
        if (window.picture() != Picture::Reading)
            loop.quit();
    });
    // After 30000 ms the loop ends with the picture still in Reading. The loop is the timer's
    // context, so a timer left over does nothing once the loop is gone.
    QTimer::singleShot(kEasyCorrectScriptPatienceMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Applies to later calls of correctPhoto until it is replaced; an empty script brings the
// customer's window back.
void ETEditWindowEasyCorrect::setScriptForTests(Script script)
{
    easyCorrectScript() = std::move(script);
}
