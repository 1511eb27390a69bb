#include "document/etphotofunmodel.h"

#include "document/etmementomodel.h"
#include "document/etmementopage.h"
#include "document/etphotofunarea.h"
#include "document/etphotofunarealist.h"
#include "document/etphotofunpage.h"
#include "document/etprojectfile.h"
#include "editor/etphotofunpagelistmodel.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etthemelist.h"

#include <QDebug>

ETPhotoFunModel::ETPhotoFunModel(QObject *parent)
    : QObject(parent)
    , m_pageListModel(std::make_unique<ETPhotoFunPageListModel>(this))
{
    ETPhotoFunPageListModel *pages = m_pageListModel.get();
    connect(pages, &ETPhotoFunPageListModel::dataChanged, this, &ETPhotoFunModel::dataChanged);
    connect(pages, &ETPhotoFunPageListModel::rowsAboutToBeRemoved, this, &ETPhotoFunModel::pagesAboutToBeRemoved);
    connect(pages, &ETPhotoFunPageListModel::rowsRemoved, this, &ETPhotoFunModel::pagesRemoved);
    connect(pages, &ETPhotoFunPageListModel::numOfPagesChanged, this, &ETPhotoFunModel::updatePageBundles);
}

ETPhotoFunModel::~ETPhotoFunModel()
{
    m_pageListModel->disconnect(this);
}

QString ETPhotoFunModel::fileSuffix() const
{
    return QStringLiteral("qpb");
}

bool ETPhotoFunModel::load()
{
    m_fileInfo.refresh();
    if (!m_fileInfo.exists())
        return false;
    return ETProjectFile::instance()->load(m_fileInfo, this);
}

void ETPhotoFunModel::setProductType(const ETProductType &type)
{
    m_productType = type;
    emit productTypeChanged(type);
}

ETTheme ETPhotoFunModel::theme() const
{
    return ETThemeList::instance()->theme(m_themeId);
}

void ETPhotoFunModel::initTheme(const ETTheme &theme)
{
    m_themeId = theme.id();
    emit themeChanged(m_themeId);
}

void ETPhotoFunModel::setTemplate(ETPhotoFunTemplate *photoFunTemplate)
{
    if (!photoFunTemplate)
        return;
    // A gift's template names the gift, which is a type by its name.
    const QString name = photoFunTemplate->productTypeName();
    setProductType((photoFunTemplate->type() & ETPhotoFunTemplate::GiftKind)
                       ? ETProductType(name, ETProductType::GiftCode)
                       : ETProductType(name));
    m_themeId = QStringLiteral("normal");
    replacePages(m_productType.pageTypes(newProductPageCount(m_productType)));
}

bool ETPhotoFunModel::convert(const ETPhotoFunTemplate *)
{
    return false;
}

ETProductAbstract *ETPhotoFunModel::product() const
{
    return nullptr;
}

QList<ETPhotoFunPage *> ETPhotoFunModel::pages() const
{
    return m_pageListModel->pages();
}

int ETPhotoFunModel::numberOfPages() const
{
    return m_pageListModel->rowCount();
}

int ETPhotoFunModel::numberOfNormalPages() const
{
    return m_pageListModel->pageCount(false, false);
}

bool ETPhotoFunModel::isHorizontal() const
{
    return true;
}

ETPhotoFunPageGeometry ETPhotoFunModel::pageGeometry(int pageType, int pagePosition) const
{
    return m_productType.pageGeometry(pageType, pagePosition, numberOfNormalPages());
}

ETPhotoFunPage *ETPhotoFunModel::createPage(int, int pageType, const ETTheme &)
{
    return new ETPhotoFunPage(m_pageListModel.get(), pageType);
}

ETPhotoFunPage *ETPhotoFunModel::insertPage(int afterIndex, int pageType, const ETTheme &theme)
{
    const int row = std::min(afterIndex, numberOfPages() - 1) + 1;
    ETPhotoFunPage *page = createPage(row, pageType, theme);
    m_pageListModel->insertPage(row, page);
    return page;
}

bool ETPhotoFunModel::pageNumbersVisible() const
{
    return false;
}

void ETPhotoFunModel::setPageNumbersVisible(bool)
{
}

QDate ETPhotoFunModel::startDate() const
{
    return QDate();
}

void ETPhotoFunModel::setStartDate(const QDate &)
{
}

QDate ETPhotoFunModel::secondDate() const
{
    return QDate();
}

void ETPhotoFunModel::setSecondDate(const QDate &)
{
}

void ETPhotoFunModel::addPageBundle(const ETPhotoFunPageBundle &bundle)
{
    m_pageBundles.registerBundle(bundle);
}

ETPhotoFunPageBundle ETPhotoFunModel::pageBundleFor(const ETPhotoFunPage *page) const
{
    return m_pageBundles.bundleOf(page);
}

QList<ETPhotoFunPageBundle> ETPhotoFunModel::pageBundles() const
{
    return m_pageBundles.bundles();
}

void ETPhotoFunModel::applyMemento(const ETMemento *memento)
{
    const auto *model = dynamic_cast<const ETMementoModel *>(memento);
    if (!model)
        return;
    setProductType(model->productType());
    initTheme(model->theme());
}

void ETPhotoFunModel::updatePageBundles()
{
    m_pageBundles.clear();
}

void ETPhotoFunModel::loadFromFile(const QFileInfo &file)
{
    setFileInfo(file);
    load();
    if (file.suffix().toLower() == fileSuffix())
        return;
    const QString path = file.absoluteFilePath();
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString base = dot > path.lastIndexOf(QLatin1Char('/')) ? path.left(dot) : path;
    setFileInfo(QFileInfo(base + QLatin1Char('.') + fileSuffix()));
}

int ETPhotoFunModel::newProductPageCount(const ETProductType &type) const
{
    return type.minPages();
}

void ETPhotoFunModel::rebuildPageBundles(bool horizontal)
{
    // Pages that meet in a new bundle bring their own z numbering. Renumbered at once, a
    // later change of one area never renumbers others behind the undo history's back.
    m_pageBundles.clear();
    const QList<ETPhotoFunPage *> all = pages();
    qsizetype index = 0;
    ETPhotoFunPageBundle covers(horizontal);
    while (index < all.size() && all.at(index)->isCover())
        covers.append(all.at(index++));
    // A spread starts at a left (upper) page: a page behind the covers that stands right
    // (below) completes the cover spread, like the back of a calendar's title sheet.
    const int secondPlace = horizontal ? ETPhotoFunPageListModel::RightPage : ETPhotoFunPageListModel::BottomPage;
    if (index > 0 && index < all.size() && m_pageListModel->positionForIndex(int(index)) == secondPlace)
        covers.append(all.at(index++));
    addPageBundle(covers);
    covers.areasOfType(ETPhotoFunArea::AllTypes).normalizeZPositions();
    while (index < all.size()) {
        ETPhotoFunPageBundle pair(horizontal);
        pair.append(all.at(index++));
        if (index < all.size())
            pair.append(all.at(index++));
        addPageBundle(pair);
        pair.areasOfType(ETPhotoFunArea::AllTypes).normalizeZPositions();
    }
}

ETTheme ETPhotoFunModel::themeForMemento() const
{
    return ETThemeList::instance()->contains(m_themeId) ? theme() : ETTheme(m_themeId);
}

void ETPhotoFunModel::replacePages(const QList<int> &pageTypes)
{
    m_pageListModel->removeAllPages();
    for (int pageType : pageTypes)
        insertPage(numberOfPages() - 1, pageType, theme());
}

ETPhotoFunModelFotoBook::ETPhotoFunModelFotoBook(QObject *parent)
    : ETPhotoFunModel(parent)
{
}

ETPhotoFunModelFotoBook::ETPhotoFunModelFotoBook(const QFileInfo &file)
{
    loadFromFile(file);
}

bool ETPhotoFunModelFotoBook::pageNumbersVisible() const
{
    return m_pageNumberFlag != 0;
}

void ETPhotoFunModelFotoBook::setPageNumbersVisible(bool visible)
{
    m_pageNumberFlag = visible ? 3 : 0;
}

ETMementoPtr ETPhotoFunModelFotoBook::createMemento()
{
    return std::make_shared<ETMementoFotoBookModel>(
        this, std::static_pointer_cast<ETMementoPageListModel>(pageListModel()->createMemento()), productType(),
        themeForMemento(), m_pageNumberFlag);
}

void ETPhotoFunModelFotoBook::applyMemento(const ETMemento *memento)
{
    const auto *book = dynamic_cast<const ETMementoFotoBookModel *>(memento);
    if (!book)
        return;
    ETPhotoFunModel::applyMemento(memento);
    m_pageNumberFlag = book->bookFlag();
}

void ETPhotoFunModelFotoBook::updatePageBundles()
{
    rebuildPageBundles(true);
}

int ETPhotoFunModelFotoBook::newProductPageCount(const ETProductType &type) const
{
    return type.defaultSellingPages();
}

ETPhotoFunModelCalendar::ETPhotoFunModelCalendar(QObject *parent)
    : ETPhotoFunModel(parent)
{
}

ETPhotoFunModelCalendar::ETPhotoFunModelCalendar(const QFileInfo &file)
{
    loadFromFile(file);
}

bool ETPhotoFunModelCalendar::isHorizontal() const
{
    return false;
}

QDate ETPhotoFunModelCalendar::startDate() const
{
    return m_startDate;
}

void ETPhotoFunModelCalendar::setStartDate(const QDate &date)
{
    m_startDate = date;
}

QDate ETPhotoFunModelCalendar::secondDate() const
{
    return m_secondDate;
}

void ETPhotoFunModelCalendar::setSecondDate(const QDate &date)
{
    m_secondDate = date;
}

ETMementoPtr ETPhotoFunModelCalendar::createMemento()
{
    return std::make_shared<ETMementoCalendarModel>(
        this, std::static_pointer_cast<ETMementoPageListModel>(pageListModel()->createMemento()), productType(),
        themeForMemento(), m_startDate, m_secondDate);
}

void ETPhotoFunModelCalendar::applyMemento(const ETMemento *memento)
{
    const auto *calendar = dynamic_cast<const ETMementoCalendarModel *>(memento);
    if (!calendar)
        return;
    ETPhotoFunModel::applyMemento(memento);
    setStartDate(calendar->startDate());
    setSecondDate(calendar->secondDate());
}

void ETPhotoFunModelCalendar::updatePageBundles()
{
    rebuildPageBundles(isHorizontal());
}

ETPhotoFunModelCard::ETPhotoFunModelCard(QObject *parent)
    : ETPhotoFunModel(parent)
{
}

ETPhotoFunModelCard::ETPhotoFunModelCard(const QFileInfo &file)
{
    loadFromFile(file);
}

bool ETPhotoFunModelCard::isHorizontal() const
{
    return false;
}

ETMementoPtr ETPhotoFunModelCard::createMemento()
{
    // Cards and gifts keep no snapshots of themselves; the log line says so.
    qDebug() << "TODO: ETPhotoFunModelCard::createMemento()";
    return nullptr;
}

void ETPhotoFunModelCard::updatePageBundles()
{
    rebuildPageBundles(isHorizontal());
}

ETPhotoFunModelGift::ETPhotoFunModelGift(QObject *parent)
    : ETPhotoFunModel(parent)
{
}

ETPhotoFunModelGift::ETPhotoFunModelGift(const QFileInfo &file)
{
    loadFromFile(file);
}

bool ETPhotoFunModelGift::isHorizontal() const
{
    return false;
}

ETMementoPtr ETPhotoFunModelGift::createMemento()
{
    qDebug() << "TODO: ETPhotoFunModelGift::createMemento()";
    return nullptr;
}

void ETPhotoFunModelGift::updatePageBundles()
{
    rebuildPageBundles(isHorizontal());
}
