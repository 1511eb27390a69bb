/*
 * Builds the dialog frame and keeps its buttons in step with the page shown. The setters record a
 * wish per page, and checkWindowControls() combines it with the page's place in the stack and with
 * appropriate(), so it runs again after each setter and page change. next() and back() search for
 * a target and hand it to the virtual showPage(). The first page gets its showPage() from a queued
 * call once the dialog appears.
 */
#include "wizard/etwizardabstract.h"

#include "core/etappearanceconfig.h"
#include "core/etlogging.h"
#include "ui/etdialogheader.h"

#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

ETWizardAbstract::ETWizardAbstract(QWidget *parent, const QString &headerImage, const QString &finishText, int options)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint)
    , m_options(options)
{
    // Kept with its title bar and frame, so that the window manager can move it.
    setModal(true);
    setSizeGripEnabled(false);
    ETAppearanceConfig *appearance = ETAppearanceConfig::instance();
    appearance->setBackgroundColor(this, ETAppearanceConfig::MainBackgroundColor);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ETDialogHeader(this, headerImage, false), 0);

    auto *pageArea = new QWidget(this);
    auto *pageLayout = new QHBoxLayout(pageArea);
    pageLayout->setContentsMargins(5, 5, 5, 5);
    m_pages = new QStackedWidget(pageArea);
    appearance->setBackgroundColor(m_pages, ETAppearanceConfig::MainBackgroundColor);
    pageLayout->addWidget(m_pages);
    layout->addWidget(pageArea, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(5);
    buttons->setContentsMargins(5, 5, 5, 5);
    buttons->addStretch();
    if (m_options & WithBackAndNext) {
        m_back = new QPushButton(tr("< Zurück"), this);
        m_back->setObjectName(QStringLiteral("backButton"));
        m_next = new QPushButton(tr("Weiter >"), this);
        m_next->setObjectName(QStringLiteral("nextButton"));
        // Enter goes forward unless another auto-default button has the focus.
        m_next->setDefault(true);
        buttons->addWidget(m_back);
        buttons->addWidget(m_next);
        connect(m_next, &QPushButton::clicked, this, &ETWizardAbstract::next);
        connect(m_back, &QPushButton::clicked, this, &ETWizardAbstract::back);
    }
    m_finish = new QPushButton(finishText, this);
    m_finish->setObjectName(QStringLiteral("finishButton"));
    buttons->addWidget(m_finish);
    m_cancel = new QPushButton(tr("Abbrechen"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Neither Enter nor Tab lands on Cancel; Escape clicks it through the shortcut, and only while
    // it is enabled.
    m_cancel->setAutoDefault(false);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons, 0);

    // The connected slots are virtual, so a subclass's override runs on a click.
    connect(m_finish, &QPushButton::clicked, this, &ETWizardAbstract::okPressed);
    connect(m_cancel, &QPushButton::clicked, this, &ETWizardAbstract::cancelPressed);
    connect(m_pages, &QStackedWidget::currentChanged, this, &ETWizardAbstract::checkWindowControls);
}

ETWizardAbstract::~ETWizardAbstract() = default;

QWidget *ETWizardAbstract::currentPage() const
{
    return m_pages->currentWidget();
}

void ETWizardAbstract::setCancelEnabled(bool enabled)
{
    m_cancel->setEnabled(enabled);
}

void ETWizardAbstract::showPage(QWidget *page)
{
    // A page shown now takes the place of the queued first showing, which showCurrentPage() then
    // skips.
    m_firstPagePending = false;
    qCDebug(lumoWizard, "showPage %d", int(m_pages->indexOf(page)));
    m_pages->setCurrentWidget(page);
    checkWindowControls();
}

void ETWizardAbstract::removePage(QWidget *page)
{
    // The stack lets the page go but does not delete it; it stays the stack's child.
    m_pages->removeWidget(page);
    m_nextEnabled.remove(page);
    m_backEnabled.remove(page);
    m_finishEnabled.remove(page);
    checkWindowControls();
}

bool ETWizardAbstract::isLastPage() const
{
    // On an empty stack both sides are -1 and the answer is true, so a caller that needs a page
    // has to check currentPage() too.
    return m_pages->currentIndex() == m_pages->count() - 1;
}

bool ETWizardAbstract::appropriate(QWidget *)
{
    return true;
}

int ETWizardAbstract::nextTarget()
{
    // With five pages, the current one at index 1 and page 2 not appropriate, the result is 3; if
    // 3 and 4 are out too, it is 5, the count.
    for (int index = m_pages->currentIndex() + 1; index < m_pages->count(); ++index) {
        if (appropriate(m_pages->widget(index)))
            return index;
    }
    return m_pages->count();
}

int ETWizardAbstract::backTarget()
{
    for (int index = m_pages->currentIndex() - 1; index >= 0; --index) {
        if (appropriate(m_pages->widget(index)))
            return index;
    }
    return -1;
}

void ETWizardAbstract::next()
{
    const int target = nextTarget();
    // With no target the page stays, and the caller is not told.
    if (target < m_pages->count())
        showPage(m_pages->widget(target));
    checkWindowControls();
}

void ETWizardAbstract::back()
{
    const int target = backTarget();
    if (target >= 0)
        showPage(m_pages->widget(target));
    checkWindowControls();
}

void ETWizardAbstract::setBackEnabled(QWidget *page, bool enabled)
{
    m_backEnabled.insert(page, enabled);
    checkWindowControls();
}

void ETWizardAbstract::setFinishEnabled(QWidget *page, bool enabled)
{
    m_finishEnabled.insert(page, enabled);
    checkWindowControls();
}

void ETWizardAbstract::setNextEnabled(QWidget *page, bool enabled)
{
    m_nextEnabled.insert(page, enabled);
    checkWindowControls();
}

void ETWizardAbstract::cancelPressed()
{
    reject();
}

void ETWizardAbstract::okPressed()
{
    // The signal goes out before the closing starts, so directly connected receivers still find
    // the dialog open.
    emit applyButtonPressed();
    accept();
}

void ETWizardAbstract::checkWindowControls()
{
    QWidget *page = currentPage();
    if (!page) {
        if (m_next)
            m_next->setEnabled(false);
        if (m_back)
            m_back->setEnabled(false);
        m_finish->setEnabled(false);
        m_finish->setVisible(false);
        return;
    }
    // A page without an entry counts as allowed, but Next also needs an appropriate page ahead.
    if (m_next)
        m_next->setEnabled(m_nextEnabled.value(page, true) && nextTarget() < m_pages->count());
    if (m_back)
        m_back->setEnabled(m_backEnabled.value(page, true) && backTarget() >= 0);
    // Finish works the other way round: off unless asked for or on the last page, and then hidden,
    // not just greyed out.
    const bool finish = m_finishEnabled.value(page, false) || isLastPage();
    m_finish->setEnabled(finish);
    m_finish->setVisible(finish);
}

void ETWizardAbstract::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, as when a minimized window is restored,
    // and must not run the page's work again.
    if (event->spontaneous())
        return;
    // Queued, so that the first page's work runs inside exec()'s event loop: a page that
    // closes the dialog right away then ends that loop instead of preceding it.
    m_firstPagePending = true;
    QMetaObject::invokeMethod(this, &ETWizardAbstract::showCurrentPage, Qt::QueuedConnection);
}

void ETWizardAbstract::showCurrentPage()
{
    if (!m_firstPagePending)
        return;
    m_firstPagePending = false;
    // The dialog may have been hidden before the queued call arrives.
    if (QWidget *page = currentPage(); page && isVisible())
        showPage(page);
}

void ETWizardAbstract::keyPressEvent(QKeyEvent *event)
{
    // QDialog rejects on Escape without regard to the Cancel button, so the key is swallowed here.
    if (event->key() == Qt::Key_Escape && !m_cancel->isEnabled()) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ETWizardAbstract::closeEvent(QCloseEvent *event)
{
    // QDialog's own handler would reject the dialog; ignoring the event keeps the window open.
    if (!m_cancel->isEnabled()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
