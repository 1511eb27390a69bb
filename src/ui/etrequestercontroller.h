#pragma once

#include "core/etuserquestions.h"

#include <QFileDialog>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class ETTheme;
class QPrinter;
class QWidget;

// The one place where the program talks to the user through modal message boxes.
//
// Every box goes through showMessageBox(). Tests and batch modes never block on a box:
// answers queued with queueAnswer() are taken first, in order; in batch mode, off the GUI
// thread or without a GUI, the box is written to the log and answered with its default
// (first) button. Once the program was asked to exit, no box opens any more: it is logged
// and answered as a closed box (Cancel, else No, else its only button). Every box, shown or
// answered, is recorded for tests. The file dialogs have a hook of their own, so that tests
// never open a real dialog.
class ETRequesterController : public QObject, public ETUserQuestions
{
    Q_OBJECT

public:
    // The buttons and icons are those of ETUserQuestions, whose questions this controller
    // answers for the floors below the screens once installUserReport() ran.

    struct Box {
        QString title;
        QString text;
        int icon = 0;
        int buttons[3] = {0, 0, 0};
        int answer = 0;
    };

    static ETRequesterController *instance();

    // Generic box; returns the code of the pressed button (without the default flag).
    int showMessageBox(const QString &title, const QString &text, int icon, int button0,
                       int button1 = NoButton, int button2 = NoButton, QWidget *parent = nullptr) override;

    // Yes (default), No and Cancel with their captions replaced; returns 3, 4 or 2.
    int askYesNoCancel(const QString &title, const QString &text, int icon, const QString &yesText,
                       const QString &noText, const QString &cancelText, QWidget *parent = nullptr) override;
    bool confirmRisky(const QString &title, const QString &text, const QString &riskyCaption,
                      const QString &safeCaption) override;
    int confirmRiskyOrSettle(const QString &title, const QString &text, const QString &riskyCaption,
                             const QString &safeCaption, const QString &settleCaption) override;

    // Documents, editor and pictures.
    bool askSaveChanges(bool &notCancelled);
    bool askPutProductInBasket(bool &notCancelled);
    // Leaving a changed product neither saved nor put into the basket; true when the
    // customer lets the changes go.
    bool askDiscardChanges();
    void warnImagesNotInserted(int count) override;
    // Pictures that came only after their pages had been changed were not placed.
    void warnPicturesNotPlaced(const QStringList &pictures);
    void askLoadFotoBook(const QString &text);
    void askLoadFotoBookFile(const QString &text) override;
    bool askDeletePagesWithContent() override;
    bool askEmptyCalendarCover();
    void warnEmptyImageFrames();
    bool askRetrySave(const QString &reason = QString()) override;
    bool askAddPagesForImages() override;
    void warnImagesSkipped(int count) override;
    bool askEmptyFotoBook();
    void warnContentTooLarge();
    bool askOverwriteFollowingPages(int pages) override;
    void warnMaximumPageCount();
    bool askAddPages();
    void warnImageUnreadable(const QString &file) override;
    void warnImagesUnreadable(const QStringList &files) override;
    bool askPageCountChange(bool innerPages, bool bookletNote) override;
    void warnThemeBookExpired(const ETTheme &theme);
    void warnThemeBookExpired(const QString &themeName) override;

    // Basket, order, CD, updates and system.
    bool askStandardQualityAlone();
    bool askPremiumWithStandard();
    bool askRemoveProduct();
    // The basket's total changed by `difference` cents (negative: cheaper).
    void notifyPricesChanged(int difference);
    void warnRemovableMedium();
    bool warnImageDvdPlayback();
    bool askInsertBlankCd();
    void warnIsoImageFailed();
    void notifyIsoImageCreated();
    bool askRetryAfterBurnFailure(bool discHasData);
    bool askRetryCdBurn(const QString &text);
    void warnDirectoryNotWritable(const QString &path) override;
    void warnFileNotCreated(const QString &path);
    void warnDiskWriteFailed() override;
    void warnWriteFailed(const ETWriteFailure &failure) override;
    QString writeFailureText(const ETWriteFailure &failure) const override;
    // Whether the product should grow by more pages.
    bool askAddMorePages();
    void warnMaximumPagesReached();
    void warnPriceListUpdateFailed();
    bool askQuitForUpdate();
    // Quitting empties the basket; true when the customer quits all the same. Given what may
    // have reached the server unconfirmed (a sentence with its orders' data), the box says so
    // instead of calling the basket's products not ordered.
    bool askQuitWithFilledBasket(const QString &mayHaveArrived = QString());
    // The same with a third answer that settles the kept orders the text tells of: Ok to
    // quit, Cancel to stay (the default), Yes to settle them.
    int askQuitWithFilledBasket(const QString &mayHaveArrived, const QString &settleCaption);
    void notifyUpdatesInstalled();
    // Announces the price update that follows, unless the edition orders by CD only.
    void notifyNoProgramUpdate();
    void notifyUpdateCancelled();
    void warnXmlError(const QString &file, int line, int column, const QString &message);
    void warnUnsupportedOs(const QString &osName);

    // The file dialogs. A null caption gives the default one; an empty caption stays empty.
    static QString getExistingDirectory(const QString &startDirectory, bool directoriesOnly,
                                        const QString &caption = QString(), QWidget *parent = nullptr);
    // Starts at the suggestion in the remembered directory of the kind (ISO images or data),
    // or where dialogStartDirectory() says when that folder is gone.
    // The suggestion's suffix is appended to an answer without it, and the final name is the
    // one checked before a file is overwritten: declining shows the dialog again, and so does
    // a name that `refusal` refuses, once the customer has read why.
    QString getSaveFileName(const QString &filter, const QString &caption, const QString &suggestedFile,
                            bool isoKind, const SaveNameRefusal &refusal = {}) override;
    void showNetworkSettings(QWidget *parent = nullptr) override;
    QString getOpenFileName(const QString &filter, const QString &caption, bool isoKind);

    struct FileDialogRequest {
        enum Kind { Directory, Save, Open };
        Kind kind = Open;
        QString caption;
        QString start;
        QString filter;
        QFileDialog::Options options;
        QWidget *parent = nullptr;
    };
    // Test-only: answers the file dialogs instead of showing them; an empty function restores
    // the real dialogs.
    using FileDialogHook = std::function<QString(const FileDialogRequest &)>;
    static void setFileDialogHookForTests(FileDialogHook hook);

    // The print dialog for the printer; true when the user chose to print on it. Without a
    // GUI nothing is printed.
    bool execPrintDialog(QPrinter *printer, QWidget *parent = nullptr);
    // Test-only: answers the print dialogs instead of showing them (and may set up the
    // printer); an empty function restores the real dialog.
    using PrintDialogHook = std::function<bool(QPrinter *)>;
    static void setPrintDialogHookForTests(PrintDialogHook hook);

    // Makes the ground's reports (configuration parse errors, warnings) and the questions of
    // the floors below the screens (ETUserQuestions) boxes of this controller and gives the
    // picture saving its file dialog; the GUI start and the test harness call it once.
    static void installUserReport();
    // Batch modes set this: no box is ever shown, each is logged and answered by its default.
    static void setBatchMode(bool batch);
    static bool batchMode();

    // Answer hook: the next boxes take these answers (button codes) without being shown.
    static void queueAnswer(int button);
    static void clearAnswers();
    // Every box since the last clearRecordedBoxes(), in order.
    static QList<Box> recordedBoxes();
    static void clearRecordedBoxes();

    QString titleWriteError() const override { return m_titleWriteError; }
    QString titleAttention() const override { return m_titleAttention; }

public slots:
    // The text label of the about page (version, edition, libraries, support addresses); the
    // caller places and owns it.
    QWidget *about(QWidget *parent);

private:
    ETRequesterController();

    // "<qt>" + text + "</qt>"; the tags stay outside the translated text.
    static QString qt(const QString &text);
    int ask(const QString &title, const QString &text, int icon, int button0, int button1 = NoButton);
    // showMessageBox() with the line that stands for the box where nobody sees it.
    int showBox(const QString &title, const QString &text, int icon, int button0, int button1, int button2,
                QWidget *parent, const QString &logLine);
    // Two or three buttons with captions of their own; the second is the default and the answer
    // of a closed box.
    int askWithCaptions(const QString &title, const QString &text, int icon, int button0, const QString &caption0,
                        int button1, const QString &caption1, int button2 = NoButton,
                        const QString &caption2 = QString());
    static QString runFileDialog(const FileDialogRequest &request);
    // Widens the size, type and date columns of the dialog's detail view to their texts.
    static void fitFileDialogColumns(QFileDialog *dialog);
    // The remembered directory of the kind becomes that of the chosen file; saved at once.
    static void rememberDirectory(const QString &chosenFile, bool isoKind);
    static QString &rememberedDirectory(bool isoKind);
    // Where a file dialog of the kind starts: the remembered folder when it exists, else the
    // documents folder when that exists, else the home folder.
    static QString dialogStartDirectory(bool isoKind);
    bool confirmOverwrite(const QString &file);

    QString m_titleWriteError;
    QString m_titleAttention;
};
