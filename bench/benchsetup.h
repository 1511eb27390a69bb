#pragma once

// Set-up shared by the benchmarks: a per-user home of their own, the best time of rounds,
// the photo book offers the catalogue knows.

#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"

#include <QApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

// Points the per-user data, settings and (when given) cache folders elsewhere, so a run
// neither reads nor changes the user's own. Call before the application object exists.
inline void setBenchHome(const QString &dataFolder, const QString &configFolder, const QString &cacheFolder = QString())
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configFolder));
    if (!cacheFolder.isEmpty())
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheFolder));
}

// No window system unless the caller chose one. Call before the application object exists.
inline void setBenchOffscreenUnlessSet()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The widget application of a document benchmark: per-user data, settings and cache in a
// folder of its own, offscreen unless a platform is chosen, messages logged instead of
// asked, the shipped resources.
class BenchWidgetApplication
{
public:
    BenchWidgetApplication(int &argc, char **argv)
        : m_homeSet(setHome(m_home))
        , m_application(argc, argv)
    {
        ETUserReport::setBatchMode(true);
        ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    }

private:
    static bool setHome(const QTemporaryDir &home)
    {
        setBenchHome(home.path(), home.path(), home.path());
        setBenchOffscreenUnlessSet();
        return home.isValid();
    }

    QTemporaryDir m_home;
    bool m_homeSet;
    QApplication m_application;
};

// The best of rounds runs of the work, in milliseconds.
inline double benchBestMilliseconds(int rounds, const std::function<void()> &work)
{
    double best = 1e300;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// A photo book offer "ALB15_<pages>" of that many pages in the product registry.
inline void addBenchFotoBookOffer(int pages)
{
    QDomDocument document;
    document.setContent(QStringLiteral("<product visible_name=\"Buch %1\"><order_txt_lines><l>TYPE=ALB15_%1</l>"
                                       "</order_txt_lines><size pages=\"%1\"/><printfun_info type=\"ALB15_%1\"/>"
                                       "</product>")
                            .arg(pages));
    ETProductRegistry::instance()->addProduct(new ETProductFotoBook(1, document.documentElement()));
}
