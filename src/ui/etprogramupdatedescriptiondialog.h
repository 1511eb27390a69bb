#pragma once

#include <QDialog>

class QPushButton;
class QTextBrowser;

// Shows what a found program update brings and asks whether to install it now: accepted
// for yes, rejected for no.
class ETProgramUpdateDescriptionDialog : public QDialog
{
    Q_OBJECT

public:
    // The description is rich text made by the program; server texts in it are escaped.
    ETProgramUpdateDescriptionDialog(QWidget *parent, const QString &description);

    QTextBrowser *descriptionBrowser() const { return m_browser; }
    QPushButton *installButton() const { return m_install; }
    QPushButton *laterButton() const { return m_later; }

private:
    QTextBrowser *m_browser = nullptr;
    QPushButton *m_install = nullptr;
    QPushButton *m_later = nullptr;
};
