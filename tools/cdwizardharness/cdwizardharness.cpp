// The order CD wizards and the resumption of a cut-off upload on a basket of prints, for
// looking at the pages by eye against a running local order server:
//   cdwizardharness <road> <controller address> <picture folder>
// road: "mail" (the CD sent by mail), "store" (the CD for a store), "upload" (an online
// order of the basket, to be ended mid-upload from outside) or "start" (the program's start
// check that offers a cut-off upload again). The customer is signed on in code, as the login
// and form pages leave him; every box is a real one. Use a per-user data directory of its
// own (XDG_DATA_HOME) holding the server's CA as "lumo/ca-bundle.crt".

#include "app/etapplicationcontroller.h"
#include "app/etprogramstarthandler.h"
#include "catalog/etcoupon.h"
#include "catalog/etproductregistry.h"
#include "core/etapplicationconfig.h"
#include "core/etconfignetwork.h"
#include "items/etimage.h"
#include "items/etimagediskhandlingpool.h"
#include "items/etitemregistry.h"
#include "order/etcustomer.h"
#include "order/etordergroup.h"
#include "transfer/etnetworking.h"
#include "transfer/etnetworkingcontroller.h"
#include "transfer/etnetworkingfactory.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>
#include <memory>

namespace {

QString harnessPicture(const QDir &folder, int number)
{
    QImage picture(1800, 1200, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 1200);
    sky.setColorAt(0, QColor::fromHsv((number * 67) % 360, 110, 250));
    sky.setColorAt(1, QColor::fromHsv((number * 67 + 40) % 360, 160, 120));
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(250, 240, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(400 + number * 150, 380), 160, 160);
    painter.end();
    const QString path = folder.filePath(QStringLiteral("bild%1.jpg").arg(number));
    picture.save(path, "JPEG", 90);
    return path;
}

bool harnessSignOn()
{
    ETNetworkingController signOn(ETNetworkingFactory::createLoginActions(
        1, QStringLiteral("kunde@lumo.example"), QStringLiteral("lumo"), ETCoupon()));
    return signOn.runWithProgress();
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Lumo Color"));
    app.setApplicationName(QStringLiteral("Tovalin"));
    if (argc != 4) {
        std::fprintf(stderr, "usage: cdwizardharness mail|store|upload|start <controller address> <picture folder>\n");
        return 2;
    }
    const QString road = QString::fromLocal8Bit(argv[1]);
    ETRequesterController::installUserReport();
    ETApplicationController::installHooks();
    ETApplicationConfig::instance()->setProtocol(QStringLiteral("2.0"));
    ETApplicationConfig::instance()->setServer(QString::fromLocal8Bit(argv[2]));
    ETConfigNetwork::instance()->httpProxyChoice = QStringLiteral("no");

    ETCustomer *customer = ETCustomer::instance();
    customer->setValue(QStringLiteral("email"), QStringLiteral("kunde@lumo.example"));
    customer->setValue(QStringLiteral("password"), QStringLiteral("lumo"));
    customer->setValue(QStringLiteral("salutation"), QStringLiteral("Frau"));
    customer->setValue(QStringLiteral("firstname"), QStringLiteral("Erika"));
    customer->setValue(QStringLiteral("lastname"), QStringLiteral("Muster"));
    customer->setValue(QStringLiteral("street"), QStringLiteral("Domplatz 1"));
    customer->setValue(QStringLiteral("zip"), QStringLiteral("50667"));
    customer->setValue(QStringLiteral("city"), QStringLiteral("Köln"));
    customer->setValue(QStringLiteral("country"), QStringLiteral("Deutschland"));

    if (road == QLatin1String("start"))
        return ETProgramStartHandler::instance()->resumeInterruptedUpload() ? 0 : 1;

    const QDir folder(QString::fromLocal8Bit(argv[3]));
    ETProductRegistry *registry = ETProductRegistry::instance();
    ETOrderGroup *basket = ETOrderGroup::instance();
    const struct {
        const char *product;
        unsigned quantity;
    } lines[] = {{"10x15 cm", 2}, {"10x15 cm", 1}, {"13x18 cm", 1}, {"20x30 cm", 1}, {"10x15 cm", 3}};
    int number = 0;
    for (const auto &line : lines) {
        ETImage *photo = ETItemRegistry::imageForFile(QFileInfo(harnessPicture(folder, ++number)));
        ETProductAbstract *product = registry->productWithName(QString::fromLatin1(line.product), 1);
        if (!photo || !product || !basket->addItem(photo, product, line.quantity, -1)) {
            std::fprintf(stderr, "cannot put %s into the basket\n", line.product);
            return 1;
        }
    }
    ETWizardFactoryApplication factory;
    std::unique_ptr<ETOrderWizard> wizard;
    if (road == QLatin1String("mail")) {
        basket->setInputSource(1);
        basket->setDeliveryType(3);
        if (!harnessSignOn())
            return 1;
        wizard.reset(factory.createOrderWizard());
        wizard->setOrderBranch(true);
    } else if (road == QLatin1String("store")) {
        basket->setInputSource(1);
        basket->setDeliveryType(0);
        wizard.reset(factory.createOrderWizard());
    } else if (road == QLatin1String("upload")) {
        basket->setInputSource(0);
        basket->setDeliveryType(3);
        if (!harnessSignOn())
            return 1;
        basket->setOrderSelected(1, true);
        wizard.reset(factory.createOrderWizard());
        wizard->setOrderBranch(true);
    } else {
        std::fprintf(stderr, "unknown road %s\n", argv[1]);
        return 2;
    }
    const int result = wizard->exec();
    std::fprintf(stdout, "wizard %s\n", result == QDialog::Accepted ? "accepted" : "rejected");
    return 0;
}
