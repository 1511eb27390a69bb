/*
 * Checks how a page's background keeps its templates, which ones push others out, which part of a
 * picture a page shows and when a template is painted once for a whole spread. Each test makes its
 * own document fixture, which also creates the templates, and mostly uses the page at index 3, the
 * left half of a spread whose right half is index 4. Templates are told apart by a type number,
 * and the background holds at most one for each type. The last test takes a memento, changes the
 * background and goes back.
 */
#include "documentfixture.h"
#include "lumotest.h"

#include "catalog/etproducttypeconfigfotobook.h"
#include "core/etplatformindependent.h"
#include "document/etphotofunbackground.h"
#include "document/etphotofunmodel.h"
#include "document/etphotofunpage.h"
#include "lumotestutil.h"
#include "templates/etphotofuntemplate.h"

class TestBackground : public QObject
{
    Q_OBJECT

private slots:
    void addingAndRemoving();
    void productTemplateReplacesBackgroundAndMask();
    void sizedTemplateMakesBackgroundPageSized();
    void qualityFactors();
    void templateRect_data();
    void templateRect();
    void paintsTemplatePerPage();
    void mementoRestoresTemplates();
};

void TestBackground::addingAndRemoving()
{
    DocumentFixture fixture;
    ETPhotoFunBackground *background = fixture.book(2)->pages().at(3)->background();
    ETPhotoFunTemplate *first = fixture.addTemplate(QStringLiteral("first"), 16);
    ETPhotoFunTemplate *second = fixture.addTemplate(QStringLiteral("second"), 16);
    ETPhotoFunTemplate *colour = fixture.addTemplate(QStringLiteral("colour"), 1);
    background->addTemplate(first);
    background->addTemplate(colour);
    background->addTemplate(second);
    // The background has one place per type, so the second template of type 16 has pushed out the
    // first.
    QCOMPARE(background->templateForType(16), second);
    // The list does not follow the order of adding: the type 1 template comes before the type 16
    // one, although a type 16 template was added first.
    QCOMPARE(background->templates(), (QList<ETPhotoFunTemplate *>{colour, second}));
    // The type 1 template is left out here, so this list is narrower than templates().
    QCOMPARE(background->contentTemplates(), QList<ETPhotoFunTemplate *>{second});
    // Not the stored one: nothing happens.
    background->removeTemplate(first);
    QCOMPARE(background->templateForType(16), second);
    background->removeTemplate(second);
    QCOMPARE(background->templateForType(16), nullptr);
    // Without a picture file a template is not kept.
    ETPhotoFunTemplate *noPicture = fixture.addTemplate(QStringLiteral("none"), 2);
    // The template is otherwise valid, so the missing file name alone is why the background does
    // not take it.
    noPicture->setFileName(QString());
    background->addTemplate(noPicture);
    QCOMPARE(background->templateForType(2), nullptr);
    // Removes whatever holds this type, without needing the pointer; removeTemplate above acts
    // only if the very same template is stored.
    background->removeTemplateOfType(1);
    QVERIFY(background->templates().isEmpty());
    QVERIFY(background->isEmpty());
}

void TestBackground::productTemplateReplacesBackgroundAndMask()
{
    DocumentFixture fixture;
    ETPhotoFunBackground *background = fixture.book(2)->pages().at(3)->background();
    background->addTemplate(fixture.addTemplate(QStringLiteral("colour"), 1));
    background->addTemplate(fixture.addTemplate(QStringLiteral("mask"), 2));
    // A type the product template must leave alone, so the test also notices if adding one simply
    // cleared everything.
    ETPhotoFunTemplate *layer = fixture.addTemplate(QStringLiteral("layer"), 32);
    background->addTemplate(layer);
    ETPhotoFunTemplate *product = fixture.addTemplate(QStringLiteral("product"), 4);
    product->setProductTypeName(QStringLiteral("ALB15"));
    background->addTemplate(product);
    // Types 1 and 2 are gone and type 32 has stayed. The product template, type 4, stands before
    // the layer although it was added later.
    QCOMPARE(background->templates(), (QList<ETPhotoFunTemplate *>{product, layer}));
}

void TestBackground::sizedTemplateMakesBackgroundPageSized()
{
    DocumentFixture fixture;
    ETPhotoFunBackground *background = fixture.book(2)->pages().at(3)->background();
    // Until a template brings a size, the background has a rectangle of 1 x 1 and not that of its
    // page.
    QCOMPARE(background->positionRect(), QRect(0, 0, 1, 1));
    ETPhotoFunTemplate *sized = fixture.addTemplate(QStringLiteral("sized"), 4);
    // No picture, but a size: the template itself is not kept, yet its total size still becomes
    // the background's. Checking the empty list and the rectangle together shows both halves of
    // this rule.
    sized->setFileName(QString());
    sized->setTotalSize(QSize(2100, 2970));
    background->addTemplate(sized);
    QCOMPARE(background->templates(), QList<ETPhotoFunTemplate *>());
    QCOMPARE(background->positionRect(), QRect(0, 0, 2100, 2970));
    QCOMPARE(background->size(), QSize(2100, 2970));
}

void TestBackground::qualityFactors()
{
    DocumentFixture fixture;
    ETPhotoFunBackground *background = fixture.book(2)->pages().at(3)->background();
    // The values of a background without templates.
    QCOMPARE(background->initialQualityFactor(), 1.0);
    QCOMPARE(background->qualityDegression(), 2.0);
    // Added first, so that the factors checked below must be picked from the content template and
    // not from whichever template comes first.
    background->addTemplate(fixture.addTemplate(QStringLiteral("colour"), 1));
    ETPhotoFunTemplate *content = fixture.addTemplate(QStringLiteral("content"), 4);
    content->setInitialQualityFactor(1.5);
    content->setQualityDegression(3);
    background->addTemplate(content);
    QCOMPARE(background->initialQualityFactor(), 1.5);
    QCOMPARE(background->qualityDegression(), 3.0);
    QVERIFY(!background->hasLockedTemplate());
}

// The picture is 2000 x 1000. In portrait and quadratic books each page gets its half, so the
// right page starts at x = 1000; landscape books use the whole picture on either page, and the
// slim format gets an empty rectangle.
void TestBackground::templateRect_data()
{
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<bool>("coverTemplate");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("portrait, right page") << "portrait" << 4 << false << QRect(1000, 0, 1000, 1000);
    QTest::newRow("portrait, left page") << "portrait" << 3 << false << QRect(0, 0, 1000, 1000);
    QTest::newRow("quadratic, right page") << "quadratic" << 4 << false << QRect(1000, 0, 1000, 1000);
    QTest::newRow("quadratic, left page") << "quadratic" << 3 << false << QRect(0, 0, 1000, 1000);
    QTest::newRow("landscape: whole picture") << "landscape" << 4 << false << QRect(0, 0, 2000, 1000);
    QTest::newRow("slim: nothing") << "portrait_slim" << 4 << false << QRect();
    // Same orientation and page as the first row. The template's page type alone switches from
    // half of the picture to the whole.
    QTest::newRow("cover template: whole") << "portrait" << 4 << true << QRect(0, 0, 2000, 1000);
}

void TestBackground::templateRect()
{
    QFETCH(QString, orientation);
    QFETCH(int, pageIndex);
    QFETCH(bool, coverTemplate);
    QFETCH(QRect, expected);
    DocumentFixture fixture;
    ETPhotoFunModel *book = fixture.book(2);
    // The orientation of the product type decides; the fixture's folder is read anew.
    const QString folder = ETPlatformIndependent::resourceDirectory();
    // Replaces the product description in the fixture's resource folder with a single album of the
    // wanted orientation.
    QVERIFY(LumoTest::writeFile(folder + QStringLiteral("/fotobook.xml"),
                                "<?xml version=\"1.0\"?><fotobooks><album name=\"ALB15\" orientation=\""
                                    + orientation.toLatin1()
                                    + "\"><usablesize width=\"2100\" height=\"2970\"/></album></fotobooks>"));
    // The configuration was already read when the fixture built its book; without the reset the
    // background would go on using the old orientation.
    ETProductTypeConfigFotoBook::resetForTests();
    ETPhotoFunBackground *background = book->pages().at(pageIndex)->background();
    ETPhotoFunTemplate *picture = fixture.addTemplate(QStringLiteral("picture"), 1);
    // 2 marks the template as one for covers, 16 as one for inner pages, where the halves apply.
    picture->setPageType(coverTemplate ? 2 : 16);
    background->addTemplate(picture);
    QCOMPARE(background->templateRect(QSize(2000, 1000)), expected);
    // A page in no spread, or a picture one wide, is used whole.
    QCOMPARE(background->templateRect(QSize(1, 1000)), QRect(0, 0, 1, 1000));
}

void TestBackground::paintsTemplatePerPage()
{
    DocumentFixture fixture;
    const QList<ETPhotoFunPage *> pages = fixture.book(2)->pages();
    ETPhotoFunTemplate *spread = fixture.addTemplate(QStringLiteral("spread"), 1);
    // Also true while neither page has a template of the type.
    QVERIFY(pages.at(3)->background()->paintsTemplatePerPage(1));
    pages.at(3)->background()->addTemplate(spread);
    QVERIFY(pages.at(3)->background()->paintsTemplatePerPage(1));
    pages.at(4)->background()->addTemplate(spread);
    // Only now do both pages carry the same template, so it can be painted once across the spread.
    // With one page alone, as before, it is still painted per page.
    QVERIFY(!pages.at(3)->background()->paintsTemplatePerPage(1));
    ETPhotoFunTemplate *single = fixture.addTemplate(QStringLiteral("single"), 1);
    // Pushes the shared template off the right page, as both have type 1. The left page no longer
    // has a partner and is painted for itself again, while the right one, with centring turned
    // off, is not.
    single->setDoNotCenter(true);
    pages.at(4)->background()->addTemplate(single);
    QVERIFY(pages.at(3)->background()->paintsTemplatePerPage(1));
    QVERIFY(!pages.at(4)->background()->paintsTemplatePerPage(1));
}

void TestBackground::mementoRestoresTemplates()
{
    DocumentFixture fixture;
    ETPhotoFunBackground *background = fixture.book(2)->pages().at(3)->background();
    ETPhotoFunTemplate *colour = fixture.addTemplate(QStringLiteral("colour"), 1);
    background->addTemplate(colour);
    // Taken while the colour template is the only one. The changes that follow add one template
    // and remove another, so going back has to undo both.
    const ETMementoPtr before = background->createMemento();
    background->addTemplate(fixture.addTemplate(QStringLiteral("layer"), 16));
    background->removeTemplate(colour);
    // Makes sure that the two states differ; otherwise a restore that does nothing could pass.
    QVERIFY(!before->equals(background->createMemento().get()));
    background->applyMemento(before.get());
    // The same pointer is expected and not a copy: the template must still exist when the memento
    // is applied, even after its removal from the background.
    QCOMPARE(background->templates(), QList<ETPhotoFunTemplate *>{colour});
}

LUMO_TEST(TestBackground)
#include "tst_background.moc"
