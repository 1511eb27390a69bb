#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

// A store of the retail partner where the customer may pick up and pay an order, as the
// server's location list names it. A program-wide store list owns the stores of the latest
// location list; a program-wide text holds the one-line text of the store the customer
// chose. Callers keep texts and ids, never store pointers: a new list deletes the old stores.
class ETStore : public QObject
{
    Q_OBJECT

public:
    ETStore(int id, const QString &name, const QString &street, const QString &zip, const QString &city);

    int id() const { return m_id; }

    // "<zip> <city>, <name>, <street>" with runs of white space made one blank and no
    // blank at either end.
    QString oneLineText() const;
    // Name, street and "<zip> <city>", each escaped for HTML and followed by "<br>".
    QString htmlText() const;
    bool matchesText(const QString &text) const;

    // The program-wide store list.
    static const QList<ETStore *> &stores();
    // Deletes the stores of the list and empties it.
    static void clearStores();
    // The list takes the store.
    static void appendStore(ETStore *store);

    // Over any store list: the one-line texts in order; the first store with the text or the
    // id (null when none has it); the id of the first store with the text, 0 when none.
    static QStringList oneLineTexts(const QList<ETStore *> &list);
    static ETStore *findByText(const QList<ETStore *> &list, const QString &text);
    static ETStore *findById(const QList<ETStore *> &list, int id);
    static int idForText(const QList<ETStore *> &list, const QString &text);

    // The one-line text of the store the customer chose; empty at start.
    static QString selectedStoreName();
    static void setSelectedStoreName(const QString &text);
    // htmlText() of the store of the program-wide list whose one-line text is the selected
    // one; empty when none is.
    static QString selectedStoreHtml();

private:
    int m_id;
    QString m_name;
    QString m_street;
    QString m_zip;
    QString m_city;
};
