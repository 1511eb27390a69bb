#pragma once

#include "ui/etstartscreenaction.h"

class ETProductAbstract;

// "new" and "newgroup": starts a new product in its editor, or the photo-print order for
// "foto" (premium) and "budgetfoto" (standard quality). A group offers several product
// ids, comma-separated, from which the user picks one first. An id is "foto",
// "budgetfoto", a product's type code or its visible name.
class ETStartScreenActionCreate : public ETStartScreenAction
{
    Q_OBJECT

public:
    // An empty theme means "normal".
    ETStartScreenActionCreate(const QString &id, const QString &theme, bool group, QObject *parent = nullptr);

    void execute() override;
    QString argumentText() const override;
    bool isAvailable() const override;

    QString id() const { return m_id; }
    QString theme() const { return m_theme; }
    bool isGroup() const { return m_group; }

    // The product of an id over every key account, by type code and, when asked, by
    // visible name; null when none.
    static ETProductAbstract *findProduct(const QString &id, bool byNameToo);
    // Opens a new product of the id (type code or visible name) in its editor with the
    // theme; a product without template opens the photo order instead. Failures are logged
    // as "<logContext> Konnte Produkt/Template nicht finden".
    static void startProduct(const QString &id, const QString &theme, const char *logContext);

private:
    QString m_id;
    QString m_theme;
    bool m_group;
};
