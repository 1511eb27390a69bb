#pragma once

#include "catalog/etproducttype.h"
#include "document/etmemento.h"
#include "templates/ettheme.h"

#include <QDate>
#include <QPointer>

class ETMementoPageListModel;
class ETPhotoFunModel;

// The snapshot of a document: its product type, its theme and a snapshot of its page list
// taken with it. Only the document kinds make one (photo book, calendar).
class ETMementoModel : public ETMemento
{
public:
    int type() const override;
    bool equals(const ETMemento *other) const override;

    // Null once the document has been deleted.
    ETPhotoFunModel *model() const;
    std::shared_ptr<ETMementoPageListModel> pageList() const { return m_pageList; }
    ETProductType productType() const { return m_productType; }
    ETTheme theme() const { return m_theme; }

protected:
    ETMementoModel(int type, ETPhotoFunModel *model, const std::shared_ptr<ETMementoPageListModel> &pageList,
                   const ETProductType &productType, const ETTheme &theme);

private:
    int m_type;
    QPointer<ETPhotoFunModel> m_model;
    std::shared_ptr<ETMementoPageListModel> m_pageList;
    ETProductType m_productType;
    ETTheme m_theme;
};

// A photo book's snapshot adds its page number flag (0, or 3 when page numbers are printed).
class ETMementoFotoBookModel : public ETMementoModel
{
public:
    ETMementoFotoBookModel(ETPhotoFunModel *model, const std::shared_ptr<ETMementoPageListModel> &pageList,
                           const ETProductType &productType, const ETTheme &theme, int bookFlag);

    bool equals(const ETMemento *other) const override;

    int bookFlag() const { return m_bookFlag; }

private:
    int m_bookFlag;
};

// A calendar's snapshot adds its first and last day.
class ETMementoCalendarModel : public ETMementoModel
{
public:
    ETMementoCalendarModel(ETPhotoFunModel *model, const std::shared_ptr<ETMementoPageListModel> &pageList,
                           const ETProductType &productType, const ETTheme &theme, const QDate &startDate,
                           const QDate &secondDate);

    bool equals(const ETMemento *other) const override;

    QDate startDate() const { return m_startDate; }
    QDate secondDate() const { return m_secondDate; }

private:
    QDate m_startDate;
    QDate m_secondDate;
};
