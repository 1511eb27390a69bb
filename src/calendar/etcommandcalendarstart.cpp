/*
 * Undo step for the two dates of a calendar document. The caller hands in the old dates and the
 * constructor reads the new ones from the document, so the command has to be created after the
 * change. undo and redo do nothing once the document is gone.
 */
#include "calendar/etcommandcalendarstart.h"

#include "document/etphotofunmodel.h"

ETCommandCalendarStart::ETCommandCalendarStart(const QString &text, ETPhotoFunModel *document,
                                               const QDate &startBefore, const QDate &secondBefore)
    : ETCommand(text)
    , m_document(document)
    , m_startBefore(startBefore)
    , m_secondBefore(secondBefore)
    , m_startAfter(document->startDate())
    , m_secondAfter(document->secondDate())
{
}

void ETCommandCalendarStart::undo()
{
    if (!m_document)
        return;
    m_document->setStartDate(m_startBefore);
    m_document->setSecondDate(m_secondBefore);
}

void ETCommandCalendarStart::redo()
{
    if (!m_document)
        return;
    m_document->setStartDate(m_startAfter);
    m_document->setSecondDate(m_secondAfter);
}

ETPhotoFunPage *ETCommandCalendarStart::page(bool) const
{
    return nullptr;
}

bool ETCommandCalendarStart::isEmpty()
{
    return m_startBefore == m_startAfter && m_secondBefore == m_secondAfter;
}
