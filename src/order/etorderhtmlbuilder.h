#pragma once

#include <QObject>
#include <QStringList>

// The numbered overview of every basket line, order by order in the key-account order,
// in pages of 25 rows. Building makes each order current in turn (the last stays current).
class ETOrderHTMLBuilder : public QObject
{
    Q_OBJECT

public:
    static constexpr int RowsPerPage = 25;

    ETOrderHTMLBuilder() = default;

    // Renders the pages; the overview is kept in memory, so this cannot fail.
    bool build();
    // One HTML table per page, rows numbered from 1 across the orders.
    QStringList pages() const { return m_pages; }

private:
    QStringList m_pages;
};
