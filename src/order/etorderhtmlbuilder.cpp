/*
 * Turns the basket's lines into table rows, key account by key account, and cuts them into pages
 * of at most RowsPerPage rows.
 */
#include "order/etorderhtmlbuilder.h"

#include "catalog/etkeyaccountmanager.h"
#include "order/etfotobookoptimizer.h"
#include "order/etoptimizejobimages.h"
#include "order/etorder.h"
#include "order/etordergroup.h"
#include "order/etorderitem.h"

bool ETOrderHTMLBuilder::build(const ETFotoBookOptimizer *preparation)
{
    m_pages.clear();
    ETOrderGroup *basket = ETOrderGroup::instance();
    QStringList rows;
    int number = 1;
    for (int keyAccountId : ETKeyAccountManager::instance()->keyAccountIds()) {
        // Without this check setCurrentOrder() would return the previous order for an unknown key
        // account and its lines would be listed twice.
        if (!basket->orderForKeyAccount(keyAccountId))
            continue;
        const ETOrder *order = basket->setCurrentOrder(keyAccountId);
        for (const ETOrderItem *line : order->orderItems()) {
            ETOptimizeJobImages *print = preparation ? preparation->printJob(line) : nullptr;
            // Numbering runs on across orders; unprepared lines get an empty file name.
            rows.append(line->toHtmlRow(number++, print && print->isPrepared() ? print->poolFileName() : QString()));
        }
    }
    for (qsizetype first = 0; first < rows.size(); first += RowsPerPage) {
        m_pages.append(QStringLiteral("<table>") + rows.mid(first, RowsPerPage).join(QString())
                       + QStringLiteral("</table>"));
    }
    return true;
}
