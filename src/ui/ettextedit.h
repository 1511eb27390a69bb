#pragma once

#include <QTextEdit>

// A rich-text edit that drops the pictures of pasted HTML.
class ETTextEdit : public QTextEdit
{
    Q_OBJECT

public:
    explicit ETTextEdit(QWidget *parent = nullptr);

protected:
    void insertFromMimeData(const QMimeData *source) override;
};
