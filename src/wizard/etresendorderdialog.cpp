/*
 * Asks the customer once more for the sign-on and payment data an order needs before it is sent
 * again. ask() is the way in: a hook, if set, answers instead of the dialog; otherwise a modal
 * dialog is built from the request and read out when accepted. The constructor makes an input
 * field just for what the request wants, and isComplete() and answers() take a null field as not
 * asked for.
 */
#include "wizard/etresendorderdialog.h"

#include "core/etuserreport.h"
#include "order/etorderrichtextbuilder.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Built at the first call, and empty until a hook is set, which ask() takes as the sign to show
// the dialog.
ETResendOrderDialog::Hook &resendOrderHook()
{
    static ETResendOrderDialog::Hook hook;
    return hook;
}

} // namespace

void ETResendOrderDialog::setHookForTests(const Hook &hook)
{
    resendOrderHook() = hook;
}

bool ETResendOrderDialog::ask(const Request &request, Answers *answers, QWidget *parent)
{
    // Comes before the widget check, so a hook also answers where no dialog could be shown.
    if (resendOrderHook())
        return resendOrderHook()(request, answers);
    // Gives the caller the same false as a cancel, with the answers left untouched.
    if (!ETUserReport::canShowWidgets())
        return false;
    ETResendOrderDialog dialog(request, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *answers = dialog.answers();
    return true;
}

ETResendOrderDialog::ETResendOrderDialog(const Request &request, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Auftrag erneut anmelden"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // The qt tag in front makes the label treat the whole as rich text, even when the reason
    // starts with plain words.
    auto *intro = new QLabel(QStringLiteral("<qt>") + request.reason
                                 + ETOrderRichTextBuilder::table(request.orderRows)
                                 + tr("<p>Aus Sicherheitsgründen speichert das Programm Ihr Passwort und Ihre "
                                      "Zahlungsdaten nicht. Bitte geben Sie ein, was für den Auftrag nötig ist.")
                                 + QStringLiteral("</qt>"),
                             this);
    intro->setObjectName(QStringLiteral("reason"));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto *form = new QFormLayout;
    const auto addField = [this, form](const QString &label, const QString &name, bool secret, int length) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setMaxLength(length);
        if (secret)
            edit->setEchoMode(QLineEdit::Password);
        form->addRow(label, edit);
        // The button box is looked up at each change because it is created after the fields:
        // filling in the e-mail address below already fires textChanged while there is none.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (auto *buttons = findChild<QDialogButtonBox *>())
                buttons->button(QDialogButtonBox::Ok)->setEnabled(isComplete());
        });
        return edit;
    };
    if (request.password) {
        if (!request.passwordNote.isEmpty()) {
            auto *note = new QLabel(QStringLiteral("<qt><b>") + request.passwordNote + QStringLiteral("</b></qt>"), this);
            note->setObjectName(QStringLiteral("passwordNote"));
            note->setWordWrap(true);
            form->addRow(note);
        }
        m_email = addField(tr("eMail Addresse"), QStringLiteral("emailEdit"), false, 129);
        // With the address filled in, just the password is left to type here; the line edit cuts
        // text beyond its 129 characters.
        m_email->setText(request.email);
        m_password = addField(tr("Passwort"), QStringLiteral("PasswordEdit"), true, 32);
    }
    if (request.cardNumber)
        m_cardNumber = addField(tr("Kartennummer"), QStringLiteral("cardnumberEdit"), true, 20);
    if (request.checkCode)
        m_checkCode = addField(tr("Prüfziffer"), QStringLiteral("cardvalidationcodeEdit"), true, 4);
    if (request.accountNumber)
        m_accountNumber = addField(tr("Kontonummer"), QStringLiteral("accountEdit"), true, 10);
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Auftrag senden"));
    // Sets the state the field signals could not set yet: a wanted password keeps the button grey,
    // while a request for no field at all enables it at once.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(isComplete());
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Blanks alone do not count as input, not even for the password, though answers() returns that
// untrimmed: three blanks keep the button grey, " ab " passes and keeps its blanks.
bool ETResendOrderDialog::isComplete() const
{
    for (const QLineEdit *edit : {m_email, m_password, m_cardNumber, m_checkCode, m_accountNumber}) {
        if (edit && edit->text().trimmed().isEmpty())
            return false;
    }
    return true;
}

ETResendOrderDialog::Answers ETResendOrderDialog::answers() const
{
    // A field that was not asked for gives an empty string. The values below are matched to
    // Answers by position, so their order must follow its members.
    const auto text = [](const QLineEdit *edit) { return edit ? edit->text().trimmed() : QString(); };
    // The password as typed: blanks may belong to it.
    return {text(m_email), m_password ? m_password->text() : QString(), text(m_cardNumber), text(m_checkCode),
            text(m_accountNumber)};
}
