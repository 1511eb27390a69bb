/*
 * Plays the server side of the order protocol in memory: it takes the XML of a request and returns
 * the XML of its answer. answer finds the root name, lets injections step in, and has content pick
 * the method for that root; zaroDocument wraps the result with its error code. Users, sessions and
 * declared files link the requests: a session is opened, a customer signs on in it, files are
 * declared, uploaded through acceptUpload, and the order is finished. Each step checks what the
 * earlier ones left in the session and reports a code when it is missing.
 */
#include "zaroanswers.h"

#include "orderserveroptions.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QUrl>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <iterator>

namespace {

// These numbers travel as the error code in the head of an answer, where 0 stands for success.
constexpr int zaroWrongLogin = 2;
constexpr int zaroSessionInvalid = 4;
constexpr int zaroBadEmail = 5;
constexpr int zaroUploadRetry = 32;
constexpr int zaroUploadComplete = 53;
constexpr int zaroCouponInvalid = 72;
constexpr int zaroStoreUnknown = 88;
constexpr int zaroCardBrandUnsupported = 601;
constexpr int zaroCardRefused = 613;
constexpr int zaroBankAccountRefused = 614;
// Kept requests beyond this many bytes are dropped.
constexpr qsizetype zaroMaxKeptRequestBytes = 32 * 1024 * 1024;
constexpr int zaroWrongAnswer = 80;
constexpr int zaroUnknownUser = 81;
constexpr int zaroMissingData = 93;
constexpr int zaroNothingNew = 533;
constexpr int zaroBadFormat = 1002;
constexpr int zaroUnsupported = 1009;

// The protocol names of the user data the user-information answer carries.
const char *const zaroUserFields[] = {
    "email", "password", "sec_question", "sec_answer", "salutation", "title", "firstname", "lastname", "street",
    "zip", "city", "city_part", "country", "phone", "cellularphone", "company_name", "state_province",
    "accept_news_letter", "debit_account_number", "debit_bankcode", "debit_bankname", "debit_holder", "cc_brand",
    "cc_number", "cc_valid_month/cc_valid_year", "cc_holder", "cc_validation_code", "cc_issuer_number", "couponcode",
    "favorite_loc_id"};
// Each name is both an attribute of the answer and a key of the user's fields, so a name no client
// sends yields an empty attribute.
const char *const zaroShippingFields[] = {"salutation", "title", "firstname", "lastname", "street", "zip", "city",
                                          "city_part", "country", "company_name", "state_province"};

// A store the customer can collect from: locationContent lists them, and paymentCode checks the
// chosen id against the same table.
struct ZaroStore
{
    int id;
    const char *name;
    const char *street;
    const char *zip;
    const char *city;
};
// The texts are UTF-8 and must be read with fromUtf8, or the umlauts break.
const ZaroStore zaroStores[] = {
    {17, "Foto am Dom", "Domplatz 1", "50667", "Köln"},
    {18, "Bildwerk Ehrenfeld", "Venloer Straße 300", "50823", "Köln"},
    {42, "Lumo Laden Mitte", "Friedrichstraße 90", "10117", "Berlin"},
};

// Also replaces the double quote, so the result fits element text and attributes in double quotes
// alike.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString zaroDocument(const QString &root, int headCode, const QString &content)
{
    // The content is filled in by the last call, together with the error text. A "%1" inside it is
    // therefore not taken for a placeholder by a later one.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<%1 server_timestamp=\"%2\">"
                          "<head><errorcode>%3</errorcode><errortext>%4</errortext></head>"
                          "<content>%5</content></%1>\n")
        .arg(root, QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")))
        .arg(headCode)
        .arg(headCode == 0 ? QString() : QStringLiteral("error %1").arg(headCode), content);
}

// The request without its document type line: the stream reader stumbles over a system
// identifier that holds an "&", as the address of a server with switches in its query does.
QByteArray zaroParsable(const QByteArray &body)
{
    // Cuts from the mark to the first ">" after it. A body without the line, or with one that
    // never ends, comes back unchanged.
    const qsizetype start = body.indexOf("<!DOCTYPE");
    if (start < 0)
        return body;
    const qsizetype end = body.indexOf('>', start);
    return end < 0 ? body : body.left(start) + body.mid(end + 1);
}

// The child elements of the root as name and text, in document order (texts of elements
// with children are empty).
QList<QPair<QString, QString>> zaroChildTexts(const QByteArray &body)
{
    QList<QPair<QString, QString>> children;
    QXmlStreamReader reader(zaroParsable(body));
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // The root brings the depth to 1 and its children to 2. Reading the text also consumes
            // the child's end tag, so the loop never sees that tag and the depth is lowered by
            // hand.
            if (++depth == 2) {
                const QString name = reader.name().toString();
                children.append({name, reader.readElementText(QXmlStreamReader::IncludeChildElements)});
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return children;
}

// The text of the first element of that name below the root; empty when there is none.
QString zaroElementText(const QByteArray &body, const QString &name)
{
    // Goes by the name alone, at whatever depth, and the first match in document order wins.
    // Callers cannot tell a missing element from an empty one.
    QXmlStreamReader reader(zaroParsable(body));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == name)
            return reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
    }
    return QString();
}

// The list file a request asks for; "%1" stands for the session's key account.
QString zaroListFile(const QString &root)
{
    // An unlisted root gives an empty name, which is how content recognises a request that is no
    // list request.
    static const QHash<QString, QString> files = {
        {QStringLiteral("articlelist_request"), QStringLiteral("productlist.%1.xml")},
        {QStringLiteral("transferlist_request"), QStringLiteral("transferlist.%1.xml")},
        {QStringLiteral("countrylist_request"), QStringLiteral("countrylist.xml")},
        {QStringLiteral("creditcards_request"), QStringLiteral("creditcards.xml")},
        {QStringLiteral("paymentinfo_request"), QStringLiteral("paymentinfo.xml")},
    };
    return files.value(root);
}

// Whether the file's root holds its entries inside a single "content" element, as the
// credit-card list does.
bool zaroListHasContentWrapper(const QByteArray &bytes)
{
    QXmlStreamReader reader(bytes);
    int depth = 0;
    int children = 0;
    bool content = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // Depth 2 is a direct child of the root. Name and count are both needed: a root with
            // "content" beside other children is no wrapper.
            if (++depth == 2) {
                ++children;
                content = reader.name() == QLatin1String("content");
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return !reader.hasError() && children == 1 && content;
}

// The children of the file's root element as text (of its "content" element when the root
// wraps them in one, since the answer puts them into a "content" of its own); false when it
// is no XML.
bool zaroListChildren(const QByteArray &bytes, QString *children)
{
    // The number of outer levels to leave out: the root alone, or the root and its wrapper.
    const int top = zaroListHasContentWrapper(bytes) ? 2 : 1;
    QXmlStreamReader reader(bytes);
    QXmlStreamWriter writer(children);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The depth is compared before it is raised. With one level to skip, the root is seen at 0
        // and left out, its child at 1 and written.
        if (token == QXmlStreamReader::StartElement && depth++ < top)
            continue;
        // Lowered before the comparison, the mirror of the start tag, so that a skipped start tag
        // loses its end tag as well. Depth 0 is the end of the root, and nothing after it is read.
        if (token == QXmlStreamReader::EndElement && --depth < top) {
            if (depth == 0)
                break;
            continue;
        }
        if (depth >= top)
            writer.writeCurrentToken(reader);
    }
    // A file that breaks off early leaves an error or an open level; the text written so far is
    // then of no use to the caller.
    return !reader.hasError() && depth == 0;
}

// The value of an attribute of the first element of that name; empty when there is none.
QString zaroAttribute(const QByteArray &body, const QString &element, const QString &attribute)
{
    // Only the first element of that name is looked at, even when it lacks the attribute and a
    // later one has it.
    QXmlStreamReader reader(zaroParsable(body));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == element)
            return reader.attributes().value(attribute).toString();
    }
    return QString();
}

// The version after `version`: the last number one higher for a minor update, the first
// one higher and the rest 0 for a major update.
QString zaroNextVersion(const QString &version, bool major)
{
    // Short versions are filled up to three numbers first: "2.4" becomes 2.4.1 as a minor and
    // 3.0.0 as a major update.
    QStringList parts = version.split(QLatin1Char('.'));
    while (parts.size() < 3)
        parts.append(QStringLiteral("0"));
    if (major) {
        parts[0] = QString::number(parts.at(0).toInt() + 1);
        for (qsizetype i = 1; i < parts.size(); ++i)
            parts[i] = QStringLiteral("0");
    } else {
        parts.last() = QString::number(parts.last().toInt() + 1);
    }
    return parts.join(QLatin1Char('.'));
}

} // namespace

bool ZaroInjection::parse(const QString &text, ZaroInjection *injection)
{
    // Reads target:kind=value*times+skip, the last three parts being optional.
    // "upload:drop=reset*2+1" lets one upload pass and then resets two. The value matches as
    // little as possible, so that a trailing count is split off it; a value cannot itself end in
    // such a count.
    static const QRegularExpression pattern(
        QStringLiteral("\\A([A-Za-z0-9_*]+):([a-z0-9]+)(?:=(.*?))?(?:\\*(\\d+))?(?:\\+(\\d+))?\\z"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    // The value may hold blanks; only the ends are trimmed.
    if (!match.hasMatch())
        return false;
    // Written only after a match, so a failed parse leaves the caller's object untouched.
    injection->target = match.captured(1);
    injection->kind = match.captured(2);
    injection->value = match.captured(3);
    // Without a count the injection never wears out; -1 stands for that.
    injection->times = match.capturedLength(4) > 0 ? match.captured(4).toInt() : -1;
    injection->skip = match.capturedLength(5) > 0 ? match.captured(5).toInt() : 0;
    return true;
}

ZaroAnswers::ZaroAnswers(const QString &listFolder)
    : m_listFolder(listFolder)
{
    // A customer who can sign on at once.
    User demo;
    demo.fields = {{QStringLiteral("email"), QStringLiteral("kunde@lumo.example")},
                   {QStringLiteral("pwd"), QStringLiteral("lumo")},
                   {QStringLiteral("sec_question"), QStringLiteral("Name des ersten Haustiers?")},
                   {QStringLiteral("sec_answer"), QStringLiteral("Bello")},
                   {QStringLiteral("salutation"), QStringLiteral("Frau")},
                   {QStringLiteral("firstname"), QStringLiteral("Erika")},
                   {QStringLiteral("lastname"), QStringLiteral("Muster")},
                   {QStringLiteral("street"), QStringLiteral("Domplatz 1")},
                   {QStringLiteral("zip"), QStringLiteral("50667")},
                   {QStringLiteral("city"), QStringLiteral("Köln")},
                   {QStringLiteral("country"), QStringLiteral("Deutschland")}};
    // The key is the same address as the "email" field; userAddContent and userChangeContent keep
    // the two equal.
    m_users.insert(demo.fields.value(QStringLiteral("email")), demo);
}

// Stops at the first start tag, so a request that is broken further on still has a name. Empty
// when the body has no element at all.
QString ZaroAnswers::rootName(const QByteArray &body)
{
    QXmlStreamReader reader(zaroParsable(body));
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            return reader.name().toString();
    }
    return QString();
}

// Asks without using anything up: counts and skips stay as they are, and an injection still
// skipping does not count yet.
bool ZaroAnswers::hasInjection(const QString &target, const QString &kind) const
{
    for (const ZaroInjection &injection : m_injections) {
        if ((injection.target == target || injection.target == QLatin1String("*")) && injection.kind == kind
            && injection.times != 0 && injection.skip == 0)
            return true;
    }
    return false;
}

// Returns the value of the first injection that applies and uses it up by one. Null means there is
// none, so callers must test isNull, not isEmpty.
QString ZaroAnswers::takeInjection(const QString &target, const QString &kind)
{
    for (ZaroInjection &injection : m_injections) {
        if ((injection.target == target || injection.target == QLatin1String("*")) && injection.kind == kind
            && injection.times != 0) {
            // A request it lets pass counts down its skip.
            if (injection.skip > 0) {
                --injection.skip;
                // The search goes on, so a later entry for the same target and kind may still hit
                // this request.
                continue;
            }
            if (injection.times > 0)
                --injection.times;
            // An injection without a value must not look like none, hence the empty but non-null
            // text.
            return injection.value.isNull() ? QStringLiteral("") : injection.value;
        }
    }
    return QString();
}

QByteArray ZaroAnswers::answer(const QByteArray &body, const OrderServerSwitches &switches,
                               const QString &controllerBase)
{
    // Each request ends with a record separator, as the bodies hold line breaks of their own. One
    // that would pass the bound is left out, while a smaller one after it may still fit.
    if (m_keepRequests && m_requests.size() + body.size() < zaroMaxKeptRequestBytes)
        m_requests += body + '\x1e';
    const QString root = rootName(body);
    if (root.isEmpty())
        return zaroDocument(QStringLiteral("error_answer"), zaroBadFormat, QString()).toUtf8();
    // Comes before the session is looked up, so the request itself already fails for want of one.
    if (!takeInjection(root, QStringLiteral("forgetsessions")).isNull())
        forgetSessions();
    int code = 0;
    QString answerContent;
    const QString injected = takeInjection(root, QStringLiteral("code"));
    if (!injected.isNull()) {
        // An injected code answers in place of the request, which changes nothing.
        code = injected.toInt();
    } else {
        answerContent = content(root, body, switches, controllerBase, &code);
    }
    // "login_request" is answered by "login_answer"; a root without that ending is returned under
    // its own name.
    QString answerRoot = root;
    answerRoot.replace(QLatin1String("_request"), QLatin1String("_answer"));
    // The switch changes just the number in the head: the request has been carried out and its
    // content is sent along. An unsupported request keeps its own code.
    const int headCode = switches.headCode;
    return zaroDocument(answerRoot, code == zaroUnsupported || headCode == 0 ? code : headCode, answerContent).toUtf8();
}

// Finds the session by the id in the body and removes it if its time is over. The result points
// into m_sessions, so it must not be used once that entry is removed.
ZaroAnswers::Session *ZaroAnswers::session(const QByteArray &body)
{
    const auto found = m_sessions.find(zaroElementText(body, QStringLiteral("ocsid")));
    if (found == m_sessions.end())
        return nullptr;
    if (found->validUntil < QDateTime::currentDateTimeUtc()) {
        m_sessions.erase(found);
        return nullptr;
    }
    return &found.value();
}

QString ZaroAnswers::content(const QString &root, const QByteArray &body, const OrderServerSwitches &switches,
                             const QString &controllerBase, int *code)
{
    *code = 0;
    // The version, session, server and echo requests come before the session check, because a
    // client sends them without having a session.
    if (root == QLatin1String("version_request"))
        return versionContent(body, switches, controllerBase);
    if (root == QLatin1String("session_request"))
        return sessionContent(body);
    if (root == QLatin1String("zaro2_request")) {
        const QString server = QStringLiteral("<url>%1/controller</url><dtd_url>%1/dtd</dtd_url>").arg(escaped(controllerBase));
        return server + QStringLiteral("<zaro_servers><server>") + server + QStringLiteral("</server></zaro_servers>");
    }
    // The size is filled in before the body, so that a percent sign in the body is not taken for a
    // placeholder.
    if (root == QLatin1String("echo_request")) {
        // The body exactly as received, for checks of the envelope and the encoding.
        return QStringLiteral("<bytes>%1</bytes><echo>%2</echo>")
            .arg(body.size())
            .arg(escaped(QString::fromUtf8(body)));
    }
    // Everything else belongs to a session.
    Session *current = session(body);
    // The same code for an unknown, an expired and a forgotten session: the client has to open a
    // new one.
    if (!current) {
        *code = zaroSessionInvalid;
        return QString();
    }
    // The entry behind "current" is gone after this, so the method must return at once.
    if (root == QLatin1String("endsession_request")) {
        m_sessions.remove(zaroElementText(body, QStringLiteral("ocsid")));
        return QString();
    }
    if (root == QLatin1String("login_request"))
        return loginContent(body, current, code);
    if (root == QLatin1String("useradd_request"))
        return userAddContent(body, code);
    if (root == QLatin1String("userchange_request"))
        return userChangeContent(body, current, code);
    if (root == QLatin1String("userinfo_request"))
        return userInfoContent(current, code);
    if (root == QLatin1String("addressinfo_request"))
        return addressInfoContent(current, code);
    if (root == QLatin1String("secquestion_request") || root == QLatin1String("secanswer_request"))
        return securityContent(root, body, code);
    if (root == QLatin1String("locationlist_request"))
        return locationContent(body);
    if (root == QLatin1String("couponcheck_request"))
        return couponContent(body, code);
    if (root == QLatin1String("orderdeclaration_request"))
        return declarationContent(body, current, code);
    if (root == QLatin1String("uploadctrl_request"))
        return uploadControlContent(body, current, controllerBase, code);
    if (root == QLatin1String("orderfinish_request"))
        return finishContent(current, code);
    if (root == QLatin1String("cdorderdeclaration_request"))
        return cdDeclarationContent(body, code);
    // Comes last, so that only roots no other branch took are looked up as lists.
    if (!zaroListFile(root).isEmpty())
        return listContent(root, body, current->keyAccount, code);
    *code = zaroUnsupported;
    return QString();
}

QString ZaroAnswers::sessionContent(const QByteArray &body)
{
    // Expired sessions go first; beyond the bound the oldest one goes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // erase returns the entry that follows; stepping on from an erased one would not be valid.
    for (auto it = m_sessions.begin(); it != m_sessions.end();)
        it = it->validUntil < now ? m_sessions.erase(it) : std::next(it);
    // One entry is removed before one is added, so the number stays within the bound. All sessions
    // get the same lifetime, so the earliest end marks the oldest.
    if (m_sessions.size() >= maxSessions) {
        auto oldest = m_sessions.begin();
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            if (it->validUntil < oldest->validUntil)
                oldest = it;
        }
        m_sessions.erase(oldest);
    }
    const QString ocsid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    Session created;
    // A missing or unreadable account becomes 0; listContent puts the number into the name of the
    // list file.
    created.keyAccount = zaroElementText(body, QStringLiteral("keyacc_id")).toInt();
    created.validUntil = now.addSecs(3600);
    m_sessions.insert(ocsid, created);
    return QStringLiteral("<ocsid>%1</ocsid><valid_until>%2</valid_until>")
        .arg(ocsid, created.validUntil.toString(Qt::ISODate));
}

QString ZaroAnswers::loginContent(const QByteArray &body, Session *session, int *code)
{
    const QString login = zaroElementText(body, QStringLiteral("login"));
    const auto user = m_users.constFind(login);
    // An unknown address and a wrong password give the same code. A failed attempt leaves an
    // earlier sign-on of the session in place.
    if (user == m_users.cend() || user->fields.value(QStringLiteral("pwd")) != zaroElementText(body, QStringLiteral("pwd"))) {
        *code = zaroWrongLogin;
        return QString();
    }
    session->login = login;
    return QString();
}

QString ZaroAnswers::userAddContent(const QByteArray &body, int *code)
{
    User user;
    for (const auto &child : zaroChildTexts(body)) {
        // The session id is the one child that is no user data; the others are stored under the
        // names they came with.
        if (child.first != QLatin1String("ocsid"))
            user.fields.insert(child.first, child.second);
    }
    const QString email = user.fields.value(QStringLiteral("email"));
    if (email.isEmpty() || user.fields.value(QStringLiteral("pwd")).isEmpty()) {
        *code = zaroMissingData;
        return QString();
    }
    // A taken address is refused here, since inserting it would replace the existing customer.
    if (!email.contains(QLatin1Char('@')) || m_users.contains(email)) {
        *code = zaroBadEmail;
        return QString();
    }
    m_users.insert(email, user);
    return QString();
}

QString ZaroAnswers::userChangeContent(const QByteArray &body, Session *session, int *code)
{
    if (!m_users.contains(session->login)) {
        *code = zaroWrongLogin;
        return QString();
    }
    // The user is taken out because the address, which is the key, may change. From here on, each
    // way out has to put the user back.
    User user = m_users.take(session->login);
    for (const auto &child : zaroChildTexts(body)) {
        if (child.first == QLatin1String("ocsid"))
            continue;
        // The client never learns the password or the answer, so it sends them empty when the
        // customer did not give them anew; they stay.
        const bool secret = child.first == QLatin1String("pwd") || child.first == QLatin1String("sec_answer");
        if (secret && child.second.isEmpty())
            continue;
        user.fields.insert(child.first, child.second);
    }
    const QString email = user.fields.value(QStringLiteral("email"));
    if (email != session->login && (m_users.contains(email) || !email.contains(QLatin1Char('@')))) {
        // Only the address is turned back; the other changes of the request stay in spite of the
        // error code.
        user.fields.insert(QStringLiteral("email"), session->login);
        m_users.insert(session->login, user);
        *code = zaroBadEmail;
        return QString();
    }
    // The session finds its user by this address, so it has to follow the new key, or the next
    // request would count as not signed on.
    session->login = email;
    m_users.insert(email, user);
    return QString();
}

QString ZaroAnswers::userInfoContent(const Session *session, int *code) const
{
    const auto user = m_users.constFind(session->login);
    if (user == m_users.cend()) {
        *code = zaroWrongLogin;
        return QString();
    }
    QString content;
    // A field the user never gave is sent as an empty element, so the answer has the same shape
    // for each customer.
    for (const char *field : zaroUserFields) {
        const QString name = QString::fromLatin1(field);
        // Name of no element; secrets never travel back.
        if (name.contains(QLatin1Char('/')))
            continue;
        // The prefixes cover the card and bank fields, also ones added to the table later.
        const bool secret = name == QLatin1String("password") || name == QLatin1String("sec_answer")
            || name.startsWith(QLatin1String("cc_")) || name.startsWith(QLatin1String("debit_"));
        if (!secret)
            content += QStringLiteral("<%1>%2</%1>").arg(name, escaped(user->fields.value(name)));
    }
    return content;
}

QString ZaroAnswers::addressInfoContent(const Session *session, int *code) const
{
    const auto user = m_users.constFind(session->login);
    if (user == m_users.cend()) {
        *code = zaroWrongLogin;
        return QString();
    }
    QString attributes;
    for (const char *field : zaroShippingFields) {
        const QString name = QString::fromLatin1(field);
        // Each attribute brings its own leading blank, so the list can follow the type attribute
        // directly.
        attributes += QStringLiteral(" %1=\"%2\"").arg(name, escaped(user->fields.value(name)));
    }
    return QStringLiteral("<addresses><address><address_data type=\"billing\"/></address>"
                          "<address><address_data type=\"shipping\"%1/></address></addresses>")
        .arg(attributes);
}

QString ZaroAnswers::securityContent(const QString &root, const QByteArray &body, int *code) const
{
    // The customer is looked up by the address in the request, not by the session's sign-on:
    // someone who forgot the password has a session but is not signed on.
    const auto user = m_users.constFind(zaroElementText(body, QStringLiteral("login")));
    if (user == m_users.cend()) {
        *code = zaroUnknownUser;
        return QString();
    }
    // The question is sent first, without a check; the answer to it comes in a second request and
    // has to match exactly, including its case.
    if (root == QLatin1String("secquestion_request"))
        return QStringLiteral("<question>%1</question>").arg(escaped(user->fields.value(QStringLiteral("sec_question"))));
    if (user->fields.value(QStringLiteral("sec_answer")) != zaroElementText(body, QStringLiteral("sec_answer"))) {
        *code = zaroWrongAnswer;
        return QString();
    }
    return QStringLiteral("<message>Das Passwort wurde an Ihre E-Mail-Adresse geschickt.</message>");
}

QString ZaroAnswers::locationContent(const QByteArray &body)
{
    const QString zip = zaroElementText(body, QStringLiteral("zip"));
    const QString city = zaroElementText(body, QStringLiteral("city"));
    const QString id = zaroElementText(body, QStringLiteral("loc_id"));
    // A search for nothing lists every store, as an edition with few stores asks.
    const bool all = zip.isEmpty() && city.isEmpty() && id.isEmpty();
    QString content;
    for (const ZaroStore &store : zaroStores) {
        // One matching criterion is enough. Of the zip only the first two digits count: 50999
        // finds both stores in Köln, as their zips begin with 50.
        const bool match = all || (!zip.isEmpty() && QString::fromUtf8(store.zip).startsWith(zip.left(2)))
            || (!city.isEmpty() && QString::fromUtf8(store.city).compare(city, Qt::CaseInsensitive) == 0)
            || (!id.isEmpty() && id.toInt() == store.id);
        if (!match)
            continue;
        content += QStringLiteral("<location><loc_id>%1</loc_id><name>%2</name><street>%3</street><zip>%4</zip>"
                                  "<city>%5</city></location>")
                       .arg(store.id)
                       .arg(escaped(QString::fromUtf8(store.name)), escaped(QString::fromUtf8(store.street)),
                            QString::fromUtf8(store.zip), escaped(QString::fromUtf8(store.city)));
    }
    return content;
}

QString ZaroAnswers::couponContent(const QByteArray &body, int *code)
{
    const QString coupon = zaroElementText(body, QStringLiteral("couponid"));
    // The case of the code does not matter, so "lumo10" is accepted as well.
    if (coupon.compare(QLatin1String("LUMO10"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("<coupons><coupon type=\"percent\" price=\"10\" campaign_no=\"4711\"/></coupons>");
    if (coupon.compare(QLatin1String("LUMO5EURO"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("<coupons><coupon type=\"value\" price=\"500\" campaign_no=\"4712\"/></coupons>");
    *code = zaroCouponInvalid;
    return QString();
}

// Builds the list of files aside and replaces the session's declaration only when every check has
// passed; a refused request leaves the former one in force.
QString ZaroAnswers::declarationContent(const QByteArray &body, Session *session, int *code)
{
    if (!m_users.contains(session->login)) {
        *code = zaroWrongLogin;
        return QString();
    }
    // The files of the parts: local absolute paths, once each; service contents stay.
    QList<DeclaredFile> files;
    QHash<QString, qsizetype> known;
    QXmlStreamReader reader(zaroParsable(body));
    bool inPart = false;
    QString fileName;
    QString fileSize;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == QLatin1String("part")) {
                inPart = true;
                // The client writes file and size as attributes; elements are read as well.
                fileName = reader.attributes().value(QLatin1String("filename")).toString().trimmed();
                // Read afresh for each part, so a part without a file does not inherit the name of
                // the one before.
                fileSize = reader.attributes().value(QLatin1String("filesize")).toString().trimmed();
            } else if (inPart && reader.name() == QLatin1String("filename")) {
                fileName = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            } else if (inPart && reader.name() == QLatin1String("filesize")) {
                fileSize = reader.readElementText(QXmlStreamReader::SkipChildElements).trimmed();
            }
        } else if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("part")) {
            inPart = false;
            // A name without a leading slash is no local file and needs no upload. Of a file used
            // in several parts the first size counts, and it is uploaded once.
            if (!fileName.startsWith(QLatin1Char('/')) || known.contains(fileName))
                continue;
            // Checked before adding, so exactly maxDeclaredFiles files still pass.
            if (files.size() == maxDeclaredFiles) {
                *code = zaroBadFormat;
                return QString();
            }
            known.insert(fileName, files.size());
            files.append({fileName, fileSize.toLongLong(), QString(), false});
        }
    }
    // The loop also ends at a syntax error, so the files found until then may be incomplete.
    if (reader.hasError()) {
        *code = zaroBadFormat;
        return QString();
    }
    *code = paymentCode(body);
    if (*code != 0)
        return QString();
    const QString ocsid = zaroElementText(body, QStringLiteral("ocsid"));
    // The ids of the replaced declaration stop being known, so an upload still under way for it
    // cannot count for the new one.
    for (const DeclaredFile &old : std::as_const(session->files))
        m_uploadSessions.remove(old.uplid);
    for (DeclaredFile &file : files) {
        // The counter runs across all sessions, which keeps each id unique.
        file.uplid = QStringLiteral("u%1").arg(m_nextUpload++);
        // An upload form carries no session id, so acceptUpload finds the session through this
        // entry.
        m_uploadSessions.insert(file.uplid, ocsid);
    }
    session->files = files;
    session->declaration = body;
    session->declared = true;
    return QString();
}

QString ZaroAnswers::uploadControlContent(const QByteArray &body, Session *session, const QString &controllerBase,
                                          int *code)
{
    const QString action = zaroAttribute(body, QStringLiteral("uploadctrl_request"), QStringLiteral("action"));
    // Stopping changes nothing here: files already received stay received, and a new start goes on
    // with the rest.
    if (action == QLatin1String("stop") || action == QLatin1String("bulk_stop"))
        return QString();
    if (action != QLatin1String("start") && action != QLatin1String("bulk_start")) {
        *code = zaroBadFormat;
        return QString();
    }
    // Without a declaration the list of files would be empty and pass for complete.
    if (!session->declared) {
        *code = zaroMissingData;
        return QString();
    }
    // The sums cover the whole order and are the same in each entry: with files of 100 and 300
    // bytes and the first received, each says 100 of 400.
    qint64 submitted = 0;
    qint64 total = 0;
    bool complete = true;
    for (const DeclaredFile &file : std::as_const(session->files)) {
        total += file.size;
        if (file.received)
            submitted += file.size;
        else
            complete = false;
    }
    // Adds a file that was never declared. Its id begins with "x" and is tied to no session, so
    // acceptUpload refuses it unless a control line expects it.
    const QString extraFile = takeInjection(QStringLiteral("uploadctrl_request"), QStringLiteral("filename"));
    // Holds back the code for a finished upload: the client then gets success with no file left to
    // send.
    const bool never53 = !takeInjection(QStringLiteral("uploadctrl_request"), QStringLiteral("never53")).isNull();
    if (complete && extraFile.isNull() && !never53) {
        *code = zaroUploadComplete;
        return QString();
    }
    QString uploadUrl = controllerBase + QStringLiteral("/upload");
    const QString injectedUrl = takeInjection(QStringLiteral("uploadctrl_request"), QStringLiteral("uplurl"));
    if (!injectedUrl.isNull())
        uploadUrl = injectedUrl;
    const QString entry = QStringLiteral("<file><filename>%1</filename><uplurl>%2</uplurl><uplid>%3</uplid>"
                                         "<submitted_bytes>%4</submitted_bytes><total_bytes>%5</total_bytes></file>");
    QString content;
    for (const DeclaredFile &file : std::as_const(session->files)) {
        // Files already received are left out, which is what lets a client resume after a broken
        // upload.
        if (!file.received)
            content += entry.arg(escaped(file.path), escaped(uploadUrl), file.uplid).arg(submitted).arg(total);
    }
    if (!extraFile.isNull())
        content += entry.arg(escaped(extraFile), escaped(uploadUrl), QStringLiteral("x%1").arg(m_nextUpload++))
                       .arg(submitted)
                       .arg(total);
    Q_UNUSED(zaroUploadRetry)
    return content;
}

QString ZaroAnswers::finishContent(Session *session, int *code)
{
    if (!session->declared) {
        *code = zaroMissingData;
        return QString();
    }
    for (const DeclaredFile &file : std::as_const(session->files)) {
        // A single open file stops the order; the declaration stays, so the client can send the
        // rest and finish again.
        if (!file.received) {
            *code = zaroMissingData;
            return QString();
        }
    }
    // A second finish request now reports missing data and does not create another order.
    session->declared = false;
    session->files.clear();
    return QStringLiteral("<ord_id>%1</ord_id>").arg(m_nextOrder++);
}

QString ZaroAnswers::cdDeclarationContent(const QByteArray &body, int *code)
{
    if (zaroAttribute(body, QStringLiteral("cdorderdeclaration_request"), QStringLiteral("ordertxt")) != QLatin1String("yes")) {
        *code = zaroBadFormat;
        return QString();
    }
    const int order = m_nextOrder++;
    QString customer = takeInjection(QStringLiteral("cdorderdeclaration_request"), QStringLiteral("customerid"));
    if (customer.isNull())
        customer = QStringLiteral("LU%1").arg(1000000 + order);
    // Customer and order number are filled in one after the other. With order 25 the made-up
    // customer number is LU1000025.
    const QString text = QStringLiteral("[ORDER]\r\nCUSTOMERID=%1\r\nORDERID=%2\r\nPRODUCTION=Lumo Labor\r\n").arg(customer).arg(order);
    // Base64 carries the text through XML with its line ends intact, which a parser would
    // otherwise normalise.
    return QStringLiteral("<ordertxt>%1</ordertxt><ord_id>%2</ord_id>")
        .arg(QString::fromLatin1(text.toLatin1().toBase64()))
        .arg(order);
}

QStringList ZaroAnswers::testCardNumbers()
{
    return {QStringLiteral("4111111111111111"), QStringLiteral("4012888888881881"), QStringLiteral("5555555555554444"),
            QStringLiteral("378282246310005")};
}

QStringList ZaroAnswers::cardBrands() const
{
    QStringList brands;
    QFile file(m_listFolder + QStringLiteral("/creditcards.xml"));
    // A missing or oversized list gives no brands, and paymentCode then refuses every card payment
    // as an unsupported brand.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxListBytes)
        return brands;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("brand"))
            brands.append(reader.readElementText().trimmed());
    }
    return brands;
}

// Checks the store first and the payment second, and returns the code of the first objection or 0.
// Payment ids other than 1, 2 and 12 pass without further checks.
int ZaroAnswers::paymentCode(const QByteArray &body) const
{
    static const QRegularExpression digits(QStringLiteral("\\A\\d+\\z"));
    const int payment = zaroElementText(body, QStringLiteral("payment_id")).toInt();
    if (zaroElementText(body, QStringLiteral("delivery_type")) == QLatin1String("0")) {
        // A missing or unreadable id becomes 0, which no store has.
        const int store = zaroElementText(body, QStringLiteral("loc_id")).toInt();
        const bool known = std::any_of(std::begin(zaroStores), std::end(zaroStores),
                                       [store](const ZaroStore &entry) { return entry.id == store; });
        if (!known)
            return zaroStoreUnknown;
    }
    if (payment == 1) {
        const QString brand = zaroElementText(body, QStringLiteral("cc_brand"));
        if (brand.isEmpty() || !cardBrands().contains(brand))
            return zaroCardBrandUnsupported;
        const QString number = zaroElementText(body, QStringLiteral("cc_number"));
        const QString check = zaroElementText(body, QStringLiteral("cc_validation_code"));
        const int month = zaroElementText(body, QStringLiteral("cc_valid_month")).toInt();
        int year = zaroElementText(body, QStringLiteral("cc_valid_year")).toInt();
        // The client writes two digits.
        if (year < 100)
            year += 2000;
        const QDate today = QDate::currentDate();
        // A card is good through its last month: in March 2030 one valid until 02/30 is expired,
        // one until 03/30 is not.
        const bool expired = year < today.year() || (year == today.year() && month < today.month());
        const int checkLength = brand == QLatin1String("AMEX") ? 4 : 3;
        // Numbers are compared as text, so one with blanks is refused. Each fault of a card gives
        // the same code, whichever field it is in.
        if (!testCardNumbers().contains(number) || zaroElementText(body, QStringLiteral("cc_holder")).isEmpty()
            || check.size() != checkLength || !digits.match(check).hasMatch() || month < 1 || month > 12 || expired)
            return zaroCardRefused;
    } else if (payment == 2 || payment == 12) {
        // Both debit payments need an account of 5 to 10 digits and a holder; the bank code of 8
        // digits is asked for payment 2 only.
        static const QRegularExpression account(QStringLiteral("\\A\\d{5,10}\\z"));
        static const QRegularExpression bankCode(QStringLiteral("\\A\\d{8}\\z"));
        if (!account.match(zaroElementText(body, QStringLiteral("debit_account_number"))).hasMatch()
            || zaroElementText(body, QStringLiteral("debit_holder")).isEmpty()
            || (payment == 2 && !bankCode.match(zaroElementText(body, QStringLiteral("debit_bankcode"))).hasMatch()))
            return zaroBankAccountRefused;
    }
    return 0;
}

void ZaroAnswers::expectUpload(const QString &uplid, qint64 size)
{
    // Naming an id again replaces its size. acceptUpload turns to these entries only when the id
    // belongs to no declaration.
    m_expectedUploads.insert(uplid, size);
}

// Decides whether an uploaded file is wanted, fills in the answer for either case, and returns
// true only if the caller is to store the bytes.
bool ZaroAnswers::acceptUpload(const QString &uplid, const QString &fileName, qint64 size, QByteArray *answer)
{
    int code = 0;
    DeclaredFile *declared = nullptr;
    const auto owner = m_uploadSessions.constFind(uplid);
    bool sessionGone = false;
    if (owner != m_uploadSessions.cend()) {
        const auto found = m_sessions.find(owner.value());
        // The entry of an id can outlive its session, which may have ended, expired or been
        // forgotten. The client then hears that the session is invalid and not that the file is
        // wrong.
        sessionGone = found == m_sessions.end();
        if (!sessionGone) {
            for (DeclaredFile &file : found->files) {
                if (file.uplid == uplid)
                    declared = &file;
            }
        }
    }
    if (sessionGone) {
        // Declared in a session the server no longer knows.
        code = zaroSessionInvalid;
    } else if (declared) {
        // The size has to match the declared one to the byte; otherwise the file stays open and is
        // offered for upload again.
        if (declared->size != size)
            code = zaroBadFormat;
    } else if (m_expectedUploads.contains(uplid)) {
        if (m_expectedUploads.value(uplid) >= 0 && m_expectedUploads.value(uplid) != size)
            code = zaroBadFormat;
    } else {
        code = zaroBadFormat;
    }
    // A server that forgets what arrived makes the client send it again and again.
    if (code == 0 && declared && !takeInjection(QStringLiteral("upload"), QStringLiteral("forget")).isNull()) {
        *answer = zaroDocument(QStringLiteral("upload_answer"), 0, QString()).toUtf8();
        noteUploadPost(uplid, 0);
        return false;
    }
    if (code == 0 && declared) {
        declared->received = true;
        // Past this size the listing stops growing, but uploads are still accepted. Only declared
        // files are listed, and a file sent twice has two lines.
        if (m_received.size() < 64 * 1024 * 1024)
            m_received += uplid.toUtf8() + '\t' + QByteArray::number(size) + '\t' + declared->path.toUtf8() + '\n';
    }
    *answer = zaroDocument(QStringLiteral("upload_answer"), code,
                           QStringLiteral("<uplid>%1</uplid><filename>%2</filename><size>%3</size>")
                               .arg(escaped(uplid), escaped(fileName))
                               .arg(size))
                  .toUtf8();
    noteUploadPost(uplid, code);
    return code == 0;
}

void ZaroAnswers::noteUploadPost(const QString &uplid, int code)
{
    // One line for each post that acceptUpload judged, refused ones included: id, session and
    // code, with tabs between. The session is empty for an id that no declaration holds.
    if (m_uploadPosts.size() < 64 * 1024 * 1024)
        m_uploadPosts += uplid.toUtf8() + '\t' + m_uploadSessions.value(uplid).toUtf8() + '\t' + QByteArray::number(code)
            + '\n';
}

QByteArray ZaroAnswers::receivedListing() const
{
    return m_received;
}

QString ZaroAnswers::listContent(const QString &root, const QByteArray &body, int keyAccount, int *code) const
{
    QString name = zaroListFile(root);
    // For account 7 the article list is productlist.7.xml; names without the placeholder are
    // shared by all accounts.
    name.replace(QLatin1String("%1"), QString::number(keyAccount));
    QFile file(m_listFolder + QLatin1Char('/') + name);
    QString children;
    // A list that is missing, too large or broken is answered like one without news, so the client
    // keeps the copy it has.
    if (!file.open(QIODevice::ReadOnly) || file.size() > maxListBytes || !zaroListChildren(file.readAll(), &children)) {
        *code = zaroNothingNew;
        return QString();
    }
    // The client sends the server time stamp of its copy: nothing newer, nothing sent.
    const QString stamp = zaroAttribute(body, root, QStringLiteral("timestamp"));
    // In UTC and in the form of the server_timestamp that zaroDocument writes. Both are of fixed
    // width with the year first, so comparing them as text compares the times.
    const QString modified = QFileInfo(file).lastModified().toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
    if (!stamp.isEmpty() && stamp >= modified) {
        *code = zaroNothingNew;
        return QString();
    }
    return children;
}

QString ZaroAnswers::versionContent(const QByteArray &body, const OrderServerSwitches &switches,
                                    const QString &controllerBase)
{
    const QString running = zaroAttribute(body, QStringLiteral("client"), QStringLiteral("version"));
    const QString kind = switches.update;
    // Any other kind, "none" included, gives an empty content with code 0: there is no update.
    if (kind != QLatin1String("minor") && kind != QLatin1String("major") && kind != QLatin1String("deprecated"))
        return QString();
    const bool zip = kind == QLatin1String("minor");
    // For a client at 2.4.1 a minor update offers 2.4.2 and a major one 3.0.0, while a deprecated
    // client is offered 2.4.1 again.
    const QString offered = kind == QLatin1String("deprecated") ? running : zaroNextVersion(running, !zip);
    QUrl downloads(controllerBase);
    // Replaces the whole path and keeps host and port, because the downloads lie at the root of
    // the server, whatever prefix the controller has.
    downloads.setPath(QStringLiteral("/downloads/updates/"));
    QString content;
    if (kind == QLatin1String("deprecated"))
        content += QStringLiteral("<client deprecated=\"yes\"/>");
    // Zero or a negative number gives an answer without links.
    const int links = qBound(0, switches.updateLinks, maxUpdateLinks);
    for (int i = 1; i <= links; ++i) {
        QString link = downloads.toString()
            + (zip ? QStringLiteral("update-%1.zip") : QStringLiteral("setup-%1.exe")).arg(i);
        // Added as it is and escaped only with the whole link below, so an "&" in it must not be
        // escaped beforehand.
        if (!switches.linkQuery.isEmpty())
            link += QLatin1Char('?') + switches.linkQuery;
        const QString description = zip ? QStringLiteral("Neue Vorlagen und Verbesserungen, Teil %1 von %2").arg(i).arg(links)
                                        : QStringLiteral("Version %1, Installationsprogramm %2 von %3").arg(offered).arg(i).arg(links);
        content += QStringLiteral("<update version=\"%1\" link=\"%2\">%3</update>")
                       .arg(escaped(offered), escaped(link), escaped(description));
    }
    return content;
}
