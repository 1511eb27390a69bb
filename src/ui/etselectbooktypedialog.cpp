/*
 * Builds a dialog with one radio button per offered type and turns the checked button back into a
 * type. The constructor asks offeredTypes() for the list, checks one button by default and fills
 * m_types, the map that selectedType() later reads. Ok and Cancel just end the dialog; the choice
 * stays readable either way, so the caller has to look at the dialog's result. The lookup behind
 * offeredTypes() is shared by all dialogs, so a replacement must be set before the constructor
 * runs.
 */
#include "ui/etselectbooktypedialog.h"

#include "core/etappearanceconfig.h"
#include "core/etappearancefactory.h"
#include "core/etkeyaccounttexts.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Branding text 4: the name of the photo-book assistant.
constexpr int assistantNameText = 4;
// Compared with ETProductType::binding() to choose the default when the book's own type is not
// offered.
constexpr int clampBinding = 1;
// Room for the icon and the buttons of a title bar.
constexpr int kTitleButtonsWidth = 160;

// Returns a reference so that the setter can replace the function in place; it starts empty, which
// selects the normal lookup.
ETSelectBookTypeDialog::RelatedTypes &relatedTypesLookup()
{
    static ETSelectBookTypeDialog::RelatedTypes lookup;
    return lookup;
}

} // namespace

void ETSelectBookTypeDialog::setRelatedTypesForTests(RelatedTypes lookup)
{
    relatedTypesLookup() = std::move(lookup);
}

ETSelectBookTypeDialog::ETSelectBookTypeDialog(const ETProductType &type, int bindingMask)
    : QDialog(nullptr, dialogWindowFlags())
    , m_type(type)
    , m_bindingMask(bindingMask)
    , m_group(new QButtonGroup(this))
{
    setWindowTitle(ETKeyAccountTexts::instance()->text(assistantNameText));
    ETAppearanceConfig::instance()->setBackgroundColor(this, ETAppearanceConfig::MainBackgroundColor);
    m_group->setExclusive(true);

    auto *typeList = new QWidget(this);
    auto *typeLayout = new QVBoxLayout(typeList);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->setSpacing(10);
    auto *question = new QLabel(tr("Welche Bindung soll Ihr Fotobuch haben?"), typeList);
    question->setObjectName(QStringLiteral("bookTypeQuestion"));
    question->setWordWrap(true);
    typeLayout->addWidget(question);
    const QList<ETProductType> offered = offeredTypes();
    // The book's own binding stays chosen; otherwise the first type or the clamp binding.
    const bool ownTypeOffered = offered.contains(type);
    // Example without the own type, offered bindings 3, 1, 2: the first button is checked, then
    // the second takes over because its binding is 1, and the third leaves it so. With an empty
    // list no button exists and none is checked.
    for (const ETProductType &offeredType : offered) {
        auto *button = new QRadioButton(offeredType.bindingName(), typeList);
        button->setToolTip(offeredType.bindingDescription());
        typeLayout->addWidget(button);
        m_group->addButton(button);
        m_types.insert(button, offeredType);
        // In the exclusive group the last button checked here stays checked.
        if (ownTypeOffered ? offeredType == type
                           : offeredType == offered.first() || offeredType.binding() == clampBinding)
            button->setChecked(true);
    }

    auto *buttonRow = new QWidget(this);
    auto *buttons = new QHBoxLayout(buttonRow);
    buttons->setSpacing(5);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->addStretch();
    auto *ok = new QPushButton(tr("Ok"), buttonRow);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(ok);
    auto *cancel = new QPushButton(tr("Abbrechen"), buttonRow);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(typeList);
    layout->addSpacing(10);
    layout->addWidget(buttonRow);
    // Wide enough for the whole title beside the window's own buttons.
    setMinimumWidth(fontMetrics().horizontalAdvance(windowTitle()) + kTitleButtonsWidth);
}

void ETSelectBookTypeDialog::showEvent(QShowEvent *event)
{
    centerOverMainWindow(this);
    QDialog::showEvent(event);
}

QList<ETProductType> ETSelectBookTypeDialog::offeredTypes() const
{
    if (relatedTypesLookup())
        return relatedTypesLookup()(m_type, m_bindingMask);
    return m_type.relatedTypes(m_bindingMask);
}

bool ETSelectBookTypeDialog::hasChoice() const
{
    return offeredTypes().size() > 1;
}

ETProductType ETSelectBookTypeDialog::selectedType() const
{
    // With no checked button the key is null, which the constructor never inserts, so the fallback
    // type is returned.
    return m_types.value(m_group->checkedButton(), ETProductType(ETProductType::UnknownCode));
}
