#include "ui/etwidgetfactory.h"

#include <QLineEdit>

ETWidgetFactory *ETWidgetFactory::instance()
{
    static ETWidgetFactory factory;
    return &factory;
}

QLineEdit *ETWidgetFactory::createLineEdit(int widthInCharacters, QWidget *parent, const QString &objectName,
                                           QObject *receiver) const
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    if (!receiver)
        return edit;
    edit->setFixedWidth(10 * widthInCharacters);
    // The forms' checkers are found by name: any object with that slot can receive.
    QObject::connect(edit, SIGNAL(textChanged(QString)), receiver, SLOT(checkIntegrity(QString)));
    return edit;
}
