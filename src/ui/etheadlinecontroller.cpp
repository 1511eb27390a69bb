/*
 * Puts the head bar together and answers its buttons. createHeadBar() paints the background, lays
 * out logos and buttons in one grid and then wires the buttons by name: home, open and cart go
 * straight to the mode switchboard, the others to dialogs or to slots here. The finished bar is
 * remembered in m_headBar, which button() searches, so createHeadBar() has to run before a lookup
 * by name finds anything. The price list takes a separate path: createPriceListDialog() turns HTML
 * pages into tabs, and showPriceList() runs the dialog and deletes it.
 */
#include "ui/etheadlinecontroller.h"

#include "catalog/etkeyaccountmanager.h"
#include "catalog/etproductgroupbuilder.h"
#include "core/etappearanceconfig.h"
#include "core/etconfiggeneral.h"
#include "core/etplatformindependent.h"
#include "core/etresourcepicture.h"
#include "core/etshutdown.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etpreferencesscreen.h"
#include "ui/etpricelistpages.h"
#include "ui/etproductupdatewizard.h"
#include "ui/etprogramupdatecontroller.h"
#include "ui/etpushbutton.h"

#include <QButtonGroup>
#include <QDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>

namespace {

// The bar is fixed at 68 pixels while its background is painted 100 high, so the lowest 32 rows of
// the background are cut off.
constexpr int BarHeight = 68;
constexpr int BackgroundHeight = 100;
// This group is left out of the loop over the sorted groups and gets its own tab after them.
constexpr int PhotoBookGroup = 8;

QTextEdit *priceListPage(QWidget *parent, const QString &html)
{
    auto *page = new QTextEdit(parent);
    page->setReadOnly(true);
    page->setHtml(html);
    return page;
}

} // namespace

ETHeadlineController::ETHeadlineController()
    : ETFactory("head", nullptr)
{
}

ETHeadlineController *ETHeadlineController::instance()
{
    // Created on the first call and never deleted, so no destructor runs during static cleanup at
    // exit.
    static ETHeadlineController *s_instance = new ETHeadlineController;
    return s_instance;
}

QPixmap ETHeadlineController::backgroundPixmap(const QImage &gradient, int width, const QColor &fill)
{
    QPixmap background(width, BackgroundHeight);
    background.fill(fill);
    // Without an image there is no last column to copy (width() - 1 would be -1), so the plain
    // fill colour is the whole background.
    if (gradient.isNull())
        return background;
    QPainter painter(&background);
    painter.drawImage(0, 0, gradient);
    const QImage lastColumn = gradient.copy(gradient.width() - 1, 0, 1, gradient.height());
    // With a gradient 200 pixels wide and a width of 1024, column 199 is painted again at x = 200
    // to 1023. A gradient wider than the pixmap is clipped and the loop does not run.
    for (int x = gradient.width(); x < width; ++x)
        painter.drawImage(x, 0, lastColumn);
    return background;
}

QWidget *ETHeadlineController::createHeadBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("headBar"));
    bar->setAutoFillBackground(true);
    // Must be set before the buttons are made: addButton() uses it as their parent and button()
    // searches its children.
    m_headBar = bar;

    const ETPlatformIndependent *platform = ETPlatformIndependent::instance();
    const QImage gradient =
        ETResourcePicture::read(platform->resolvePath(QStringLiteral("icons/head/topbar_gradient.png")));
    const QScreen *screen = QGuiApplication::primaryScreen();
    // A pixmap brush tiles, so the background is made as wide as the primary screen; on a wider
    // bar the gradient would start again at the left. Without a screen, 1024 is used.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    QPalette palette = bar->palette();
    palette.setBrush(QPalette::Window,
                     QBrush(backgroundPixmap(gradient, screenWidth,
                                             appearanceColor(ETAppearanceConfig::MainBackgroundColor))));
    bar->setPalette(palette);

    QButtonGroup *group = createButtonGroup();
    // A button group does not own its buttons; as a child of the bar it is deleted together with
    // them.
    group->setParent(bar);
    auto *grid = new QGridLayout;
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    // A little air above the logos; the row below takes the rest of the bar's height, and
    // the round buttons sit in the middle of the logos' row.
    grid->setRowMinimumHeight(0, 4);
    grid->setRowStretch(2, 1);
    grid->setColumnMinimumWidth(0, 10);
    // The seven buttons stand in columns 6, 8, 10, 12, 14, 16 and 18, so column 19 is the right
    // margin. A further button needs this number raised by 2.
    grid->setColumnMinimumWidth(19, 10);
    grid->addWidget(createPixmapLabel(bar, QStringLiteral("icons/head/keyaccountlogo.png")), 1, 1, Qt::AlignTop);
    // Columns 2 and 5 have the same stretch and share the spare width, which keeps the program
    // logo between the left logo and the buttons.
    grid->setColumnStretch(2, 10);
    grid->addWidget(createPixmapLabel(bar, QStringLiteral("icons/head/programlogo.png")), 1, 3, Qt::AlignTop);
    grid->setColumnStretch(5, 10);

    ETModeSwitchboard *application = ETModeSwitchboard::instance();
    struct Entry {
        const char *name;
        bool checkable;
        QString toolTip;
    };
    // The name serves as object name, as image name and as the key for button(), so renaming an
    // entry also affects its picture and the lookups below.
    const Entry entries[] = {
        {"home", true, tr("Startseite")},         {"open", false, tr("Projekt öffnen")},
        {"cart", true, tr("Warenkorb")},          {"pricelist", false, tr("Preisliste")},
        {"options", false, tr("Einstellungen")},  {"update", false, tr("Aktualisieren")},
        {"help", false, tr("Hilfe")},
    };
    int column = 6;
    for (const Entry &entry : entries) {
        // From the second button on, a 5 pixel spacer goes into the odd column before it: "open"
        // in column 8 has its spacer in column 7.
        if (column > 6)
            grid->addItem(new QSpacerItem(5, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), 1, column - 1, 1, 1);
        // Inside the loop this variable hides the method button(); the calls after the loop reach
        // the method again.
        ETPushButton *button = addButton(QString::fromLatin1(entry.name), entry.checkable, entry.toolTip);
        group->addButton(button);
        grid->addWidget(button, 1, column, Qt::AlignVCenter);
        column += 2;
    }
    m_homeButton = button(QStringLiteral("home"));
    m_cartButton = button(QStringLiteral("cart"));
    // setChecked() does not emit clicked(), so marking the start state raises no page.
    m_homeButton->setChecked(true);

    connect(m_homeButton, &QAbstractButton::clicked, application, &ETModeSwitchboard::raiseHomePage);
    // The empty qOverload picks the variant without parameters; the checked flag of clicked() is
    // dropped.
    connect(button(QStringLiteral("open")), &QAbstractButton::clicked, application,
            qOverload<>(&ETModeSwitchboard::loadProjectFromFile));
    connect(m_cartButton, &QAbstractButton::clicked, application, &ETModeSwitchboard::raiseOrderFinishScreen);
    connect(button(QStringLiteral("pricelist")), &QAbstractButton::clicked, this, &ETHeadlineController::showPriceList);
    // The dialog is made on first use, as a child of the main window.
    connect(button(QStringLiteral("options")), &QAbstractButton::clicked, this,
            []() { ETPreferencesScreen::instance()->exec(); });
    connect(button(QStringLiteral("update")), &QAbstractButton::clicked, this,
            &ETHeadlineController::updateEverything);
    ETPushButton *help = button(QStringLiteral("help"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    connect(help, &QAbstractButton::clicked, this, &ETHeadlineController::showHelp);

    bar->setFixedHeight(BarHeight);
    bar->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    bar->setLayout(grid);
    return bar;
}

ETPushButton *ETHeadlineController::addButton(const QString &name, bool checkable, const QString &toolTip)
{
    auto *button = new ETPushButton(m_headBar);
    button->setObjectName(name);
    button->setImageName(name);
    button->setCheckable(checkable);
    button->setToolTip(toolTip);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The QPointer becomes null when the bar is deleted, so a late call gives null instead of
// searching a dead widget.
ETPushButton *ETHeadlineController::button(const QString &name) const
{
    return m_headBar ? m_headBar->findChild<ETPushButton *>(name, Qt::FindDirectChildrenOnly) : nullptr;
}

// The conditions are tested from left to right, so installPending() and exitRequested() are asked
// after the program check has closed and see what happened in it. If exec() returns false, the
// product wizard is skipped too, but the date is still saved.
void ETHeadlineController::updateEverything()
{
    ETProgramUpdateController *programUpdate = ETProgramUpdateController::instance();
    // A program asked to end while the check's box was open goes no further.
    if (programUpdate->exec() && !programUpdate->installPending() && !ETShutdown::exitRequested())
        ETProductUpdateWizard::instance()->exec();
    ETConfigGeneral *general = ETConfigGeneral::instance();
    general->dateOfLastUpdate = QDate::currentDate();
    general->save();
}

void ETHeadlineController::showHelp()
{
    // There is no viewer for the compiled help here, so the tour's HTML index is the help.
    ETPlatformIndependent *platform = ETPlatformIndependent::instance();
    const QString page = platform->resolvePath(QStringLiteral("help/hilfe_und_tour/index.html"));
    platform->openBrowser(QUrl::fromLocalFile(page).toString());
}

QDialog *ETHeadlineController::createPriceListDialog()
{
    // Only for the close button; gone when the dialog is built.
    const ETFactory factory("shared", nullptr);
    // Qt::Window gives the dialog a window of its own although the main window is its parent.
    auto *dialog = new QDialog(ETModeSwitchboard::instance()->mainWindow(), Qt::Window);
    dialog->setModal(true);
    dialog->setWindowTitle(tr("Preisliste"));
    dialog->resize(800, 580);
    auto *tabs = new QTabWidget(dialog);

    const ETPriceListPages pages;
    const ETKeyAccountManager *manager = ETKeyAccountManager::instance();
    for (int group : ETProductGroupBuilder::sortedGroups()) {
        if (group == PhotoBookGroup)
            continue;
        const quint32 type = quint32(group);
        // The names are fetched once, decide whether the group gets a tab, and are then handed on
        // to build its page.
        const QStringList names = ETPriceListPages::productNames(type);
        if (names.isEmpty())
            continue;
        tabs->addTab(priceListPage(tabs, pages.groupPage(type, names)),
                     manager->typeName(manager->keyAccountForType(type)));
    }
    // The photo books have no name list to test here; a key account above 0 for their group
    // decides about the tab.
    if (manager->keyAccountForType(PhotoBookGroup) > 0)
        tabs->addTab(priceListPage(tabs, pages.photoBookPage()), tr("Fotobücher"));

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(5, 5, 5, 5);
    // The tabs have stretch 1 and the button row 0, so extra height goes to the tabs.
    layout->addWidget(tabs, 1);
    auto *row = new QWidget(dialog);
    auto *rowLayout = new QHBoxLayout(row);
    QPushButton *close = factory.createConnectedButton(tr("Schließen"), row, dialog, SLOT(accept()),
                                                       QKeySequence(Qt::Key_Escape));
    rowLayout->addWidget(close, 1, Qt::AlignRight);
    layout->addWidget(row, 0);
    return dialog;
}

QString ETHeadlineController::photoBookPriceListHtml() const
{
    return ETPriceListPages().photoBookPage();
}

void ETHeadlineController::showPriceList()
{
    // The main window would keep the dialog as its child until the end; the unique_ptr deletes it
    // as soon as exec() returns.
    const std::unique_ptr<QDialog> dialog(createPriceListDialog());
    dialog->exec();
}
