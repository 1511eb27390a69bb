/*
 * Builds a fixed-height banner in its constructor: first a palette brush as background, then a
 * grid with pictures and, on request, a help button. The labels and the button are children of the
 * banner, so Qt deletes them with it. The slots hold no logic of their own and hand over to the
 * shared headline controller.
 */
#include "ui/etdialogheader.h"

#include "core/etappearanceconfig.h"
#include "core/etplatformindependent.h"
#include "ui/etheadlinecontroller.h"
#include "ui/etpushbutton.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

QString resourcePath(const QString &name)
{
    return ETPlatformIndependent::instance()->resolvePath(name);
}

QLabel *pictureLabel(QWidget *parent, const QString &picture)
{
    auto *label = new QLabel(parent);
    label->setPixmap(QPixmap(resourcePath(picture)));
    return label;
}

} // namespace

ETDialogHeader::ETDialogHeader(QWidget *parent, const QString &picture, bool withHelp)
    : QWidget(parent)
{
    // A one-pixel strip of the gradient over the main background, repeated across the width.
    QPixmap strip(1, 100);
    strip.fill(ETAppearanceConfig::instance()->color(ETAppearanceConfig::MainBackgroundColor));
    {
        // The inner block ends the painter before the strip is copied into the brush, because a
        // pixmap must not be copied while it is being painted on.
        QPainter painter(&strip);
        painter.drawImage(0, 0, QImage(resourcePath(QStringLiteral("icons/head/topbar_gradient.png"))));
    }
    QPalette background = palette();
    background.setBrush(QPalette::Window, QBrush(strip));
    setPalette(background);
    // A child widget leaves its palette background unpainted unless this is set.
    setAutoFillBackground(true);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(5);
    grid->setRowMinimumHeight(0, 1);
    grid->setRowStretch(1, 1);
    grid->setRowMinimumHeight(2, 5);
    grid->setColumnMinimumWidth(0, 5);
    // Columns 1 and 3 stretch equally, which centres the picture of column 2 in the room to the
    // left of the logo.
    grid->setColumnStretch(1, 10);
    grid->setColumnStretch(3, 10);
    grid->setColumnMinimumWidth(5, 5);

    // The picture takes rows 0 and 1 only and so keeps clear of the 5-pixel row at the bottom,
    // while the logo spans all three rows.
    if (!picture.isEmpty())
        grid->addWidget(pictureLabel(this, picture), 0, 2, 2, 1);
    grid->addWidget(pictureLabel(this, QStringLiteral("icons/head/ille_72hoch.png")), 0, 4, 3, 1);

    if (withHelp) {
        m_helpButton = new ETPushButton(this);
        m_helpButton->setImageName(QStringLiteral("help"));
        m_helpButton->setShortcut(QKeySequence(Qt::Key_F1));
        m_helpButton->setToolTip(tr("Hilfe"));
        connect(m_helpButton, &QAbstractButton::clicked, this, &ETDialogHeader::launchHelp);
        grid->addWidget(m_helpButton, 0, 8, 3, 1, Qt::AlignTop);
        grid->setColumnMinimumWidth(9, 5);
    }

    setFixedHeight(70);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
}

void ETDialogHeader::launchHelp()
{
    ETHeadlineController::instance()->showHelp();
}

void ETDialogHeader::launchPriceList()
{
    ETHeadlineController::instance()->showPriceList();
}
