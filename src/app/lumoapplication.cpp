#include "app/lumoapplication.h"

#include "app/etapplicationcontroller.h"
#include "app/etcommandline.h"
#include "app/etmainwindow.h"
#include "app/etprogramstarthandler.h"
#include "app/etrootapplication.h"
#include "autobook/etautobookbuildersimple.h"
#include "browse/etfiltersearch.h"
#include "calendar/etgeneratecalendarienaspdf.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etjobthread.h"
#include "core/etlogging.h"
#include "core/etnamealias.h"
#include "core/etplatformindependent.h"
#include "core/etresourcepicture.h"
#include "core/etrundirectory.h"
#include "core/etshutdown.h"
#include "core/etsysteminformation.h"
#include "core/etuserquestions.h"
#include "core/etuserreport.h"
#include "core/etversionconfig.h"
#include "document/etphotofuncalendarium.h"
#include "document/etphotofunpagelistmodel.h"
#include "editor/etphotofuncalendariumschemadialog.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "order/etordergroup.h"
#include "platform/jpegcodec/etpegasus.h"
#include "platform/signals/etterminationnotifier.h"
#include "transfer/etnetworkingaction.h"
#include "ui/etproductupdatewizard.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etrequestercontroller.h"
#include "ui/etsplash.h"

#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QSplashScreen>
#include <QTimer>
#include <QWindow>

namespace {

// Ends the program once the main window has painted a frame and the start is over (the
// event loop runs): the start-up benchmark's program sets it to time a start to the first
// window the customer can use. The splash screen's messages let the window paint
// while the start still builds, so the frame alone does not end it. The exit is queued, so
// the frame is on the screen before it is carried out.
class LumoFirstFrameExit : public QObject
{
public:
    using QObject::QObject;

    void loopStarted()
    {
        m_loopRunning = true;
        exitWhenDone();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || m_painted || !watched->isWidgetType())
            return false;
        const QWidget *window = static_cast<QWidget *>(watched)->window();
        if (!qobject_cast<const ETMainWindow *>(window) || !window->windowHandle()
            || !window->windowHandle()->isExposed())
            return false;
        m_painted = true;
        exitWhenDone();
        return false;
    }

private:
    void exitWhenDone()
    {
        if (!m_painted || !m_loopRunning || m_exitQueued)
            return;
        m_exitQueued = true;
        QMetaObject::invokeMethod(qApp, [] { ETShutdown::requestExit(0); }, Qt::QueuedConnection);
    }

    bool m_painted = false;
    bool m_loopRunning = false;
    bool m_exitQueued = false;
};

bool lumoExitAfterFirstFrame = false;

} // namespace

LumoApplication::LumoApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    // Taken once Qt has removed its own options, so that they stand beside arguments().
    for (int i = 0; i < argc; ++i)
        m_argumentBytes.append(QByteArray(argv[i]));
    setOrganizationName(QStringLiteral("Lumo Color"));
    setApplicationName(QStringLiteral("Tovalin"));
    // From the start, so that a request during the GUI's start is not lost.
    m_termination = new ETTerminationNotifier(this);
    connect(m_termination, &ETTerminationNotifier::terminationRequested, this,
            &LumoApplication::requestTermination);
}

void LumoApplication::requestTermination(int signalNumber)
{
    ETShutdown::requestExit(128 + signalNumber);
}

void LumoApplication::setExitAfterFirstFrame(bool exit)
{
    lumoExitAfterFirstFrame = exit;
}

void LumoApplication::connectCouponsToBasket()
{
    ETNetworkingActionCouponCheck::setBasketHook(
        [](const ETCoupon &coupon) { ETOrderGroup::instance()->applyCoupon(coupon); });
}

int LumoApplication::endStartForExit()
{
    ETApplicationController::endForExit();
    return ETShutdown::exitCode();
}

int LumoApplication::run()
{
    const QStringList arguments = QCoreApplication::arguments();
    ETApplicationController::installHooks();
    // Decided before anything reads a configuration: a broken file must not open a box in a
    // run that nobody watches.
    if (ETCommandLine::requestsBatchRun(arguments)) {
        ETRequesterController::setBatchMode(true);
        // The questions of the lower floors are answered and logged as every box of a batch run.
        ETUserQuestions::setInstance(ETRequesterController::instance());
        // Batch runs have no event loop to deliver the request: the signals end them at once.
        delete m_termination;
        m_termination = nullptr;
    } else {
        ETRequesterController::installUserReport();
        ETShutdown::setExitHandler(&ETApplicationController::exitProgram);
    }

    // What crashed runs left in the temporary folder goes at every start, also in a run
    // that makes no run directory of its own.
    ETRunDirectory::removeStale();
    ETJobThread::instance();
    connectCouponsToBasket();
    logSystemInformation();
    // "default.xml" is read here, from the resource directory as it is before -R.
    const ETApplicationConfig *config = ETApplicationConfig::instance();
    setPegasusJpegFactors(config->pegasusChrominance(), config->pegasusLuminance());

    const ETCommandLineResult commandLine = ETCommandLine::parseCommandLine(arguments, m_argumentBytes);
    if (commandLine.exitNow) {
        ETShutdown::runSteps();
        return commandLine.exitCode;
    }

    int result = 0;
    if (commandLine.autoBookRequested) {
        // The book is laid out as its pictures show, as the editor and the lab show them: a
        // picture stored sideways is turned by its EXIF orientation before its frame is chosen.
        ETConfigGeneral::instance()->useExifOrientation = true;
        result = runBatchBook();
    } else if (commandLine.productUpdateRequested) {
        result = ETProductUpdateWizard::instance()->exec() ? 0 : 1;
    } else if (commandLine.calendarPdfRequested) {
        result = ETGenerateCalendarienAsPDF::instance()->run(arguments);
    } else {
        ETConfigGeneral::instance()->useExifOrientation = true;
        result = startGui(commandLine.firstArgument);
    }
    // Batch runs end here; the GUI has run the steps already unless its loop ended otherwise.
    ETShutdown::runSteps();
    // A look-alike search dropped at the end may still read a picture, and the photos it reads
    // go with the program's objects. The window is gone and everything is saved: a picture of
    // the disk is done within a moment; one on a share that does not answer is not waited for.
    QGuiApplication::sync();
    if (!ETFilterSearch::waitForThreadsLeftBehind(std::chrono::seconds(2)))
        qCWarning(lumoApp, "A look-alike search still reads a picture; the program ends without it.");
    qCDebug(lumoApp, "Der TVL meldet sich ab. +drop");
    return result;
}

int LumoApplication::runBatchBook()
{
    // What the run would have shown in a box is said as its other lines are.
    ETUserReport::setBatchOption(QStringLiteral("-Q"));
    ETAutoBookBuilderSimple *builder = ETAutoBookBuilderSimple::instance();
    const ETProductType type(builder->bookTypeName());
    // The book starts as the product of the type would start in the editor.
    const ETProductFotoBook *product = ETProductRegistry::instance()->fotoBookProduct(type, 26);
    ETPhotoFunTemplate *start = product ? product->photoFunTemplate() : nullptr;
    if (!start) {
        qWarning().noquote() << QStringLiteral("-Q: no photo book %1 or no template for it").arg(builder->bookTypeName());
        return -1;
    }
    ETPhotoFunPageListModel *pages = ETPhotoFunControllerFotoBook::instance()->pageListModel();
    if (!pages)
        return -1;
    pages->setTemplate(start, false, nullptr);
    if (!builder->build(type) || !builder->writeOrder()) {
        // A folder whose name is in other bytes is read through its alias; the line names it
        // as the customer knows it.
        const QString folder = builder->directory().absolutePath();
        if (!builder->errorTold())
            qWarning().noquote() << QStringLiteral("-Q: %1").arg(builder->errorText().replace(folder, ETNameAlias::shownPath(folder)));
        return -1;
    }
    return 0;
}

void LumoApplication::splashVersionText(QPaintDevice *picture)
{
    QPainter painter(picture);
    QFont font(QStringLiteral("Arial Bold"), 9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(ETAppearanceConfig::instance()->color(ETAppearanceConfig::SplashScreenColorTextBackground));
    painter.setBrush(Qt::NoBrush);
    painter.drawText(QRect(20, 230, 230, 20), Qt::AlignCenter,
                     tr("Version") + QStringLiteral(": ") + ETVersionConfig::instance()->twoDigitVersion());
}

int LumoApplication::startGui(int firstArgument)
{
    const QStringList arguments = QCoreApplication::arguments();
    LumoFirstFrameExit *firstFrameExit = nullptr;
    if (lumoExitAfterFirstFrame) {
        firstFrameExit = new LumoFirstFrameExit(this);
        installEventFilter(firstFrameExit);
    }
    // Editing a calendar grid's content opens its settings dialog.
    ETPhotoFunCalendarium::setSchemaDialogHook([](ETPhotoFunCalendarium *area) {
        ETPhotoFunCalendariumSchemaDialog dialog(area);
        dialog.exec();
    });
    const QString splashFile = ETPlatformIndependent::instance()->resolvePath(QStringLiteral("splashscreen/content.png"));
    QPixmap picture = ETResourcePicture::readPixmap(splashFile);
    // Without its picture the start goes on without a splash screen rather than not at all.
    QSplashScreen *splash = nullptr;
    if (picture.isNull()) {
        qWarning().noquote() << QStringLiteral("cannot load the splash screen %1").arg(splashFile);
    } else {
        splashVersionText(&picture);
        splash = new QSplashScreen(picture, Qt::WindowStaysOnTopHint);
        splash->setAttribute(Qt::WA_DeleteOnClose);
        ETSplash::instance()->setSplashScreen(splash);
        splash->show();
        ETSplash::instance()->showMessage(tr("Starten der Applikation"));
    }
    // A request of the system before the main window shows ends the start where it is: here,
    // at the steps of the window's build, or once it is built.
    const auto endTheStart = [this, splash] {
        if (splash)
            splash->close();
        return endStartForExit();
    };
    if (ETApplicationController::startIsToEnd())
        return endTheStart();

    ETProgramStartHandler *startHandler = ETProgramStartHandler::instance();
    const bool startDirectoryMode = ETConfigGeneral::instance()->startDirectoryMode;
    if (startDirectoryMode) {
        const ETCommandLine::StartDirectory start = ETCommandLine::enterStartDirectoryMode(arguments, firstArgument);
        startHandler->setStartDirectory(start.directory, start.productId);
    }
    ETRootApplication *root = ETRootApplication::instance();
    root->start();
    if (ETApplicationController::startIsToEnd())
        return endTheStart();
    if (!startDirectoryMode)
        startHandler->setStartFiles(ETCommandLine::collectStartFiles(arguments, firstArgument));
    connect(this, &QCoreApplication::aboutToQuit, ETOrderGroup::instance(), &ETOrderGroup::removeAll);
    if (splash)
        splash->finish(ETRoot::mainWindow());
    root->startupFinished();
    startHandler->start();
    startHandler->resumeInterruptedUpload();

#ifdef Q_OS_WIN
    const QString osName = ETPlatformIndependent::instance()->osName();
    // The operating systems the fonts of the photo books print correctly on.
    const bool supported = osName.contains(QLatin1String("2000")) || osName.contains(QLatin1String("XP"))
        || osName.contains(QLatin1String("Vista"));
    if (!supported)
        ETRequesterController::instance()->warnUnsupportedOs(osName);
#endif
    // A request while a start-up box was open closed the box; the start ends here.
    if (ETShutdown::exitRequested())
        return endStartForExit();
    ETProgramUpdateController::instance()->checkAtStart();
    QTimer::singleShot(0, this, &ETApplicationController::eventLoopStarted);
    if (firstFrameExit)
        QTimer::singleShot(0, firstFrameExit, [firstFrameExit] { firstFrameExit->loopStarted(); });
    const int result = exec();
    // The main window's close quits the loop as well; the requested code wins over that.
    return ETShutdown::exitRequested() ? ETShutdown::exitCode() : result;
}
