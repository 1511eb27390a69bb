#pragma once

#include <QDialog>

class ETDialogHeader;
class QCheckBox;
class QPushButton;
class QTabWidget;

// Base of the program's tabbed dialogs: a modal dialog of a header, a tab widget and a row
// of buttons (OK and "Abbrechen"; on request previous/next and a check box that
// applies the settings to all calendars of the same type).
class ETTabDialog : public QDialog
{
    Q_OBJECT

public:
    enum Flag : unsigned {
        PreviousNextButtons = 1,
        HelpButton = 4,
        SameTypeCheckBox = 8,
    };

    ETTabDialog(QWidget *parent, const QString &headerPicture, const QString &okText, unsigned flags);

    void addTab(QWidget *page, const QString &label);
    void setCurrentTab(QWidget *page);
    void setSameTypeCheckBoxEnabled(bool enabled);
    // True when the same-type check box exists and is checked.
    bool applyToSameType() const;

    ETDialogHeader *header() const { return m_header; }
    QTabWidget *tabWidget() const { return m_tabs; }
    QPushButton *okButton() const { return m_ok; }
    // Null unless the dialog was made with them.
    QPushButton *nextButton() const { return m_next; }
    QPushButton *previousButton() const { return m_previous; }
    QCheckBox *sameTypeCheckBox() const { return m_sameType; }

public slots:
    virtual void cancelPressed();
    // Emits applyButtonPressed(), then accepts; subclasses store their settings first.
    virtual void okPressed();
    void nextPressed();
    void previousPressed();
    // Next while the current page is not the last, previous while it is not the first,
    // OK exactly when isComplete().
    void checkWindowControls();

public:
    // Whether OK may be pressed; subclasses answer false while their input is incomplete.
    virtual bool isComplete();

signals:
    void applyButtonPressed();

protected:
    // Every showing starts centred over the main window.
    void showEvent(QShowEvent *event) override;

private:
    ETDialogHeader *m_header;
    QTabWidget *m_tabs;
    QPushButton *m_next = nullptr;
    QPushButton *m_previous = nullptr;
    QPushButton *m_ok = nullptr;
    QCheckBox *m_sameType = nullptr;
};
