/*
 * Offers the builders of the GUI common helpers for buttons, colours and pictures. Push buttons
 * come from the buttons factory of the mode switchboard, and those with a slot are wired in
 * connectedButton(), which also sets the shortcut. The colour helpers read the shared appearance
 * configuration. A factory itself holds no more than its name and a controller pointer, and does
 * not keep track of the widgets it makes.
 */
#include "ui/etfactory.h"

#include "core/etappearanceconfig.h"
#include "core/etappearancefactory.h"
#include "core/etplatformindependent.h"
#include "core/etresourcepicture.h"
#include "ui/etfactorybuttonsabstract.h"
#include "ui/etmodeswitchboard.h"

#include <QButtonGroup>
#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>

// The controller is kept as a bare pointer and is not owned, so it must outlive the calls to
// createControllerButton().
ETFactory::ETFactory(const char *name, QObject *controller)
    : m_name(QString::fromLatin1(name))
    , m_controller(controller)
{
}

ETFactory::~ETFactory() = default;

QWidget *ETFactory::createActionButton(QWidget *parent, QAction *action) const
{
    return ETModeSwitchboard::instance()->buttonsFactory()->createActionButton(parent, action);
}

QPushButton *ETFactory::createControllerButton(const QString &text, QWidget *parent, const char *slot,
                                               const QKeySequence &shortcut) const
{
    // Stops before connectedButton(), which would accept a null receiver and return a button that
    // does nothing.
    if (!m_controller) {
        qWarning() << "Kann keinen Button bauen, weil kein Controller definiert wurde";
        return nullptr;
    }
    return connectedButton(text, parent, m_controller, slot, shortcut, 1);
}

QPushButton *ETFactory::createConnectedButton(const QString &text, QWidget *parent, QObject *receiver,
                                              const char *slot, const QKeySequence &shortcut) const
{
    return connectedButton(text, parent, receiver, slot, shortcut, 1);
}

QPushButton *ETFactory::connectedButton(const QString &text, QWidget *parent, QObject *receiver, const char *slot,
                                       const QKeySequence &shortcut, int style)
{
    QPushButton *button = ETModeSwitchboard::instance()->buttonsFactory()->createPushButton(text, parent, style);
    // The string-based connect resolves the slot only at run time, so a misspelt signature still
    // compiles and leaves the button unconnected with just a Qt warning.
    if (receiver)
        QObject::connect(button, SIGNAL(clicked()), receiver, slot);
    if (!shortcut.isEmpty())
        button->setShortcut(shortcut);
    return button;
}

QPushButton *ETFactory::createPushButton(const QString &text, QWidget *parent) const
{
    return ETModeSwitchboard::instance()->buttonsFactory()->createPushButton(text, parent, 1);
}

QPushButton *ETFactory::createOkButton(QDialog *dialog) const
{
    QPushButton *button = createConnectedButton(tr("OK"), dialog, dialog, SLOT(accept()));
    // Makes Enter accept the dialog while no other push button has the focus.
    button->setDefault(true);
    return button;
}

QPushButton *ETFactory::createCancelButton(QDialog *dialog) const
{
    return createConnectedButton(tr("Abbrechen"), dialog, dialog, SLOT(reject()));
}

ETProgramMode *ETFactory::programMode(int id) const
{
    return ETModeSwitchboard::instance()->mode(id);
}

QButtonGroup *ETFactory::createButtonGroup() const
{
    // A QButtonGroup does not own the buttons added to it, so deleting the group leaves them
    // alive.
    auto *group = new QButtonGroup;
    group->setExclusive(true);
    return group;
}

QPushButton *ETFactory::createCheckableButton(const QString &text, QWidget *parent, QObject *receiver,
                                              const char *slot, QButtonGroup *group) const
{
    // The slot hangs on clicked(), so in an exclusive group it also runs when the user clicks the
    // button that is already checked.
    QPushButton *button = createConnectedButton(text, parent, receiver, slot);
    if (group)
        group->addButton(button);
    button->setCheckable(true);
    return button;
}

void ETFactory::applyAppearanceColor(QWidget *widget, int role)
{
    ETAppearanceConfig::instance()->setBackgroundColor(widget, role);
}

QColor ETFactory::appearanceColor(int role)
{
    return ETAppearanceConfig::instance()->color(role);
}

void ETFactory::setGradientBackground(QWidget *widget, QPointF start, QPointF stop)
{
    setGradientBackground(widget, appearanceColor(ETAppearanceConfig::DefaultGradientStart),
                          appearanceColor(ETAppearanceConfig::DefaultGradientEnd), start, stop);
}

// The leading :: in the call is needed: without it the name would find this static member again
// and recurse without end.
void ETFactory::setGradientBackground(QWidget *widget, const QColor &from, const QColor &to, QPointF start,
                                      QPointF stop)
{
    ::setGradientBackground(widget, from, to, start, stop);
}

QLabel *ETFactory::createPixmapLabel(QWidget *parent, const QString &file)
{
    auto *label = new QLabel(parent);
    const QString path = QDir::isAbsolutePath(file) ? file : ETPlatformIndependent::instance()->resolvePath(file);
    label->setPixmap(ETResourcePicture::readPixmap(path));
    return label;
}
