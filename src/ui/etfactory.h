#pragma once

#include <QColor>
#include <QKeySequence>
#include <QObject>
#include <QPointF>
#include <QString>

class ETProgramMode;
class QAction;
class QButtonGroup;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

// Base of every builder of a part of the GUI (mode factories, head bar, left side, start
// page, order summary, editor dialogs). It gives them one set of small building
// operations, so that buttons, colours and pictures look alike everywhere. Buttons come
// from the root's buttons factory.
class ETFactory : public QObject
{
    Q_OBJECT

public:
    // `controller` is the object whose slots createControllerButton connects; may be null.
    ETFactory(const char *name, QObject *controller);
    ~ETFactory() override;

    QString name() const { return m_name; }
    QObject *controller() const { return m_controller; }

    QWidget *createActionButton(QWidget *parent, QAction *action) const;
    // A push button whose clicked() calls `slot` (a SLOT() signature) of the controller;
    // null, with a warning, when the factory has no controller.
    QPushButton *createControllerButton(const QString &text, QWidget *parent, const char *slot,
                                        const QKeySequence &shortcut = QKeySequence()) const;
    // Without receiver the button is not connected; an empty shortcut sets none.
    QPushButton *createConnectedButton(const QString &text, QWidget *parent, QObject *receiver,
                                       const char *slot, const QKeySequence &shortcut = QKeySequence()) const;
    QPushButton *createPushButton(const QString &text, QWidget *parent) const;
    // "OK", the dialog's default button, accepts it; "Abbrechen" rejects it.
    QPushButton *createOkButton(QDialog *dialog) const;
    QPushButton *createCancelButton(QDialog *dialog) const;
    // The program mode of the id, created by the application controller on first use.
    ETProgramMode *programMode(int id) const;
    // A new exclusive group without parent; the caller owns it.
    QButtonGroup *createButtonGroup() const;
    QPushButton *createCheckableButton(const QString &text, QWidget *parent, QObject *receiver,
                                       const char *slot, QButtonGroup *group) const;

    // A push button of the given style from the buttons factory; without receiver it stays
    // unconnected, an empty shortcut sets none.
    static QPushButton *connectedButton(const QString &text, QWidget *parent, QObject *receiver, const char *slot,
                                        const QKeySequence &shortcut, int style);

    static void applyAppearanceColor(QWidget *widget, int role);
    // White for a role the appearance does not configure.
    static QColor appearanceColor(int role);
    // Gradient from the appearance roles 13 to 14 between the two points (widget
    // coordinates), painted behind the widget's children.
    static void setGradientBackground(QWidget *widget, QPointF start, QPointF stop);
    static void setGradientBackground(QWidget *widget, const QColor &from, const QColor &to, QPointF start,
                                      QPointF stop);
    // A label showing the picture; a relative name is a file of the resource directory.
    static QLabel *createPixmapLabel(QWidget *parent, const QString &file);

private:
    QString m_name;
    QObject *m_controller = nullptr;
};
