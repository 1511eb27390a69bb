#include "lumotestutil.h"

#include <QApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

QString LumoTest::dataPath(const QString &relative)
{
    return QStringLiteral(LUMO_TEST_DATA_DIR) + QLatin1Char('/') + relative;
}

QString LumoTest::shippedResource(const QString &relative)
{
    return QStringLiteral(LUMO_SOURCE_RESOURCES_DIR) + QLatin1Char('/') + relative;
}

QString LumoTest::lumoBinary()
{
    return QStringLiteral(LUMO_BINARY);
}

QDomElement LumoTest::parseElement(const QString &xml)
{
    QDomDocument document;
    if (!document.setContent(xml))
        return QDomElement();
    return document.documentElement();
}

bool LumoTest::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

void LumoTest::hideBrowserWaitBox()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("ETBrowserWaitBox"))
            widget->hide();
    }
}
