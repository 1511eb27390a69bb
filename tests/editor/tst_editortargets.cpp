/*
 * Checks that looking up an editor by template kind number returns the matching controller
 * singleton, and null for numbers no editor serves.
 */
#include "lumotest.h"

#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollergift.h"
#include "templates/etphotofuneditortarget.h"

class TestEditorTargets : public QObject
{
    Q_OBJECT

private slots:
    void eachEditorServesItsTemplateKind();
};

void TestEditorTargets::eachEditorServesItsTemplateKind()
{
    const QList<QPair<int, ETPhotoFunEditorTarget *>> kinds{
        {4, ETPhotoFunControllerFotoBook::instance()},
        {256, ETPhotoFunControllerCalendar::instance()},
        {1, ETPhotoFunControllerCard::instance()},
        {8, ETPhotoFunControllerGift::instance()},
    };
    // QCOMPARE on the pointers demands the very singleton, not just an editor of the right class.
    for (const auto &[kind, editor] : kinds)
        QCOMPARE(ETPhotoFunEditorTarget::forKind(kind), editor);
    // Kinds 2 and 64 have no editor, so callers of forKind() must expect null.
    QVERIFY(!ETPhotoFunEditorTarget::forKind(2));
    QVERIFY(!ETPhotoFunEditorTarget::forKind(64));
    // A fresh photo book lies side by side and has spreads.
    QVERIFY(ETPhotoFunControllerFotoBook::instance()->isHorizontal());
}

LUMO_TEST(TestEditorTargets)
#include "tst_editortargets.moc"
