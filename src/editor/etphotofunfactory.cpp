#include "editor/etphotofunfactory.h"

#include "app/etprogrammode.h"
#include "app/etprogrammodeid.h"
#include "core/etappearanceconfig.h"
#include "document/etphotofunmodel.h"
#include "editor/etphotofuncontroller.h"
#include "editor/etphotofuncontrollerfotobook.h"
#include "editor/etphotofuncontrollercalendar.h"
#include "editor/etphotofuncontrollercard.h"
#include "editor/etphotofuncontrollergift.h"
#include "ui/etheadlinecontroller.h"

#include <QLabel>
#include <QVBoxLayout>

ETPhotoFunFactory::ETPhotoFunFactory(const char *name, ETPhotoFunController *controller, int modeId,
                                     bool multiSelection, const QString &title)
    : ETModeFactory(name, controller)
    , m_editor(controller)
    , m_modeId(modeId)
    , m_multiSelection(multiSelection)
    , m_title(title)
{
}

void ETPhotoFunFactory::build()
{
    ETProgramMode *mode = programMode(m_modeId);
    mode->addPage(createPage());
    mode->setController(m_editor);
    mode->setModeButton(ETHeadlineController::instance()->homeButton());
    mode->setMultiSelectionPossible(m_multiSelection);
    connect(mode, &ETProgramMode::modeActivation, m_editor, &ETPhotoFunController::modeActivated);
}

// The page names the product being designed; the pages view and the page list take its
// place once the editor's views exist.
QWidget *ETPhotoFunFactory::createPage()
{
    auto *page = new QWidget(parentWidget());
    applyAppearanceColor(page, ETAppearanceConfig::MainBackgroundColor);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    auto *title = new QLabel(QStringLiteral("<h2>%1</h2>").arg(m_title.toHtmlEscaped()), page);
    auto *details = new QLabel(page);
    details->setObjectName(QStringLiteral("editorDocumentLabel"));
    layout->addWidget(title);
    layout->addWidget(details);
    layout->addStretch(1);

    ETPhotoFunController *editor = m_editor;
    const auto describe = [editor, details]() {
        const ETPhotoFunModel *document = editor->model();
        if (!document) {
            details->clear();
            return;
        }
        QString text = tr("Produkt: %1").arg(document->productType().toString());
        if (document->numberOfPages() > 0)
            text += QLatin1Char('\n') + tr("%1 Seiten").arg(document->numberOfPages());
        if (!document->fileInfo().fileName().isEmpty())
            text += QLatin1Char('\n') + tr("Projekt: %1").arg(document->fileInfo().fileName());
        details->setText(text);
    };
    connect(editor, &ETPhotoFunController::modelChanged, details, describe);
    describe();
    return page;
}

ETPhotoFunFactoryFotoBook::ETPhotoFunFactoryFotoBook()
    : ETPhotoFunFactory("fotobook", ETPhotoFunControllerFotoBook::instance(), ModeFotoBookEditor, true,
                        tr("Fotobuch gestalten"))
{
}

ETPhotoFunFactoryFotoBook *ETPhotoFunFactoryFotoBook::instance()
{
    static ETPhotoFunFactoryFotoBook *s_instance = new ETPhotoFunFactoryFotoBook;
    return s_instance;
}

ETPhotoFunFactoryCalendar::ETPhotoFunFactoryCalendar()
    : ETPhotoFunFactory("calendar", ETPhotoFunControllerCalendar::instance(), ModeCalendarEditor, true,
                        tr("Kalender gestalten"))
{
}

ETPhotoFunFactoryCalendar *ETPhotoFunFactoryCalendar::instance()
{
    static ETPhotoFunFactoryCalendar *s_instance = new ETPhotoFunFactoryCalendar;
    return s_instance;
}

ETPhotoFunFactoryGift::ETPhotoFunFactoryGift()
    : ETPhotoFunFactory("gift", ETPhotoFunControllerGift::instance(), ModeGiftEditor, false,
                        tr("Geschenk gestalten"))
{
}

ETPhotoFunFactoryGift *ETPhotoFunFactoryGift::instance()
{
    static ETPhotoFunFactoryGift *s_instance = new ETPhotoFunFactoryGift;
    return s_instance;
}

ETPhotoFunFactoryCard::ETPhotoFunFactoryCard()
    : ETPhotoFunFactory("card", ETPhotoFunControllerCard::instance(), ModeCardEditor, false,
                        tr("Grußkarte gestalten"))
{
}

ETPhotoFunFactoryCard *ETPhotoFunFactoryCard::instance()
{
    static ETPhotoFunFactoryCard *s_instance = new ETPhotoFunFactoryCard;
    return s_instance;
}
