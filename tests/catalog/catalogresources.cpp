/*
 * Gives a test a temporary resource folder by redirecting both resource bases and then making the
 * configuration singletons forget what they read. A file written after a singleton has been read
 * takes effect only after another resetSingletons().
 */
#include "catalogresources.h"

#include "lumotestutil.h"

#include "catalog/etcurrency.h"
#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductgroupbuilder.h"
#include "catalog/ettransferconfig.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"

#include <QFile>

CatalogResources::CatalogResources()
{
    ETPlatformIndependent::setResourceDirectory(m_dir.path());
    ETPlatformIndependent::setResourceDirectoryCopy(m_dir.path());
    resetSingletons();
}

CatalogResources::~CatalogResources()
{
    ETPlatformIndependent::resetForTests();
    // m_dir is deleted after this body, so nothing read from it may stay cached.
    resetSingletons();
}

bool CatalogResources::write(const QString &name, const QByteArray &bytes)
{
    return LumoTest::writeFile(m_dir.path() + QLatin1Char('/') + name, bytes);
}

bool CatalogResources::copyShipped(const QString &name)
{
    // QFile::copy does not overwrite: a name already in the folder gives false.
    return QFile::copy(LumoTest::shippedResource(name), m_dir.path() + QLatin1Char('/') + name);
}

void CatalogResources::resetSingletons()
{
    ETApplicationConfig::resetForTests();
    ETCurrencyConfig::resetForTests();
    ETTransferConfig::resetForTests();
    ETKeyAccountManager::resetForTests();
    ETProductGroupBuilder::resetForTests();
}
