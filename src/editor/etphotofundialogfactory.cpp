#include "editor/etphotofundialogfactory.h"

#include "core/etuserreport.h"
#include "ui/etcoloredit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QList<ETPhotoFunDialogFactory::BorderAnswer> &queuedBorderAnswers()
{
    static QList<ETPhotoFunDialogFactory::BorderAnswer> answers;
    return answers;
}

} // namespace

ETPhotoFunDialogFactory::ETPhotoFunDialogFactory()
    : ETFactory("photofun/textdialog", nullptr)
{
}

ETPhotoFunDialogFactory *ETPhotoFunDialogFactory::instance()
{
    static ETPhotoFunDialogFactory *s_instance = new ETPhotoFunDialogFactory;
    return s_instance;
}

void ETPhotoFunDialogFactory::queueBorderAnswer(const BorderAnswer &answer)
{
    queuedBorderAnswers().append(answer);
}

void ETPhotoFunDialogFactory::clearAnswers()
{
    queuedBorderAnswers().clear();
}

bool ETPhotoFunDialogFactory::borderSettings(int *width, QColor *color, int *scope)
{
    const bool scripted = !queuedBorderAnswers().isEmpty();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())
        || (!scripted && !ETUserReport::canShowWidgets())) {
        qWarning() << "ETPhotoFunDialogFactory::borderSettings: no dialog can be shown here";
        return false;
    }

    QDialog dialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
    dialog.setWindowTitle(tr("Rahmen einstellen"));
    auto *outer = new QHBoxLayout(&dialog);
    auto *inner = new QWidget(&dialog);
    applyAppearanceColor(inner, 0);
    outer->addWidget(inner);
    auto *grid = new QGridLayout(inner);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->setSpacing(10);

    auto *intro = new QLabel(tr("In diesem Dialog können Sie die Breite und die Farbe eines Rahmens definieren. "
                                "Falls die Breite 0mm ist, wird kein Rahmen um den Bereich gezeichnet."),
                             inner);
    intro->setWordWrap(true);
    intro->setIndent(5);
    grid->addWidget(intro, 0, 0, 1, 2);

    auto *properties = new QGroupBox(tr("Eigenschaften des Rahmens"), inner);
    auto *propertiesGrid = new QGridLayout(properties);
    propertiesGrid->setSpacing(5);
    propertiesGrid->setContentsMargins(10, 10, 10, 10);
    auto *widthBox = new QSpinBox(properties);
    widthBox->setRange(0, 1000);
    widthBox->setValue(*width);
    widthBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    propertiesGrid->addWidget(new QLabel(tr("Breite in 1/10 mm:"), properties), 0, 0);
    propertiesGrid->addWidget(widthBox, 0, 1);
    auto *colorEdit = new ETColorEdit(properties);
    colorEdit->setColor(*color);
    auto *colorLabel = new QLabel(tr("Farbe:"), properties);
    colorLabel->setBuddy(colorEdit);
    propertiesGrid->addWidget(colorLabel, 1, 0);
    propertiesGrid->addWidget(colorEdit, 1, 1);
    grid->addWidget(properties, 1, 0, 1, 2);

    auto *scopeBox = new QGroupBox(tr("Änderungen übernehmen für..."), inner);
    auto *scopeLayout = new QVBoxLayout(scopeBox);
    auto *scopes = new QButtonGroup(&dialog);
    const QString scopeTexts[] = {tr("Nur dieser Rahmen"), tr("Alle Rahmen auf dieser Seite"),
                                  tr("Alle Rahmen auf allen Seiten")};
    for (int id = 0; id < 3; ++id) {
        auto *button = new QRadioButton(scopeTexts[id], scopeBox);
        scopes->addButton(button, id);
        scopeLayout->addWidget(button);
    }
    scopes->button(0)->setChecked(true);
    grid->addWidget(scopeBox, 2, 0, 1, 2);

    grid->addWidget(createOkButton(&dialog), 3, 0);
    grid->addWidget(createCancelButton(&dialog), 3, 1);

    int result = QDialog::Rejected;
    if (scripted) {
        const BorderAnswer answer = queuedBorderAnswers().takeFirst();
        if (answer.width)
            widthBox->setValue(*answer.width);
        if (answer.color)
            colorEdit->setColor(*answer.color);
        if (QAbstractButton *button = scopes->button(answer.scope))
            button->setChecked(true);
        result = answer.accept ? QDialog::Accepted : QDialog::Rejected;
    } else {
        result = dialog.exec();
    }
    if (result != QDialog::Accepted)
        return false;
    *width = widthBox->value();
    *color = colorEdit->color();
    *scope = scopes->checkedId();
    return true;
}
