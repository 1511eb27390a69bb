// The bare window the start-up benchmark compares the program with: a QApplication and an
// empty maximised QMainWindow that ends once its first frame is painted, as the program does
// with LUMO_EXIT_AFTER_FIRST_FRAME=1.

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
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
    window.showMaximized();
    return application.exec();
}
