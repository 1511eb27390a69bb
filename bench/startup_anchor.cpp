// The bare window the start-up benchmark compares the program with: a QApplication and an
// empty maximised QMainWindow that ends once its first frame is painted, as the program does
// with LUMO_EXIT_AFTER_FIRST_FRAME=1. It takes the size the program's window takes at a first
// start (nine tenths of the screen), so both paint a frame of the same size.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QWindow>

namespace {

class StartupAnchorWindow : public QMainWindow
{
protected:
    bool event(QEvent *event) override
    {
        const bool handled = QMainWindow::event(event);
        // The quit is queued so that the frame reaches the screen first.
        if (event->type() == QEvent::Paint && !m_painted && windowHandle() && windowHandle()->isExposed()) {
            m_painted = true;
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        }
        return handled;
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    StartupAnchorWindow window;
    window.setWindowTitle(QStringLiteral("anchor"));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        window.resize(screen->availableGeometry().size() * 9 / 10);
    window.showMaximized();
    return application.exec();
}
