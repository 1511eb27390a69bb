#pragma once

#include <QDialog>

class QCheckBox;
class QGridLayout;
class QPushButton;

// Asks at start whether to look for a new program version now. Unless the automatic
// search stays ticked, the answer counts as a check made today, so that the question waits
// for the next interval.
class ETProgramUpdateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ETProgramUpdateDialog(QWidget *parent);

    QCheckBox *automaticSearchBox() const { return m_automatic; }
    QPushButton *searchNowButton() const { return m_searchNow; }
    QPushButton *searchLaterButton() const { return m_searchLater; }

    // The frame both update dialogs share: the main background, the dialog header across four
    // columns (narrow margins, two wide middle columns), at least 500 x 300.
    static QGridLayout *createFramedGrid(QDialog *dialog);

public slots:
    void searchNowClicked();
    void searchLaterClicked();

private:
    void rememberCheckUnlessAutomatic();

    QCheckBox *m_automatic = nullptr;
    QPushButton *m_searchNow = nullptr;
    QPushButton *m_searchLater = nullptr;
};
