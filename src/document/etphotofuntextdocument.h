#pragma once

#include <QTextDocument>

// The text document in which the rich text of an area is laid out. Texts come from project
// files and templates, so it never loads a resource: an image or a style sheet named in
// the text reads no file, and an image shows as a blank pixel.
class ETPhotoFunTextDocument : public QTextDocument
{
    Q_OBJECT

public:
    explicit ETPhotoFunTextDocument(QObject *parent = nullptr);

protected:
    QVariant loadResource(int type, const QUrl &name) override;
};
