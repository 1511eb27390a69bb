#pragma once

#include <QDialog>
#include <QMap>

class QPushButton;
class QStackedWidget;

// The frame of the order wizard: a header, a stack of pages and the row of Back, Next,
// finish and Cancel buttons. For each page it keeps what was asked of the Next, Back and
// finish buttons; which buttons are usable follows from that and from the pages before and
// after the current one that take part in the navigation.
class ETWizardAbstract : public QDialog
{
    Q_OBJECT

public:
    // Option bit 0: the frame has Back and Next buttons.
    static constexpr int WithBackAndNext = 1;

    ETWizardAbstract(QWidget *parent, const QString &headerImage, const QString &finishText, int options);
    ~ETWizardAbstract() override;

    virtual void showPage(QWidget *page);
    virtual void removePage(QWidget *page);
    virtual bool isLastPage() const;
    // Whether the page takes part in the navigation; every page does in the frame.
    virtual bool appropriate(QWidget *page);

    QStackedWidget *pageStack() const { return m_pages; }
    QWidget *currentPage() const;
    // Null when the frame has no Back and Next buttons.
    QPushButton *nextButton() const { return m_next; }
    QPushButton *backButton() const { return m_back; }
    QPushButton *finishButton() const { return m_finish; }
    QPushButton *cancelButton() const { return m_cancel; }
    void setCancelEnabled(bool enabled);

public slots:
    virtual void back();
    virtual void next();
    virtual void setBackEnabled(QWidget *page, bool enabled);
    virtual void setFinishEnabled(QWidget *page, bool enabled);
    virtual void setNextEnabled(QWidget *page, bool enabled);
    virtual void cancelPressed();
    virtual void okPressed();
    void checkWindowControls();

signals:
    void applyButtonPressed();

protected:
    void showEvent(QShowEvent *event) override;
    // Without a usable Cancel button the customer cannot leave by Escape or the window's
    // close button either: the finish button is the only way out then.
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The index of the first appropriate page after the current one, the stack's count when
    // there is none; and of the last one before it, -1 when there is none.
    int nextTarget();
    int backTarget();

private:
    void showCurrentPage();

    QStackedWidget *m_pages;
    QPushButton *m_next = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_finish;
    QPushButton *m_cancel;
    int m_options;
    // Keyed by the page; an entry of a page that was removed is never asked again.
    QMap<QWidget *, bool> m_nextEnabled;
    QMap<QWidget *, bool> m_backEnabled;
    QMap<QWidget *, bool> m_finishEnabled;
    // Between the dialog's showing and its first page's: a page shown meanwhile (the
    // customer or a script was quicker) is not shown, and its work not run, a second time.
    bool m_firstPagePending = false;
};
