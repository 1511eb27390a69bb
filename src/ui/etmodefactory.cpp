/*
 * Keeps one parent widget shared by the mode factories; the QPointer makes parentWidget() return
 * null once that widget is deleted.
 */
#include "ui/etmodefactory.h"

#include <QPointer>
#include <QWidget>

namespace {

QPointer<QWidget> s_parentWidget;

} // namespace

ETModeFactory::ETModeFactory(const char *name, QObject *controller)
    : ETFactory(name, controller)
{
}

QWidget *ETModeFactory::parentWidget()
{
    return s_parentWidget;
}

void ETModeFactory::setParentWidget(QWidget *parent)
{
    s_parentWidget = parent;
}
