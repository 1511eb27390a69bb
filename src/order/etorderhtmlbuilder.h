#pragma once

#include <QObject>
#include <QStringList>

class ETFotoBookOptimizer;

// The numbered overview of every basket line, order by order in the key-account order,
// in pages of 25 rows. Building makes each order current in turn (the last stays current).
class ETOrderHTMLBuilder : public QObject
{
    Q_OBJECT

public:
    static constexpr int RowsPerPage = 25;

    ETOrderHTMLBuilder() = default;

    // Renders the pages; the overview is kept in memory, so this cannot fail. A print links
    // the file its job in the preparation wrote, the one its order text names; without a
    // preparation, or before the job wrote it, the print has no link.
    bool build(const ETFotoBookOptimizer *preparation);
    // One HTML table per page, rows numbered from 1 across the orders.
    QStringList pages() const { return m_pages; }

private:
    QStringList m_pages;
};
