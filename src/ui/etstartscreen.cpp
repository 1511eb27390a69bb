/*
 * Turns the layout document into a working screen in two stages. build() walks the buttons, tabs
 * and their children once, creating the actions and information texts and queueing the rest per
 * page; buildPageContent() makes a page's widgets when the event filter sees its first Show event
 * or page() asks for it. A click runs through the signal mapper to performAction(), which executes
 * the product's action. Pictures come from a process-wide cache keyed by path. In layout mode,
 * dropping a picture changes the DOM nodes of that same document, which saveLayout() then writes
 * out.
 */
#include "ui/etstartscreen.h"

#include "core/etconfiggeneral.h"
#include "core/etlogging.h"
#include "core/etplatformindependent.h"
#include "core/etregularfile.h"
#include "core/etresourcepicture.h"
#include "core/etsafefile.h"
#include "core/etshutdown.h"
#include "core/ettranslate.h"
#include "core/etuserquestions.h"
#include "core/etxmlbounds.h"
#include "core/etxmlenumregistry.h"
#include "core/etxmlhelpers.h"
#include "items/imageeffects.h"
#include "ui/etpushbutton.h"
#include "ui/etrequestercontroller.h"
#include "ui/etsplash.h"
#include "ui/etstartscreenactionbrowse.h"
#include "ui/etstartscreenactioncreate.h"
#include "ui/etstartscreenactionload.h"
#include "ui/etstartscreenactionnone.h"
#include "ui/etstartscreeninfolabel.h"
#include "ui/etstartscreensidewidget.h"
#include "ui/etstartscreentabwidget.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPixmap>
#include <QSignalMapper>
#include <QStackedWidget>

#include <cstdlib>
#include <optional>

namespace {

// createAction() compares these values with the number ETXMLEnumRegistry gives for an action name,
// so both sides must use the same numbering.
enum ActionKind { ActionNew = 1, ActionOpen = 2, ActionInfo = 3, ActionNewGroup = 4 };

// Products are drawn this much higher than their "ypos", labels LabelLift.
constexpr int ProductLift = 26;
constexpr int LabelLift = 16;

// One list for the whole process, created on first use. createAction() appends to it, and
// startScreenProductIds() hands out a copy.
QStringList &productIds()
{
    static QStringList ids;
    return ids;
}

// A missing or non-numeric attribute gives 0, which scaledIfSized() takes as "no size given" and
// layoutPosition() as the left or top edge.
int intAttribute(const QDomElement &element, const QString &name)
{
    return element.attribute(name).toInt();
}

// The lifted y position is clamped at the top edge: with a lift of 26, a "ypos" of 100 gives 74,
// but a "ypos" of 10 gives 0 and not -16.
QPoint layoutPosition(const QDomElement &element, int lift)
{
    return QPoint(intAttribute(element, QStringLiteral("xpos")),
                  qMax(intAttribute(element, QStringLiteral("ypos")) - lift, 0));
}

// A missing attribute gives an invalid colour, which backgroundBrush() takes as "no gradient". An
// attribute that is present but malformed goes through parseColor() and gives a valid colour.
QColor optionalColor(const QDomElement &element, const QString &name)
{
    if (!element.hasAttribute(name))
        return QColor();
    return ETStartScreen::parseColor(element.attribute(name));
}

// The product's information text: translated headline and description when it has both,
// else its whole text as written.
QString productInfoText(const QDomElement &product)
{
    const QDomElement headline = product.firstChildElement(QStringLiteral("headline"));
    const QDomElement description = product.firstChildElement(QStringLiteral("description"));
    // The '@' separates headline from description in the single string handed to the information
    // label. With only one of the two elements present, the untranslated text of the whole product
    // is used.
    if (!headline.isNull() && !description.isNull())
        return ETTranslate::tr(headline.text()) + QLatin1Char('@') + ETTranslate::tr(description.text());
    return product.text();
}

// Translation comes first, because the lookup needs the text with its markers as the layout has
// it. "A@br@@b@B@/b@" then becomes "A<br><b>B</b>".
QString richLabelText(const QString &text)
{
    QString rich = ETTranslate::tr(text);
    rich.replace(QLatin1String("@br@"), QLatin1String("<br>"));
    rich.replace(QLatin1String("@b@"), QLatin1String("<b>"));
    rich.replace(QLatin1String("@/b@"), QLatin1String("</b>"));
    return rich;
}

// The pictures of the start screen, each decoded once: the page background, the top line and
// the buttons repeat on every page. A file changed on disk since (an edition's update) is
// read again. Labels want a pixmap, buttons an image: each form is made on first request,
// the pixmap straight from the file, so a background is not held twice.
struct StartScreenPicture {
    QString path;
    QDateTime modified;
    // No file has size -1, so a fresh entry fails the comparison in startScreenPicture() and is
    // filled in there.
    qint64 size = -1;
    std::optional<QImage> image;
    std::optional<QPixmap> pixmap;
};

QHash<QString, StartScreenPicture> &startScreenPictures()
{
    static QHash<QString, StartScreenPicture> pictures;
    return pictures;
}

// The cached entry of the named picture, emptied when the file changed; null when the file
// does not exist.
StartScreenPicture *startScreenPicture(const QString &name, bool warnIfMissing)
{
    const QString path = ETStartScreen::picturePath(name);
    const QFileInfo file(path);
    if (!file.exists()) {
        if (warnIfMissing)
            qWarning("Image %s does not exist!", qPrintable(name));
        return nullptr;
    }
    // The pointer returned below refers into the hash, and a later insertion may move the entries.
    // Callers must use it at once and not keep it across another picture request.
    StartScreenPicture &entry = startScreenPictures()[path];
    // Replacing the whole entry drops both decoded forms together, so image and pixmap cannot come
    // from different states of the file.
    if (entry.size != file.size() || entry.modified != file.lastModified())
        entry = StartScreenPicture{path, file.lastModified(), file.size(), std::nullopt, std::nullopt};
    return &entry;
}

// Both sides must be positive for scaling to happen; with only a width given the picture keeps its
// own size. The aspect ratio is not preserved.
QImage scaledIfSized(const QImage &image, int width, int height)
{
    if (width <= 0 || height <= 0)
        return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QStringList startScreenProductIds()
{
    return productIds();
}

ETStartScreen::ETStartScreen(QWidget *parent)
    : QWidget(parent)
    , m_mapper(new QSignalMapper(this))
    , m_infoLabel(new ETStartScreenInfoLabel(this))
{
    // This must be known before build(), which chooses the class of the pages by it.
    m_layoutMode = ETConfigGeneral::instance()->layoutMode;
    // The layout can be rewritten in layout mode, so it is read like any outside file.
    constexpr qint64 maxLayoutBytes = 1024 * 1024;
    const QString layoutPath = ETPlatformIndependent::instance()->resolvePath(QStringLiteral("startscreen/layout.xml"));
    QByteArray layout;
    const ETRegularFile::Status status = ETRegularFile::read(layoutPath, maxLayoutBytes, layout);
    // Both failure paths return before build(), so the page stack and side widget stay null and
    // the mapper is unconnected. page() checks for the missing stack.
    if (status != ETRegularFile::Opened) {
        qWarning().noquote() << layoutPath << ETRegularFile::describe(status, maxLayoutBytes);
        fail(tr("Fehler"), tr("Konfigurationsdatei wurde nicht gefunden."));
        return;
    }
    const ETXmlParseResult parsed = parseBoundedXml(layout);
    if (parsed.status != ETXmlParseResult::Parsed) {
        const QString message = parsed.status == ETXmlParseResult::Refused ? parsed.refusal : parsed.errorMessage;
        fail(tr("Fehler in Zeile %1").arg(parsed.errorLine),
             QStringLiteral("Layout.xml, Line %1: %2").arg(parsed.errorLine).arg(message));
        return;
    }
    m_document = parsed.document;
    setMinimumSize(1020, 638);
    build();
    // Without a focus policy the screen would not take the keyboard focus by click or Tab, and
    // keyPressEvent() would miss the Space key in layout mode.
    setFocusPolicy(Qt::StrongFocus);
    // The mapper turns "this widget was clicked" into "this action is meant": addProductWidget()
    // maps each product widget to its action object, and that object arrives in performAction().
    connect(m_mapper, &QSignalMapper::mappedObject, this, &ETStartScreen::performAction);
}

ETStartScreen::~ETStartScreen() = default;

void ETStartScreen::fail(const QString &title, const QString &text)
{
    ETSplash::instance()->hide();
    ETRequesterController::instance()->showMessageBox(title, text, ETRequesterController::Warning,
                                                      ETRequesterController::Ok, ETRequesterController::NoButton,
                                                      ETRequesterController::NoButton, parentWidget());
    // Without its start screen the program cannot be used; a failure exit tells scripts
    // and installers that the edition is broken. It ends through the orderly shut-down.
    ETShutdown::requestExit(EXIT_FAILURE);
}

void ETStartScreen::build()
{
    m_pageStack = new QStackedWidget(this);
    m_pageStack->setFixedSize(815, 637);
    m_sideWidget = new ETStartScreenSideWidget(this);

    const QDomElement root = m_document.documentElement();
    m_backgroundColor = parseColor(root.attribute(QStringLiteral("bgcolor")));
    m_backgroundColor2 = optionalColor(root, QStringLiteral("bgcolor2"));
    // The side is hidden when the attribute exists with a value other than "empty"; a missing
    // attribute or the value "empty" keeps it visible.
    m_sideHidden = root.hasAttribute(QStringLiteral("noside"))
                   && root.attribute(QStringLiteral("noside")) != QLatin1String("empty");
    if (m_sideHidden) {
        m_sideWidget->setFixedSize(187, 363);
        m_pageStack->move(100, 0);
        m_sideWidget->hide();
    } else {
        // The side widget spans x 16 to 203 while the page stack starts at 193, so the two overlap
        // by 10 pixels. The stacking order below decides that the pages cover the side widget
        // there.
        m_sideWidget->setFixedSize(187, 542);
        m_sideWidget->move(16, 31);
        m_pageStack->move(193, 0);
        m_sideWidget->stackUnder(m_pageStack);
    }
    m_infoLabel->setInfoColor(optionalColor(root, QStringLiteral("infocolor")));
    if (root.hasAttribute(QStringLiteral("textcolor")))
        m_infoLabel->setTextColor(parseColor(root.attribute(QStringLiteral("textcolor"))));

    // The index runs on through all pages and counts products and labels alike: product, label,
    // product get 0, 1 and 2. It links a button's id to its information text, so both must come
    // from this one counter. The tab number also runs on from button to button.
    int index = 0;
    int tabNumber = 0;
    for (QDomElement button = root.firstChildElement(QStringLiteral("button")); !button.isNull();
         button = button.nextSiblingElement(QStringLiteral("button"))) {
        m_sideWidget->addButton(button);
        auto *tabs = new ETStartScreenTabWidget(m_pageStack);
        tabs->raise();
        // The same connection is requested for every side button. UniqueConnection refuses the
        // repeats, so one click switches the page once. The stack's page order has to match the
        // button order for this to work.
        connect(m_sideWidget, &ETStartScreenSideWidget::buttonClicked, m_pageStack, &QStackedWidget::setCurrentIndex,
                Qt::UniqueConnection);
        for (QDomElement tab = button.firstChildElement(QStringLiteral("tab")); !tab.isNull();
             tab = tab.nextSiblingElement(QStringLiteral("tab"))) {
            QWidget *page = m_layoutMode ? new ETStartMoveWidget(tabs) : new QWidget(tabs);
            // The actions and information texts exist from the start; the pictures and
            // buttons of a page are made when it is first shown.
            PendingPage pending{button, tab, {}};
            // Comments and text nodes convert to a null element with an empty tag name and are
            // skipped without using up an index.
            for (QDomNode node = tab.firstChild(); !node.isNull(); node = node.nextSibling()) {
                const QDomElement element = node.toElement();
                if (element.tagName() == QLatin1String("product")) {
                    pending.items.append({element, index, addAction(element, index)});
                    ++index;
                } else if (element.tagName() == QLatin1String("label")) {
                    pending.items.append({element, index, nullptr});
                    ++index;
                }
            }
            // The page is queued and watched before it joins the tabs, so a Show event from then
            // on finds its entry.
            m_pendingPages.insert(page, pending);
            page->installEventFilter(this);
            tabs->addTab(page, tab, tabNumber++);
        }
        m_pageStack->addWidget(tabs);
    }

    if (m_sideHidden)
        m_infoLabel->setFixedSize(680, 75);
    else
        m_infoLabel->setFixedSize(714, 75);
    // The stack ignores an index it has no page for, so the initial page can be selected only
    // after the loop has added them all.
    m_pageStack->setCurrentIndex(m_sideWidget->initialIndex());
    m_sideWidget->setActiveButton(m_sideWidget->initialIndex());
    m_sideWidget->lower();
    // The page the screen opens with is complete before it is first shown.
    page(m_sideWidget->initialIndex(), 0);
}

QWidget *ETStartScreen::page(int button, int tab)
{
    // An index outside the stack gives null, which the cast passes on, so a wrong button number
    // ends in a null result.
    auto *tabs = qobject_cast<ETStartScreenTabWidget *>(m_pageStack ? m_pageStack->widget(button) : nullptr);
    QWidget *page = tabs ? tabs->pageArea()->widget(tab) : nullptr;
    if (page)
        buildPageContent(page);
    return page;
}

void ETStartScreen::buildPageContent(QWidget *page)
{
    // A page without an entry is already built, which makes repeated calls harmless.
    const auto found = m_pendingPages.constFind(page);
    if (found == m_pendingPages.cend())
        return;
    // The entry is copied because erasing it would leave a reference dangling. It is erased before
    // anything is built, so a nested call for the same page finds nothing and cannot build it
    // twice.
    const PendingPage pending = found.value();
    m_pendingPages.erase(found);
    page->removeEventFilter(this);
    buildPage(pending.button, pending.tab, page);
    // Later children lie above earlier ones, so creating them in layout order also sets what
    // covers what; a background picture made by buildPage() lies beneath them all.
    for (const PendingItem &item : pending.items) {
        if (item.action)
            addProductWidget(page, item.element, item.index, item.action);
        else
            place(page, addLabel(page, item.element), item.element, LabelLift);
    }
    // Children made while the page is already visible stay hidden until shown.
    if (page->isVisible()) {
        for (QWidget *child : page->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // addProductWidget() hides the widgets of unavailable actions explicitly, which sets
            // this attribute. Showing every child without the test would bring those products
            // back.
            if (!child->testAttribute(Qt::WA_WState_ExplicitShowHide))
                child->show();
        }
    }
}

bool ETStartScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed and still reaches the page.
    if (event->type() == QEvent::Show && watched->isWidgetType())
        buildPageContent(static_cast<QWidget *>(watched));
    return QWidget::eventFilter(watched, event);
}

void ETStartScreen::buildPage(const QDomElement &button, const QDomElement &tab, QWidget *page)
{
    // A "bg" picture on the side button serves all its tabs and takes precedence over the tab's
    // own colours.
    if (!button.attribute(QStringLiteral("bg")).isEmpty()) {
        addLabel(page, button)->move(0, 0);
        return;
    }
    QPalette palette = page->palette();
    palette.setBrush(QPalette::Window, backgroundBrush(parseColor(tab.attribute(QStringLiteral("bgcolor"))),
                                                       optionalColor(tab, QStringLiteral("bgcolor2"))));
    page->setPalette(palette);
    page->setAutoFillBackground(true);
}

ETStartScreenAction *ETStartScreen::createAction(const QDomElement &product)
{
    const QString actionName = product.attribute(QStringLiteral("action"));
    const QString id = product.attribute(QStringLiteral("id"));
    const QString theme = product.attribute(QStringLiteral("theme"));
    const int kind = ETXMLEnumRegistry::instance()->action(actionName);
    switch (kind) {
    case ActionOpen:
        return new ETStartScreenActionLoad(id, theme, this);
    case ActionInfo:
        return new ETStartScreenActionBrowse(product.attribute(QStringLiteral("target")), this);
    case ActionNew:
    case ActionNewGroup:
        // One product can stand for several ids: "A,,B" adds A and B, with the empty piece
        // dropped. They are recorded even when the action turns out to be unavailable.
        productIds() << id.split(QLatin1Char(','), Qt::SkipEmptyParts);
        return new ETStartScreenActionCreate(id, theme, kind == ActionNewGroup, this);
    default:
        // An unknown action name still gets an object, so each product has an entry in m_actions
        // and a target for the mapper.
        return new ETStartScreenActionNone(actionName, this);
    }
}

// The position in m_actions differs from the index once labels intervene: for product, label,
// product the second action is at position 1, but its text is stored under 2.
ETStartScreenAction *ETStartScreen::addAction(const QDomElement &product, int index)
{
    ETStartScreenAction *action = createAction(product);
    m_actions.append(action);
    m_infoLabel->addText(index, productInfoText(product));
    return action;
}

void ETStartScreen::addProductWidget(QWidget *page, const QDomElement &product, int index,
                                     ETStartScreenAction *action)
{
    // In layout mode the product is a plain label. It leaves mouse presses to the page below,
    // which can then drag it, and the connections further down are skipped, so no action can
    // start.
    QWidget *widget = m_layoutMode ? addLabel(page, product) : createProductButton(page, product, index);
    place(page, widget, product, ProductLift);
    m_mapper->setMapping(widget, action);
    if (auto *button = qobject_cast<ETPushButton *>(widget)) {
        connect(button, &QPushButton::clicked, m_mapper, qOverload<>(&QSignalMapper::map));
        connect(button, &ETPushButton::mouseOver, m_infoLabel, &ETStartScreenInfoLabel::setCurrentText);
        connect(button, &ETPushButton::mouseOut, m_infoLabel, &ETStartScreenInfoLabel::clearText);
    }
    if (!action->isAvailable())
        widget->hide();
}

// The lift is handed on to the page so that a drop can undo it: a product with "ypos" 100 is drawn
// at 74, and dropping it there stores 74 + 26 = 100.
void ETStartScreen::place(QWidget *page, QWidget *widget, const QDomElement &element, int lift)
{
    widget->move(layoutPosition(element, lift));
    // In layout mode the pictures (named after their file) can be dragged.
    if (auto *mover = qobject_cast<ETStartMoveWidget *>(page); mover && !widget->objectName().isEmpty())
        mover->addMovable(widget, element, lift);
}

QWidget *ETStartScreen::createProductButton(QWidget *page, const QDomElement &product, int index)
{
    auto *button = new ETPushButton(page);
    button->setId(index);
    const QString image = product.attribute(QStringLiteral("image"));
    // Without a usable picture the button is still returned with its id, so placing and mapping it
    // work as usual, but it gets no tooltip or fixed size.
    if (image.isEmpty())
        return button;
    const QImage normalPicture = loadPicture(image, true);
    if (normalPicture.isNull())
        return button;

    const QImage normal = scaledIfSized(normalPicture, intAttribute(product, QStringLiteral("width")),
                                        intAttribute(product, QStringLiteral("height")));
    // The hover and pressed pictures are read when first needed; a missing one is reported now.
    const QString over = product.attribute(QStringLiteral("overimg"));
    const QString down = product.attribute(QStringLiteral("downimg"));
    for (const QString &name : {over, down}) {
        if (!name.isEmpty())
            hasPicture(name, true);
    }
    ETPushButtonImages images;
    images.setNormal(normal);
    // The callback can run long after this function has returned, so it captures by value; copying
    // a QImage only shares its pixels. Without a picture of its own, a state uses the normal one
    // with its saturation scaled by 0.7 for hover or 0.5 for pressed.
    button->setImages(images, [normal, over, down](ETPushButtonImages &pictures) {
        const auto stateImage = [&normal](const QString &name, double saturation) {
            return name.isEmpty() ? scaleSaturation(normal, saturation) : loadPicture(name, false);
        };
        pictures.setOver(stateImage(over, 0.7));
        pictures.setDown(stateImage(down, 0.5));
    });
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setToolTip(ETTranslate::tr(product.attribute(QStringLiteral("name"))));
    button->setFixedSize(normal.size());
    return button;
}

QWidget *ETStartScreen::addLabel(QWidget *page, const QDomElement &label)
{
    auto *widget = new QLabel(page);
    // The name stays empty for an element without an "image", and place() takes that as "not
    // draggable".
    widget->setObjectName(label.attribute(QStringLiteral("image")));
    // "bg" wins over "image", which lets buildPage() pass a side button's element here to get its
    // background picture.
    QString picture = label.attribute(QStringLiteral("bg"));
    if (picture.isEmpty())
        picture = label.attribute(QStringLiteral("image"));
    if (!picture.isEmpty()) {
        widget->setPixmap(loadPixmap(picture, false));
        widget->adjustSize();
        return widget;
    }
    // A text has no natural size like a picture, so font and size come from the element and the
    // text wraps within that fixed width.
    widget->setTextFormat(Qt::RichText);
    widget->setText(richLabelText(label.attribute(QStringLiteral("text"))));
    widget->setFont(readFont(label));
    widget->setFixedSize(readSizeAttributes(label));
    widget->setWordWrap(true);
    widget->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    widget->setScaledContents(true);
    return widget;
}

// Objects that are not start screen actions are ignored, since the slot accepts any QObject.
void ETStartScreen::performAction(QObject *action)
{
    if (auto *startAction = qobject_cast<ETStartScreenAction *>(action))
        startAction->execute();
}

void ETStartScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The box is positioned by hand, as no layout manager is in use. With the side hidden it
    // reaches from x 190 to 870, otherwise from 240 to 954, both within the minimum width of 1020.
    m_infoLabel->move(m_sideHidden ? QPoint(190, 545) : QPoint(240, 532));
}

void ETStartScreen::keyPressEvent(QKeyEvent *event)
{
    // Returning without ignore() leaves the event accepted, so outside layout mode keys end here.
    // In layout mode, keys other than Space are passed on to the parent.
    if (!m_layoutMode)
        return;
    if (event->key() == Qt::Key_Space) {
        saveLayout();
        return;
    }
    event->ignore();
}

QString ETStartScreen::layoutSaveFile()
{
    const QString directory = ETPlatformIndependent::userDataDirectory();
    return directory.isEmpty() ? QString() : directory + QStringLiteral("/layout.xml");
}

bool ETStartScreen::saveLayout()
{
    const QString target = layoutSaveFile();
    ETWriteFailure failure;
    // An empty target means there is no user data directory; saveXmlDocument() is then not called
    // and the failure object keeps its initial state.
    if (target.isEmpty() || !saveXmlDocument(m_document, QFileInfo(target), &failure)) {
        qWarning() << "ETStartScreen: could not write the layout to" << target;
        if (failure.failed())
            ETUserQuestions::instance()->warnWriteFailed(failure);
        return false;
    }
    qCDebug(lumoUi) << "ETStartScreen: layout written to" << target;
    return true;
}

QString ETStartScreen::picturePath(const QString &name)
{
    return ETPlatformIndependent::instance()->resolvePath(QStringLiteral("startscreen/%1").arg(name));
}

QImage ETStartScreen::loadPicture(const QString &name, bool warnIfMissing)
{
    StartScreenPicture *picture = startScreenPicture(name, warnIfMissing);
    if (!picture)
        return QImage();
    // Whatever the read returns is kept, even a null image, so an unreadable file is not tried
    // again until its size or modification time changes.
    if (!picture->image)
        picture->image = ETResourcePicture::read(picture->path);
    return *picture->image;
}

bool ETStartScreen::hasPicture(const QString &name, bool warnIfMissing)
{
    return startScreenPicture(name, warnIfMissing) != nullptr;
}

QPixmap ETStartScreen::loadPixmap(const QString &name, bool warnIfMissing)
{
    StartScreenPicture *picture = startScreenPicture(name, warnIfMissing);
    if (!picture)
        return QPixmap();
    // An image that is already decoded is converted; otherwise the file is read straight into a
    // pixmap and the image form stays empty.
    if (!picture->pixmap)
        picture->pixmap = picture->image ? QPixmap::fromImage(*picture->image)
                                         : ETResourcePicture::readPixmap(picture->path);
    return *picture->pixmap;
}

QBrush ETStartScreen::backgroundBrush(const QColor &color, const QColor &color2)
{
    if (!color2.isValid())
        return color;
    // The gradient has fixed coordinates and does not stretch with the widget. The point (1000, 0)
    // shows the even mix of both colours, and beyond the end point the last colour simply
    // continues.
    QLinearGradient gradient(0, 0, 1000, 1000);
    gradient.setColorAt(0, color2);
    gradient.setColorAt(1, color);
    return gradient;
}

QColor ETStartScreen::parseColor(const QString &text)
{
    if (text.size() != 7 || !text.startsWith(QLatin1Char('#')))
        return QColor(Qt::black);
    // Each channel is read separately: "#ff8000" gives 255, 128 and 0. A pair that is not
    // hexadecimal counts as 0 while the others keep their value, so "#ff80zz" gives the same
    // colour.
    const auto pair = [&text](int at) {
        bool ok = false;
        const int value = text.mid(at, 2).toInt(&ok, 16);
        return ok ? value : 0;
    };
    return QColor(pair(1), pair(3), pair(5));
}

void ETStartScreen::clearProductIdsForTests()
{
    // The list outlives the screen and createAction() only appends, so screens built one after
    // another would otherwise add up.
    productIds().clear();
}

ETStartMoveWidget::ETStartMoveWidget(QWidget *parent)
    : QWidget(parent)
{
}

void ETStartMoveWidget::addMovable(QWidget *child, const QDomElement &element, int yOffset)
{
    // A QDomElement is a handle to a shared node, so the copy stored here still changes the
    // document the screen saves.
    m_movables.insert(child, Movable{element, yOffset});
}

void ETStartMoveWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget *child = childAt(event->position().toPoint());
    // Only pictures of the layout move; the page's own background stays put.
    if (!child || !m_movables.contains(child))
        return;
    m_picked = child;
    const QPoint pointer = event->position().toPoint();
    // The offset keeps the picture from jumping to the pointer: pressing at (110, 90) on a picture
    // at (100, 74) gives (10, 16), and moving to (150, 120) puts the picture at (140, 104).
    m_offset = pointer - child->pos();
    child->raise();
    qCDebug(lumoUi, "Pos of Mouse / Widget: (%d/%d) / (%d/%d)", pointer.x(), pointer.y(), child->x(), child->y());
    qCDebug(lumoUi, "Widget: %s", qPrintable(child->objectName()));
}

void ETStartMoveWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_picked)
        m_picked->move(event->position().toPoint() - m_offset);
}

void ETStartMoveWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_picked)
        return;
    // The lift is added back to y only: a product dropped at (140, 104) gets "xpos" 140 and "ypos"
    // 104 + 26 = 130. An element lacking either attribute is left unchanged.
    const Movable movable = m_movables.value(m_picked);
    QDomElement element = movable.element;
    if (element.hasAttribute(QStringLiteral("xpos")) && element.hasAttribute(QStringLiteral("ypos"))) {
        const QPoint position = event->position().toPoint() - m_offset;
        element.setAttribute(QStringLiteral("xpos"), position.x());
        element.setAttribute(QStringLiteral("ypos"), position.y() + movable.yOffset);
    }
    // This ends the drag; until the next press on a picture, move and release events do nothing.
    m_picked = nullptr;
}
