/*
 * Edits a month and a year in two spin boxes and converts them to and from a short text. The
 * constructor and setText() both pass their values through setCheckedValue(), which relies on the
 * ranges being set first.
 */
#include "ui/etvaliduntiledit.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

ETValidUntilEdit::ETValidUntilEdit(QWidget *parent, const QString &objectName, int month, int year,
                                   bool fromThisYear)
    : QWidget(parent)
    , m_month(new QSpinBox(this))
    , m_year(new QSpinBox(this))
{
    setObjectName(objectName);

    const int thisYear = QDate::currentDate().year();
    const int firstYear = fromThisYear ? thisYear : 1900;
    const int lastYear = fromThisYear ? thisYear + 10 : 2099;
    // The middle is rounded down: 1900 to 2099 gives 1999.
    const int initialYear = year != 0 ? year : (firstYear + lastYear) / 2;

    m_month->setRange(1, 12);
    m_month->setSingleStep(1);
    // Must follow setRange(), since a new spin box only allows 0 to 99. A month of 0 is refused
    // and leaves the box at 1, its minimum.
    setCheckedValue(m_month, month);
    m_year->setRange(firstYear, lastYear);
    m_year->setSingleStep(1);
    setCheckedValue(m_year, initialYear);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(5);
    layout->addWidget(m_month);
    layout->addWidget(new QLabel(QStringLiteral(" / "), this));
    layout->addWidget(m_year);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int ETValidUntilEdit::month() const
{
    return m_month->value();
}

int ETValidUntilEdit::year() const
{
    return m_year->value();
}

void ETValidUntilEdit::setCheckedValue(QSpinBox *box, int value)
{
    // QSpinBox would clamp such a value silently; here the old one stays.
    if (value < box->minimum() || value > box->maximum()) {
        qWarning().noquote() << QStringLiteral("Kann Wert nicht setzen: %1 (Range: %2-%3)")
                                    .arg(value)
                                    .arg(box->minimum())
                                    .arg(box->maximum());
        return;
    }
    box->setValue(value);
}

void ETValidUntilEdit::setText(const QString &text)
{
    // "3/27" gives month 3 and year 2027. A missing or unreadable part becomes 0, so the month is
    // refused while the year becomes 2000. Each box is set on its own.
    const int month = text.section(QLatin1Char('/'), 0, 0).trimmed().toInt();
    int year = text.section(QLatin1Char('/'), 1, 1).trimmed().toInt();
    if (year <= 100)
        year += 2000;
    setCheckedValue(m_month, month);
    setCheckedValue(m_year, year);
}

QString ETValidUntilEdit::text() const
{
    const int year = m_year->value();
    const int shortYear = year <= 100 ? year : year % 100;
    // March 2027 gives "03/27". Since setText() adds 2000 to short years, only years from 2000 to
    // 2099 come back unchanged.
    return QStringLiteral("%1/%2").arg(m_month->value(), 2, 10, QLatin1Char('0')).arg(shortYear, 2, 10, QLatin1Char('0'));
}
