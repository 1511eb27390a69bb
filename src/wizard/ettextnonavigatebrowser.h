#pragma once

#include <QTextBrowser>

// A text browser that never follows a link: a click only emits anchorClicked(), and the
// document it shows stays.
class ETTextNoNavigateBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit ETTextNoNavigateBrowser(QWidget *parent = nullptr);

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
};
