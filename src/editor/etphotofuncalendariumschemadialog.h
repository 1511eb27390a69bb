#pragma once

#include "calendar/etcalendariumparameters.h"
#include "ui/ettabdialog.h"

#include <QDateEdit>
#include <QWidget>

class ETPhotoFunCalendarium;
class ETPhotoFunModel;
class QComboBox;
class QLineEdit;

// A date edit whose text cannot be typed into: the date changes with the arrows and keys.
class QDateEditYearDate : public QDateEdit
{
    Q_OBJECT

public:
    explicit QDateEditYearDate(QWidget *parent = nullptr);
};

// The live preview of a calendar grid with working parameters that the grid itself does
// not get until the dialog's OK.
class ETPaintCalendariumArea : public QWidget
{
    Q_OBJECT

public:
    ETPaintCalendariumArea(ETPhotoFunCalendarium *area, QWidget *parent = nullptr);

    ETCalendariumParameters parameters() const { return m_parameters; }
    void setParameters(const ETCalendariumParameters &parameters);
    ETPhotoFunCalendarium *area() const { return m_area; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ETPhotoFunCalendarium *m_area;
    ETCalendariumParameters m_parameters;
};

// "Kalender Einstellungen" of a calendar: for one grid the colour schema, font and size with
// a preview, the start month and year and, for day lists, the comment columns; for a whole
// calendar document only the start. Nothing changes before OK, which records one undo step
// "Calendarium ändern".
class ETPhotoFunCalendariumSchemaDialog : public ETTabDialog
{
    Q_OBJECT

public:
    explicit ETPhotoFunCalendariumSchemaDialog(ETPhotoFunCalendarium *area);
    explicit ETPhotoFunCalendariumSchemaDialog(ETPhotoFunModel *document);

    QComboBox *schemaComboBox() const { return m_schema; }
    QComboBox *fontComboBox() const { return m_font; }
    QComboBox *fontSizeComboBox() const { return m_fontSize; }
    QDateEditYearDate *startMonthEdit() const { return m_startMonth; }
    QDateEditYearDate *startYearEdit() const { return m_startYear; }
    // Null unless the grid is a day list.
    QLineEdit *columnsEdit() const { return m_columns; }
    ETPaintCalendariumArea *preview() const { return m_preview; }

public slots:
    void currentIndexChangedSchemaComboBox(const QString &name);
    void currentIndexChangedFontComboBox(const QString &text);
    void currentIndexChangedFontSizeComboBox(int index);
    void textChangedRows(const QString &text);
    void showDetailDialog();
    void okPressed() override;

private:
    QWidget *createSchemaTab();
    QWidget *createGeneralTab(const QDate &start);
    void setWorkingParameters(const ETCalendariumParameters &parameters);

    QComboBox *m_schema = nullptr;
    QComboBox *m_font = nullptr;
    QComboBox *m_fontSize = nullptr;
    QDateEditYearDate *m_startMonth = nullptr;
    QDateEditYearDate *m_startYear = nullptr;
    QLineEdit *m_columns = nullptr;
    ETPaintCalendariumArea *m_preview = nullptr;
    ETPhotoFunModel *m_document = nullptr;
    QString m_noFont;
};
