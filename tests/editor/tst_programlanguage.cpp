#include "lumotest.h"
#include "lumotestutil.h"

#include "../document/documentfixture.h"
#include "jpegfixtures.h"

#include "browse/etimagelistmodel.h"
#include "core/etapplicationconfig.h"
#include "core/etplatformindependent.h"
#include "core/etversionconfig.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "document/etphotofunpagelistmodel.h"
#include "editor/etphotofuncalendariumschemadialog.h"
#include "items/etimage.h"
#include "order/etordergroup.h"
#include "ui/etrequestercontroller.h"
#include "ui/etslider.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <memory>

// The texts that carry dates, months and numbers speak the edition's language (German for
// the shipped "default.xml"), even when the system's locale is C.
class TestProgramLanguage : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void datesMonthsAndNumbers();

private:
    QLocale m_before;
};

void TestProgramLanguage::init()
{
    m_before = QLocale();
    // A system without a language of its own.
    QLocale::setDefault(QLocale::c());
    ETPlatformIndependent::setResourceDirectory(LumoTest::shippedResource(QString()));
    ETApplicationConfig::resetForTests();
    ETOrderGroup::resetForTests();
}

void TestProgramLanguage::cleanup()
{
    ETOrderGroup::resetForTests();
    ETApplicationConfig::resetForTests();
    ETPlatformIndependent::resetForTests();
    QLocale::setDefault(m_before);
}

void TestProgramLanguage::datesMonthsAndNumbers()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    QCOMPARE(ETApplicationConfig::instance()->locale(), german);

    // The basket's title.
    QCOMPARE(ETOrderGroup::instance()->title(),
             QStringLiteral("Bestellung vom ") + german.toString(QDate::currentDate(), QLocale::ShortFormat));

    // The capture date of a picture in the thumbnail list's tooltip: 14 July 2006, 18:30.
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("aufnahme.jpg"));
    QVERIFY(LumoTest::writeFile(file, JpegFixture::standardJpeg()));
    ETImage photo{QFileInfo(file)};
    QVERIFY(LumoTest::factsKnown({&photo}));
    QVERIFY(ETImageListModel::informationText(&photo).endsWith(QStringLiteral("Bild aufgenommen am: 14.07.06 18:30")));

    // The build date on the about page.
    const std::unique_ptr<QWidget> about(ETRequesterController::instance()->about(nullptr));
    const QString buildDate = german.toString(ETVersionConfig::instance()->buildDate(), QLocale::ShortFormat);
    auto *aboutText = qobject_cast<QLabel *>(about.get());
    QVERIFY(aboutText);
    QVERIFY2(aboutText->text().contains(QStringLiteral(" erstellt am ") + buildDate), qPrintable(aboutText->text()));

    // A slider's value with a decimal comma.
    ETSlider slider(0, 200, Qt::Horizontal, nullptr, 100.0, 0.0, 2);
    slider.setValue(150);
    QCOMPARE(slider.valueText(), QStringLiteral("1,50"));

    // The month names of the calendar: in the page list and in the start month's field.
    DocumentFixture fixture;
    ETPhotoFunModelCalendar *calendar = fixture.calendar(2);
    calendar->setStartDate(QDate(2027, 1, 1));
    const QList<ETPhotoFunPage *> pages = calendar->pageListModel()->pages();
    QStringList names;
    for (qsizetype i = 2; i < pages.size(); ++i)
        names.append(calendar->pageListModel()->pageName(pages.at(i)));
    QVERIFY2(!names.isEmpty() && names.first() == german.standaloneMonthName(pages.at(2)->calendarDate().month()),
             qPrintable(names.join(QLatin1Char(','))));
    ETPhotoFunCalendariumSchemaDialog dialog(calendar);
    dialog.startMonthEdit()->setDate(QDate(2027, 3, 1));
    QCOMPARE(dialog.startMonthEdit()->findChild<QLineEdit *>()->text(), QStringLiteral("März"));
}

LUMO_TEST(TestProgramLanguage)
#include "tst_programlanguage.moc"
