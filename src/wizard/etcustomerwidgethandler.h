#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QGridLayout;
class QWidget;

// Binds one customer field (a key of the field table) to its input widget on a form page:
// creates the widget, shows the record's value in it, reads it back and checks it. The
// widget is a descendant of the page named key + "Edit", its label key + "Description", so
// a handler made later for the same key finds the widget again: the widgets hold the state,
// and most handlers live for one operation only. A handler that creates a widget becomes
// that widget's child and serves it as long as it lives (the postcode follows the country,
// the issuer number the card type).
//
// The static operations build form rows and load, store, compare and check every customer
// field of a page at once.
class ETCustomerWidgetHandler : public QObject
{
    Q_OBJECT

public:
    ~ETCustomerWidgetHandler() override;

    // The handler of the key's kind: a check box for "accept_news_letter", combo boxes for
    // the salutations, countries and card type, the expiry-date editor for "validuntil", a
    // line edit for any other key.
    static std::unique_ptr<ETCustomerWidgetHandler> create(QWidget *parent, const QString &key);
    // Creates the key's widget below the parent; its handler goes with it.
    static QWidget *createFieldWidget(QWidget *parent, const QString &key, QObject *receiver);

    // The salutations of the salutation boxes; English ones for country 7.
    static QStringList salutations();

    // Label, widget and (for a mandatory field with the star flag) "*" of the key in the
    // grid's row: the label right-aligned at the column, the widget beside it (over two
    // columns when wide), the star two columns on. The widget's text changes go to the
    // receiver's checkIntegrity(QString).
    static void addFieldRow(QWidget *parent, const QString &key, QObject *receiver, QGridLayout *grid, int row,
                            int column, bool wide, bool star);
    // Only the key's widget, from the first to the last column of the row.
    static void addFieldWidget(QWidget *parent, const QString &key, QGridLayout *grid, int row, int firstColumn,
                               int lastColumn);
    // Every customer field widget of the page shows the record's value.
    static void loadFields(QWidget *parent);
    // Every customer field widget's value goes into the record.
    static void storeFields(QWidget *parent);
    // Whether every customer field widget of the page shows the record's value.
    static bool fieldsUnchanged(QWidget *parent);
    // Whether every field of the page is valid; mandatory fields turn yellow while they are
    // not, white when they are.
    static bool checkFields(QWidget *parent);

    // The first descendant of that name, depth first: each child, then its descendants,
    // before the next child.
    static QObject *findChildByName(QObject *object, const QString &name);

    // Creates the field's widget as a child of the parent widget, named key + "Edit"; the
    // handler becomes the widget's child, so whoever held the handler lets go of it.
    virtual QWidget *createWidget(QObject *receiver) = 0;
    // The widget's value into the record, when the widget exists.
    virtual void store();
    // The record's value into the widget.
    virtual void load() = 0;
    virtual bool isValid() const = 0;
    // The widget's value as the record keeps it.
    virtual QString currentValue() const = 0;

    QString key() const { return m_key; }
    // The widget of the key below the parent widget; null when there is none.
    QWidget *widget() const;
    QString storedValue() const;
    void loadIfShown();
    // True without a widget; otherwise whether the widget shows the record's value.
    virtual bool isUnchanged() const;

public slots:
    // The postcode pattern of that country; nothing in the base.
    virtual void setRegExpForCountry(const QString &country);
    // Whether the card type needs an issuer number; nothing in the base.
    virtual void checkCreditCard(const QString &cardType);

protected:
    ETCustomerWidgetHandler(QWidget *parent, const QString &key);

    // Whether the key is one of the configured mandatory fields.
    bool isMandatory() const;
    // The parent widget, where the widget is created and searched.
    QWidget *parentWidget() const { return m_parent; }

private:
    QString m_key;
    QPointer<QWidget> m_parent;
};
