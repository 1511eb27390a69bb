#pragma once

#include <QString>

class QLineEdit;
class QObject;
class QWidget;

// Builds the line edits of the data-entry forms.
class ETWidgetFactory
{
public:
    static ETWidgetFactory *instance();

    // A line edit with that parent and object name. With a receiver the edit is ten pixels
    // per character wide and its text changes go to the receiver's slot
    // checkIntegrity(const QString &); without one its width is left alone.
    QLineEdit *createLineEdit(int widthInCharacters, QWidget *parent, const QString &objectName,
                              QObject *receiver) const;

private:
    ETWidgetFactory() = default;
};
