#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QTemporaryDir>

class ETProductAbstract;

// A resource directory of its own for the start-screen tests: a "default.xml" with a
// photo-print (1) and a photo-book (2) key account, the pictures the fixture layouts name,
// and a help folder. The singletons that read resources start afresh; leaving the scope
// restores the default resource directory. A layout failure is recorded instead of
// ending the test process.
class StartScreenResources
{
public:
    StartScreenResources();
    ~StartScreenResources();

    QString path() const { return m_dir.path(); }
    bool write(const QString &name, const QByteArray &bytes);
    // Copies tests/data/ui/startscreen/<fixture> to "startscreen/layout.xml".
    bool useLayout(const QString &fixture);
    // Adds a product of the key account to the registry; with an article id for store
    // pick-up when orderable.
    ETProductAbstract *addProduct(int keyAccountId, const QString &visibleName, const QString &typeCode,
                                  bool orderable = true);
    // Adds a photo book of the album code ("ALB6_24") with one price in cents.
    ETProductAbstract *addFotoBook(const QString &typeCode, int cents);

    // The exit code of the last layout failure; -1 when none happened.
    static int exitCode;
    // The colour of "product.png".
    static const QColor productColor;

private:
    void resetSingletons();

    QTemporaryDir m_dir;
};
