#pragma once

#include <QMap>
#include <QObject>
#include <QString>

// The branding texts that retailer editions change through their translation files
// (context "ETKeyAccountTexts"): names of the program and its assistant, default file
// names, where the customer hands in an order CD, a postal address.
class ETKeyAccountTexts : public QObject
{
    Q_OBJECT

public:
    // Created on first use, after the translations are installed; never deleted.
    static ETKeyAccountTexts *instance();

    // The text of that id; empty for an id without entry.
    QString text(int id) const;
    // Text 3 and " (*.qpb)": the filter of the project file dialogs.
    QString projectFileFilter() const;
    // Text 6 and ".iso": the default file name of the order-CD image.
    QString isoFileName() const;

private:
    ETKeyAccountTexts();
    void initTexts();

    QMap<int, QString> m_texts;
};
