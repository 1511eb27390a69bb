#pragma once

#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QString>

class ETTerminationNotifier;
class QPaintDevice;

// The program's application object: one per process, created by main. run() is the whole
// life of the program after that: the job thread, the system information, the configuration,
// the command line, then one batch mode or the GUI, and the farewell line.
//
// On Windows the program suppresses the shell's AutoPlay while it runs; Linux desktops have
// no such query, so there is nothing to answer here. A termination request of the system
// (SIGTERM, SIGINT) is an exit request with the code 128 + signal: it closes the open boxes
// and ends the GUI through the main window's close without asking the mode, also while a
// start-up box is open; batch runs keep the default handling.
class LumoApplication : public QApplication
{
    Q_OBJECT

public:
    LumoApplication(int &argc, char **argv);

    // The process's exit code.
    int run();

    // The GUI start with the arguments from `firstArgument` on; the event loop's result.
    int startGui(int firstArgument);

    // The batch photo book whose description the command line read (-Q): the book of the
    // description's type is built, put into the basket and prepared, and the order texts are
    // written; 0 on success, -1 on any failure. Shows no window and asks nothing.
    static int runBatchBook();

    // Paints "Version: <two-digit version>" onto the splash picture.
    static void splashVersionText(QPaintDevice *picture);

    // A termination request of the system: an exit request with the code a shell reports
    // for a process that the signal ended (128 + signal).
    static void requestTermination(int signalNumber);

    // A coupon the server accepted goes onto the basket order it discounts most.
    static void connectCouponsToBasket();

    // The GUI ends itself once the main window painted its first frame and the start is over:
    // the start-up benchmark's program times a start so. Set before the program starts.
    static void setExitAfterFirstFrame(bool exit);

private:
    // The end of a start that saw an exit request: the shut-down without the event loop.
    int endStartForExit();

    ETTerminationNotifier *m_termination = nullptr;
    // The arguments as the system gave them, one for each of arguments(): a name in other
    // bytes survives only here.
    QList<QByteArray> m_argumentBytes;
};
