/*
 * Checks which wizard the factory builds for a given basket. A subclass of the real factory
 * replaces the three creators with ones that return a plain wizard carrying a name, so
 * createOrderWizard() makes its own choice and the test reads the result from objectName(). Each
 * row sets the input source and delivery type on the shared basket, builds once, and then looks at
 * the name, the customer signal, the recorded message boxes and the basket. Since these are shared
 * objects, init() and cleanup() clear answers, fixture and customer around each row.
 */
#include "lumotest.h"
#include "../order/orderfixture.h"

#include "order/etcustomer.h"
#include "order/etordergroup.h"
#include "ui/etrequestercontroller.h"
#include "wizard/etorderwizard.h"
#include "wizard/etwizardfactory.h"

#include <QDialog>

#include <memory>

namespace {

// The program's factory with wizards that only say which way they were built for.
class WizardFactoryWays : public ETWizardFactoryApplication
{
    Q_OBJECT

public:
    ETOrderWizard *createOnlineWizard() override { return named(QStringLiteral("online")); }
    ETOrderWizard *createCDMailOrderWizard() override { return named(QStringLiteral("CD by mail")); }
    ETOrderWizard *createCDStoreWizard() override { return named(QStringLiteral("CD at a store")); }

private:
    static ETOrderWizard *named(const QString &way)
    {
        auto *wizard = new ETOrderWizard;
        wizard->setObjectName(way);
        return wizard;
    }
};

} // namespace

// The wizard factory picks the wizard by the basket's input source and delivery type.
class TestWizardFactory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void wizardForTheOrderWay_data();
    void wizardForTheOrderWay();

private:
    std::unique_ptr<OrderFixture> m_fixture;
};

void TestWizardFactory::init()
{
    ETRequesterController::clearAnswers();
    ETRequesterController::clearRecordedBoxes();
    m_fixture = std::make_unique<OrderFixture>();
    QVERIFY(m_fixture->isValid());
}

void TestWizardFactory::cleanup()
{
    ETRequesterController::clearAnswers();
    m_fixture.reset();
    ETCustomer::resetForTests();
}

void TestWizardFactory::wizardForTheOrderWay_data()
{
    QTest::addColumn<int>("inputSource");
    QTest::addColumn<int>("deliveryType");
    QTest::addColumn<QString>("wizard");

    QTest::newRow("online by mail") << 0 << 3 << "online";
    QTest::newRow("online, fetched at a store") << 0 << 0 << "online";
    QTest::newRow("CD by mail") << 1 << 3 << "CD by mail";
    QTest::newRow("CD by mail, paid by card") << 1 << 1 << "CD by mail";
    QTest::newRow("CD at a store") << 1 << 0 << "CD at a store";
    QTest::newRow("unknown input source") << 2 << 3 << "";
}

void TestWizardFactory::wizardForTheOrderWay()
{
    QFETCH(int, inputSource);
    QFETCH(int, deliveryType);
    QFETCH(QString, wizard);
    ETOrderGroup *basket = ETOrderGroup::instance();
    basket->setInputSource(inputSource);
    basket->setDeliveryType(deliveryType);
    // Connections made by the screens of an earlier wizard are dropped.
    int countryChanges = 0;
    // This counter plays the part of such an earlier connection. It is made before
    // createOrderWizard() runs, so the emit further down leaves it at 0 only if building a wizard
    // has cut it.
    QObject::connect(ETCustomer::instance(), &ETCustomer::countryChanged, this, [&countryChanges] { ++countryChanges; });
    if (wizard.isEmpty()) {
        // Only the row with input source 2 expects no wizard, which is why the number can be fixed
        // in the text. Both the expected message and the answer to the box have to be in place
        // before the factory is called.
        QTest::ignoreMessage(QtCriticalMsg, "unknown InputSource in ETOrderTable: 2");
        ETRequesterController::queueAnswer(ETRequesterController::Ok);
    }

    WizardFactoryWays factory;
    const std::unique_ptr<QDialog> built(factory.createOrderWizard());
    // A null result counts as an empty name, which matches the empty column of the refused row.
    QCOMPARE(built ? built->objectName() : QString(), wizard);
    emit ETCustomer::instance()->countryChanged(QStringLiteral("Deutschland"));
    QCOMPARE(countryChanges, 0);
    // A way no wizard exists for is refused with a message; the basket keeps its choice.
    QCOMPARE(ETRequesterController::recordedBoxes().size(), wizard.isEmpty() ? 1 : 0);
    QCOMPARE(basket->inputSource(), inputSource);
    QCOMPARE(basket->deliveryType(), deliveryType);
}

LUMO_TEST(TestWizardFactory)
#include "tst_wizardfactory.moc"
