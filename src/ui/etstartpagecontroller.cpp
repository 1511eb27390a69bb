/*
 * Carries out the actions of the start page: help pages, a tab change, starting a product, opening
 * a saved project and filling in prices. The tour, info, tab and product actions take one text
 * that splitArgument() cuts in two; the first three use only its first part. Opening a project
 * leads from the file dialog through the reading of the file to a new document, which the mode
 * switchboard opens in the editor. Price labels are registered with their templates first;
 * updateLabels() then writes their texts.
 */
#include "ui/etstartpagecontroller.h"

#include "catalog/etcurrency.h"
#include "catalog/etproductfotobook.h"
#include "catalog/etproductregistry.h"
#include "catalog/etproducttype.h"
#include "core/etkeyaccounttexts.h"
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunmodel.h"
#include "document/etprojectopening.h"
#include "ui/etmodeswitchboard.h"
#include "ui/etrequestercontroller.h"
#include "ui/etstartscreenactioncreate.h"

#include <QDebug>
#include <QFileInfo>
#include <QLabel>
#include <QRegularExpression>
#include <QTabWidget>
#include <QUrl>

namespace {

const QString Separator = QStringLiteral("...---...");

void openHelpPage(const QString &name)
{
    ETPlatformIndependent *platform = ETPlatformIndependent::instance();
    platform->openBrowser(QUrl::fromLocalFile(platform->resolvePath(QStringLiteral("help/") + name)).toString());
}

// Compared in lower case, so "Book.QPB" counts as a project name.
bool hasProjectSuffix(const QString &name)
{
    const QString lower = name.toLower();
    for (const char *suffix : {".qpb", ".qpc", ".qpg", ".txt"}) {
        if (lower.endsWith(QLatin1String(suffix)))
            return true;
    }
    return false;
}

} // namespace

ETStartPageController::ETStartPageController(QObject *parent)
    : ETController(0, parent, QStringLiteral("ETStartPageController"))
{
}

void ETStartPageController::addPriceLabel(QLabel *label, const QString &priceTemplate)
{
    m_priceLabels.append({label, priceTemplate});
}

// Cuts at the first and the last separator, so anything between them is dropped:
// "a...---...b...---...c" gives "a" and "c". Without a separator both parts are the whole
// argument.
QPair<QString, QString> ETStartPageController::splitArgument(const QString &argument)
{
    const qsizetype first = argument.indexOf(Separator);
    if (first < 0)
        return {argument, argument};
    const qsizetype last = argument.lastIndexOf(Separator);
    return {argument.left(first), argument.mid(last + Separator.size())};
}

void ETStartPageController::startTour(const QString &argument)
{
    openHelpPage(splitArgument(argument).first);
}

void ETStartPageController::showInfo(const QString &argument)
{
    openHelpPage(splitArgument(argument).first);
}

void ETStartPageController::changeTab(const QString &argument)
{
    if (!m_tabs)
        return;
    // The first tab with exactly this caption is shown; when none matches, the current tab stays.
    const QString caption = splitArgument(argument).first;
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (m_tabs->tabText(i) == caption) {
            m_tabs->setCurrentIndex(i);
            return;
        }
    }
}

void ETStartPageController::gotoEditMode(const QString &argument)
{
    // An id without a separator comes back as the theme too. For "budgetfoto" the theme is not
    // used.
    const auto [id, theme] = splitArgument(argument);
    if (id == QLatin1String("budgetfoto")) {
        ETModeSwitchboard::instance()->gotoBudgetOrderMode();
        return;
    }
    ETStartScreenActionCreate::startProduct(id, theme, "ETInfoPageController::gotoEditMode");
}

void ETStartPageController::loadProduct(const QString &)
{
    QString name = ETRequesterController::instance()->getOpenFileName(
        ETKeyAccountTexts::instance()->projectFileFilter(), tr("Bitte wählen Sie eine Datei"), false);
    if (name.isEmpty()) {
        qWarning("ETInfoPageController::loadProduct No Name given. Not Loaded");
        return;
    }
    // "Book" becomes "Book.qpb" and "Book.png" becomes "Book.png.qpb", since an unlisted suffix
    // counts as part of the name.
    if (!hasProjectSuffix(name))
        name += QStringLiteral(".qpb");
    // The file, its pictures' files and their sizes are read away from the window's thread;
    // the document is built from what was read. The product is that of the file's root
    // element, whatever its suffix.
    ETProjectOpening::start(QFileInfo(name), ETModeSwitchboard::instance(), [](const ETProjectReading &reading) {
        // This callback captures nothing, so it does not depend on the controller still existing
        // when the reading ends.
        if (!reading.exists) {
            qWarning("ETInfoPageController::loadProduct File does not exist");
            return;
        }
        if (reading.root.isNull()) {
            // The box of a parse error, which the reading could not show away from the window.
            const ETXmlParseError &error = reading.parseError;
            // A root can be missing without a parse message; then only the log line below tells of
            // it.
            if (!error.message.isEmpty())
                ETUserReport::xmlError(reading.file.absoluteFilePath(), error.line, error.column, error.message);
            qWarning().noquote()
                << QStringLiteral("Could not open config file: %1").arg(reading.file.absoluteFilePath());
            return;
        }
        // The type as the project's reader takes it: a gift's name is its own, so only the
        // type's number, which the program writes beside it, makes a gift of it.
        const QString productName =
            attributeString(reading.root, QStringLiteral("productname"), QStringLiteral("ALB9_30"));
        const int code = attributeInt(reading.root, QStringLiteral("producttype"), -1);
        const ETProductType type =
            code == ETProductType::GiftCode ? ETProductType(productName, code) : ETProductType(productName);
        ETPhotoFunModel *document = ETModeSwitchboard::instance()->createDocument(type.category(), reading);
        if (!document)
            return;
        ETModeSwitchboard::instance()->openModelInEditor(document);
    }, ETProjectReading::Roots::OfEveryFile);
}

// Builds each text anew from its stored template, not from the label's present text, so the
// placeholders are still there on the next run.
void ETStartPageController::updateLabels()
{
    static const QRegularExpression placeholder(QStringLiteral("price\\(([^\\)]+)\\)"));
    for (const auto &[label, priceTemplate] : std::as_const(m_priceLabels)) {
        if (!label)
            continue;
        QString text;
        qsizetype done = 0;
        // Turns false when a product is not found; the label then shows its whole template
        // unchanged, even if earlier placeholders already had a price.
        bool complete = true;
        // Each placeholder gets the price of its own product type.
        for (auto it = placeholder.globalMatch(priceTemplate); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const ETProductType type(match.captured(1));
            const ETProductFotoBook *book = ETProductRegistry::instance()->productForType(type);
            if (!book) {
                qWarning().noquote() << QStringLiteral("Fotobuch nicht gefunden: ") + match.captured(1);
                complete = false;
                break;
            }
            // For "ab price(ALB9_30) je Buch" this appends "ab " and the price, and done moves to
            // 17; the rest, " je Buch", is added after the loop. A template without placeholders
            // comes through whole, as done stays 0.
            text += priceTemplate.mid(done, match.capturedStart() - done) + formatPrice(book->price(0));
            done = match.capturedEnd();
        }
        label->setText(complete ? text + priceTemplate.mid(done) : priceTemplate);
    }
}
