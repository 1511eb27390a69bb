/*
 * Draws one text cell of type 16 that holds a year or a run of years. render and size both take
 * the text from yearLabel, but size passes a null date and so measures the label of the document's
 * period.
 */
#include "calendar/etcalendariumrendereryearonly.h"

#include <QCoreApplication>
#include <QPainter>

ETCalendariumRendererYearOnly::ETCalendariumRendererYearOnly(ETPhotoFunCalendarium *area)
    : ETCalendariumRenderer(area)
{
}

void ETCalendariumRendererYearOnly::render(QPainter *painter, const QRect &rect, int, const QDate &date)
{
    drawCell(painter, QRectF(rect), 16, yearLabel(date));
}

QString ETCalendariumRendererYearOnly::yearLabel(const QDate &date) const
{
    const ETCalendariumParameters params = parameters();
    const int flags = params.renderFlags();
    int last = 0;
    int count = 1;
    if (date.isValid()) {
        last = date.year();
    } else {
        // Both ends count: a period from 2023 to 2025 gives 3 years.
        const int first = rangeStart(QDate()).year();
        last = rangeEnd(QDate()).year();
        count = last - first + 1;
    }
    const int month = date.isValid() ? date.month() : monthStart(QDate()).month();
    const bool allYears = flags & 0x4000;
    // Without flag 0x4000 the loop below starts at the last year, so a longer period still shows
    // just that one.
    if (!allYears)
        count = 1;

    QString label;
    if (flags & 0x8000)
        label = QCoreApplication::translate("ETCalendariumRenderer", "Schuljahr ");
    // The extra information serves as the separator between years here.
    const QString separator = params.extraInformation().isEmpty() ? QStringLiteral("/") : params.extraInformation();
    for (int year = last - count + 1; year <= last; ++year) {
        if ((flags & 0x70) && allYears)
            label += monthText(month, flags) + QLatin1Char(' ');
        label += yearText(year, flags);
        if (year != last)
            label += separator;
    }
    return label;
}

QSize ETCalendariumRendererYearOnly::size() const
{
    const QFontMetricsF metrics = parameters().cellFontMetrics(16);
    return QSize(toTenthMillimetres(metrics.horizontalAdvance(yearLabel(QDate()))),
                 toTenthMillimetres(metrics.height()));
}
