#pragma once

#include "document/etcommand.h"

#include <QDate>
#include <QPointer>

class ETPhotoFunModel;

// The start and second date of a calendar document, set back on undo and again on redo.
// The document snapshots restore pages and areas but leave a kind's own fields alone.
class ETCommandCalendarStart : public ETCommand
{
public:
    ETCommandCalendarStart(const QString &text, ETPhotoFunModel *document, const QDate &startBefore,
                           const QDate &secondBefore);

    void undo() override;
    void redo() override;
    ETPhotoFunPage *page(bool after) const override;
    bool isEmpty() override;
    ETPhotoFunArea *areaBefore() const override { return nullptr; }
    ETPhotoFunArea *areaAfter() const override { return nullptr; }
    ETPhotoFunPage *pageBefore() const override { return nullptr; }
    ETPhotoFunPage *pageAfter() const override { return nullptr; }

private:
    QPointer<ETPhotoFunModel> m_document;
    QDate m_startBefore;
    QDate m_secondBefore;
    QDate m_startAfter;
    QDate m_secondAfter;
};
