/*
 * Gives a template test folders of its own and puts the process-wide state back afterwards. The
 * constructor fills a temporary folder with configuration files, points the resource directories
 * at it, empties the per-user folder and then resets the singletons, so that what they read next
 * comes from the new place. The destructor repeats the clean-up with the default directories
 * restored. Package files are to be written after construction and before loadRegistry(), which
 * reads them while it runs.
 */
#include "photofunfixture.h"

#include "lumotestutil.h"

#include "catalog/etproductregistry.h"
#include "catalog/etproducttypeconfigcalendar.h"
#include "catalog/etproducttypeconfigfotobook.h"
#include "catalog/etproducttypeconfiggift.h"
#include "core/etappearanceconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "templates/etphotofuncontentfactory.h"
#include "templates/etphotofunfiles.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"

#include <QDir>
#include <QFile>

PhotoFunFixture::PhotoFunFixture()
{
    // The configuration that template reading and product lookups consult.
    QDir().mkpath(m_dir.filePath(QStringLiteral("icons/photofun")));
    // QFile::copy creates no folders, so icons/photofun has to exist by now for the last entry.
    for (const char *name : {"default.xml", "appearance.xml", "paymentinfo.xml", "transferlist.1.xml",
                             "transferlist.2.xml", "transferlist.3.xml", "transferlist.4.xml", "fotobook.xml",
                             "calendar.xml", "gift.xml", "icons/photofun/bookbackground.png"}) {
        const QString file = QLatin1String(name);
        QFile::copy(LumoTest::shippedResource(file), m_dir.filePath(file));
    }
    ETPlatformIndependent::setResourceDirectory(m_dir.path());
    ETPlatformIndependent::setResourceDirectoryCopy(m_dir.path());
    // An empty relative path names the "photofun" folder itself; the rest of the user data
    // directory stays.
    QDir(userPath(QString())).removeRecursively();
    resetSingletons();
}

PhotoFunFixture::~PhotoFunFixture()
{
    // userPath() asks ETPlatformIndependent for the directory, so the folder goes before that
    // state is reset.
    QDir(userPath(QString())).removeRecursively();
    ETPlatformIndependent::resetForTests();
    resetSingletons();
}

QString PhotoFunFixture::shippedPath(const QString &relative) const
{
    return m_dir.path() + QStringLiteral("/photofun/") + relative;
}

QString PhotoFunFixture::userPath(const QString &relative)
{
    return ETPlatformIndependent::userDataDirectory() + QStringLiteral("/photofun/") + relative;
}

bool PhotoFunFixture::writeShipped(const QString &relative, const QByteArray &bytes) const
{
    return LumoTest::writeFile(shippedPath(relative), bytes);
}

bool PhotoFunFixture::writeUser(const QString &relative, const QByteArray &bytes)
{
    return LumoTest::writeFile(userPath(relative), bytes);
}

bool PhotoFunFixture::writePicture(const QString &path, const QSize &size, const QColor &colour)
{
    // QImage::save creates no folders either, and the path may lie in a new sub-folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

ETPhotoFunTemplateRegistry *PhotoFunFixture::loadRegistry()
{
    // Resetting frees the templates of an earlier load, so pointers from a previous call dangle.
    // The factory goes with it to let content numbers start at 101 again.
    ETPhotoFunTemplateRegistry::resetForTests();
    ETPhotoFunContentFactory::resetForTests();
    ETPhotoFunTemplateRegistry *registry = ETPhotoFunTemplateRegistry::instance();
    registry->loadPackages(true);
    return registry;
}

QByteArray PhotoFunFixture::templates(const QByteArray &elements, const QByteArray &rootAttributes)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><templates " + rootAttributes + ">" + elements + "</templates>";
}

void PhotoFunFixture::resetSingletons()
{
    ETApplicationConfig::resetForTests();
    ETAppearanceConfig::resetForTests();
    ETProductRegistry::resetForTests();
    ETProductTypeConfigFotoBook::resetForTests();
    ETProductTypeConfigCalendar::resetForTests();
    ETProductTypeConfigGift::resetForTests();
    ETPhotoFunTemplateRegistry::resetForTests();
    ETThemeList::resetForTests();
    ETPhotoFunContentFactory::resetForTests();
}
