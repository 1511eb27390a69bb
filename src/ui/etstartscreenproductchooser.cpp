/*
 * Asks the user to pick one id out of a comma-separated list. The constructor builds the whole
 * dialog from the list, with each radio button carrying its id's position as its button number;
 * choose runs it modally, and selectedId turns the checked number back into the id. Products are
 * looked up through the create action's findProduct, by type code and not by visible name.
 */
#include "ui/etstartscreenproductchooser.h"

#include "catalog/etdiscountinfo.h"
#include "catalog/etproductabstract.h"
#include "core/etappearancefactory.h"
#include "ui/etstartscreenactioncreate.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ETStartScreenProductChooser::ETStartScreenProductChooser(const QString &idText)
    : QDialog(nullptr, dialogWindowFlags())
    , m_ids(idText.split(QLatin1Char(',')))
    , m_buttons(new QButtonGroup(this))
{
    setWindowTitle(tr("Bitte auswählen"));
    applyDialogColors(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *body = new QWidget(this);
    outer->addWidget(body);
    auto *grid = new QGridLayout(body);
    grid->addWidget(new QLabel(tr("Bitte wählen Sie eines der folgenden Produkte aus:"), body), 0, 0, 1, 4);

    m_buttons->setExclusive(true);
    const bool storeDelivery = ETDiscountInfo::outletTransferPossible();
    for (int i = 0; i < m_ids.size(); ++i) {
        QString name = displayName(m_ids.at(i));
        // An id that names nothing gets no button, but its position stays used, so the later
        // numbers still match m_ids.
        if (name.isEmpty())
            continue;
        const ETProductAbstract *product = ETStartScreenActionCreate::findProduct(m_ids.at(i), false);
        // The null check matters for the photo ids, which have a display name without needing a
        // catalogue product.
        if (storeDelivery && product && !product->isOrderable()) {
            name += QStringLiteral(" (*)");
            m_footnote = true;
        }
        auto *radio = new QRadioButton(name, body);
        m_buttons->addButton(radio, i);
        grid->addWidget(radio, i + 1, 1, 1, 2);
        // Only the first id is preselected; if it was skipped, the dialog opens with nothing
        // checked.
        if (i == 0)
            radio->setChecked(true);
    }

    // With three ids the question is in row 0, the entries in rows 1 to 3, the gap in row 4 and
    // the buttons in row 5. A footnote takes row 4 and moves the gap and the buttons down by one.
    int rows = int(m_ids.size());
    if (m_footnote) {
        auto *note = new QLabel(tr("Achtung: Mit (*) markierte Produkte können nicht in die Filiale geliefert "
                                   "werden. Sie können die Produkte per Postversand zu Ihnen nach Hause bestellen."),
                                body);
        note->setWordWrap(true);
        grid->addWidget(note, rows + 1, 0, 1, 4);
        ++rows;
    }
    // The height the dialog has beyond its layout goes between the choice and the buttons,
    // not above the question.
    grid->setRowMinimumHeight(rows + 1, ButtonGap);
    grid->setRowStretch(rows + 1, 1);
    auto *ok = new QPushButton(tr("OK"), body);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(ok, rows + 2, 0, 1, 2);
    auto *cancel = new QPushButton(tr("Abbrechen"), body);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    grid->addWidget(cancel, rows + 2, 2, 1, 2);

    // The hint is complete only now that all widgets are in the grid. Three rows then add 5 * 3 +
    // 20 = 35 pixels of height.
    const QSize hint = outer->sizeHint();
    setFixedSize(hint.width() + 20, hint.height() + 5 * rows + 20);
}

void ETStartScreenProductChooser::showEvent(QShowEvent *event)
{
    centerOverMainWindow(this);
    QDialog::showEvent(event);
}

QString ETStartScreenProductChooser::displayName(const QString &id)
{
    if (id == QLatin1String("foto"))
        return tr("Fotos in Premium-Qualität");
    if (id == QLatin1String("budgetfoto"))
        return tr("Fotos in Standard-Qualität");
    const ETProductAbstract *product = ETStartScreenActionCreate::findProduct(id, false);
    return product ? product->visibleName() : QString();
}

QString ETStartScreenProductChooser::selectedId() const
{
    const int checked = m_buttons->checkedId();
    return checked < 0 ? QString() : m_ids.value(checked);
}

QString ETStartScreenProductChooser::choose(const QString &idText)
{
    ETStartScreenProductChooser dialog(idText);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedId();
}
