#pragma once

#include <QWidget>

class QSpinBox;

// Month and year of a credit card's expiry date, as two spin boxes "MM / YYYY".
class ETValidUntilEdit : public QWidget
{
    Q_OBJECT

public:
    // With fromThisYear the years run from the current year to ten years on, else from
    // 1900 to 2099; a year of 0 starts in the middle of that range.
    ETValidUntilEdit(QWidget *parent, const QString &objectName, int month, int year, bool fromThisYear);

    int month() const;
    int year() const;

    // "M/Y" or "MM/YYYY"; a year up to 100 counts from 2000. A value outside its box's
    // range is refused with a warning and the box keeps its value.
    void setText(const QString &text);
    // "MM/YY".
    QString text() const;

private:
    static void setCheckedValue(QSpinBox *box, int value);

    QSpinBox *m_month;
    QSpinBox *m_year;
};
