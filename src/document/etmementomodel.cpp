/*
 * Captures a whole document as its product type, theme and page list memento, plus the extra
 * fields of a photo book or calendar. The base class does the shared comparison and checks the
 * type code, and the derived comparisons build on that check. The document itself is only watched
 * through a QPointer, so a snapshot does not keep it alive.
 */
#include "document/etmementomodel.h"

#include "document/etmementopage.h"
#include "document/etphotofunmodel.h"

ETMementoModel::ETMementoModel(int type, ETPhotoFunModel *model,
                               const std::shared_ptr<ETMementoPageListModel> &pageList,
                               const ETProductType &productType, const ETTheme &theme)
    : m_type(type)
    , m_model(model)
    , m_pageList(pageList)
    , m_productType(productType)
    , m_theme(theme)
{
}

int ETMementoModel::type() const
{
    return m_type;
}

bool ETMementoModel::equals(const ETMemento *other) const
{
    // The null test must come first, since type() is called on the other memento. Equal codes then
    // make the static_cast below valid.
    if (!other || other->type() != type())
        return false;
    // The page lists are compared as shared pointers, so two document snapshots are equal only if
    // they hold the very same page list memento; separately taken lists with like contents differ.
    const auto *model = static_cast<const ETMementoModel *>(other);
    return m_model == model->m_model && m_theme == model->m_theme && m_productType == model->m_productType
        && m_pageList == model->m_pageList;
}

ETPhotoFunModel *ETMementoModel::model() const
{
    return m_model.data();
}

ETMementoFotoBookModel::ETMementoFotoBookModel(ETPhotoFunModel *model,
                                               const std::shared_ptr<ETMementoPageListModel> &pageList,
                                               const ETProductType &productType, const ETTheme &theme,
                                               int bookFlag)
    : ETMementoModel(FotoBookModelType, model, pageList, productType, theme)
    , m_bookFlag(bookFlag)
{
}

bool ETMementoFotoBookModel::equals(const ETMemento *other) const
{
    // The base call has to stay on the left: it rejects null and other kinds, and the static_cast
    // relies on that. It suffices because the photo book has a type code of its own, which the
    // area kinds do not.
    return ETMementoModel::equals(other)
        && m_bookFlag == static_cast<const ETMementoFotoBookModel *>(other)->m_bookFlag;
}

ETMementoCalendarModel::ETMementoCalendarModel(ETPhotoFunModel *model,
                                               const std::shared_ptr<ETMementoPageListModel> &pageList,
                                               const ETProductType &productType, const ETTheme &theme,
                                               const QDate &startDate, const QDate &secondDate)
    : ETMementoModel(CalendarModelType, model, pageList, productType, theme)
    , m_startDate(startDate)
    , m_secondDate(secondDate)
{
}

bool ETMementoCalendarModel::equals(const ETMemento *other) const
{
    if (!ETMementoModel::equals(other))
        return false;
    // Valid only after the base comparison has confirmed CalendarModelType.
    const auto *calendar = static_cast<const ETMementoCalendarModel *>(other);
    return m_startDate == calendar->m_startDate && m_secondDate == calendar->m_secondDate;
}
