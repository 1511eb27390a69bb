#include "editor/etphotofuncontroller.h"

#include "app/etapplicationcontroller.h"
#include "document/etphotofunmodel.h"

ETPhotoFunController::ETPhotoFunController(int capabilityWord, int templateKindMask, ETPhotoFunModel *document)
    : ETController(capabilityWord | 3)
    , m_model(document)
    , m_templateKindMask(templateKindMask)
{
    ETApplicationController::addQuitHandler(this);
}

void ETPhotoFunController::resetSelection()
{
    m_doublePage = 0;
}

void ETPhotoFunController::setModel(ETPhotoFunModel *document)
{
    m_model = document;
    emit modelChanged();
    if (m_model)
        emit productTypeChanged(m_model->productType());
}

void ETPhotoFunController::setTheme(const ETTheme &theme)
{
    m_theme = theme;
    if (m_model)
        m_model->setThemeId(theme.id());
    emit themeChanged(theme);
}

ETTheme ETPhotoFunController::theme() const
{
    return m_theme;
}

void ETPhotoFunController::setTemplate(ETPhotoFunTemplate *photoFunTemplate, bool, ETPhotoFunPage *)
{
    if (!m_model)
        return;
    m_model->setTemplate(photoFunTemplate);
    emit modelChanged();
}

void ETPhotoFunController::activateFirstPage()
{
    m_doublePage = 0;
}

void ETPhotoFunController::gotoDoublePage(int index)
{
    m_doublePage = index;
}

ETProductType ETPhotoFunController::productType() const
{
    return m_model ? m_model->productType() : ETController::productType();
}

void ETPhotoFunController::aboutToQuit()
{
}

void ETPhotoFunController::modeActivated(bool)
{
}

// Capability words and template kinds of the four editors.
ETPhotoFunControllerFotoBook::ETPhotoFunControllerFotoBook()
    : ETPhotoFunController(969, 4, new ETPhotoFunModelFotoBook)
{
}

ETPhotoFunControllerFotoBook *ETPhotoFunControllerFotoBook::instance()
{
    static ETPhotoFunControllerFotoBook *s_instance = new ETPhotoFunControllerFotoBook;
    return s_instance;
}

void ETPhotoFunControllerFotoBook::createModel()
{
    setModel(new ETPhotoFunModelFotoBook);
}

ETPhotoFunControllerCalendar::ETPhotoFunControllerCalendar()
    : ETPhotoFunController(457, 4, new ETPhotoFunModelCalendar)
{
}

ETPhotoFunControllerCalendar *ETPhotoFunControllerCalendar::instance()
{
    static ETPhotoFunControllerCalendar *s_instance = new ETPhotoFunControllerCalendar;
    return s_instance;
}

void ETPhotoFunControllerCalendar::createModel()
{
    setModel(new ETPhotoFunModelCalendar);
}

ETPhotoFunControllerCard::ETPhotoFunControllerCard()
    : ETPhotoFunController(5, 1, new ETPhotoFunModelCard)
{
}

ETPhotoFunControllerCard *ETPhotoFunControllerCard::instance()
{
    static ETPhotoFunControllerCard *s_instance = new ETPhotoFunControllerCard;
    return s_instance;
}

void ETPhotoFunControllerCard::createModel()
{
    setModel(new ETPhotoFunModelCard);
}

ETPhotoFunControllerGift::ETPhotoFunControllerGift()
    : ETPhotoFunController(5, 8, new ETPhotoFunModelGift)
{
}

ETPhotoFunControllerGift *ETPhotoFunControllerGift::instance()
{
    static ETPhotoFunControllerGift *s_instance = new ETPhotoFunControllerGift;
    return s_instance;
}

void ETPhotoFunControllerGift::createModel()
{
    setModel(new ETPhotoFunModelGift);
}
