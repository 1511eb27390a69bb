#pragma once

#include "catalog/etproducttype.h"

#include <QDialog>
#include <QMap>

#include <functional>

class QAbstractButton;
class QButtonGroup;

// Asks for the binding of a photo book among the types related to a given type that a
// binding mask (the photo-book editor's theme) allows, one radio button per type.
class ETSelectBookTypeDialog : public QDialog
{
    Q_OBJECT

public:
    ETSelectBookTypeDialog(const ETProductType &type, int bindingMask);

    // More than one type is offered; asked anew on each call.
    bool hasChoice() const;
    // The type of the checked button; the unknown type when none is checked.
    ETProductType selectedType() const;

    // Test-only: replaces the lookup of the offered types (normally
    // ETProductType::relatedTypes); an empty function restores it.
    using RelatedTypes = std::function<QList<ETProductType>(const ETProductType &, int)>;
    static void setRelatedTypesForTests(RelatedTypes lookup);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QList<ETProductType> offeredTypes() const;

    ETProductType m_type;
    int m_bindingMask;
    QButtonGroup *m_group;
    QMap<QAbstractButton *, ETProductType> m_types;
};
