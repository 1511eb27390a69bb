#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
struct ETWriteFailure;

// The questions and notes that the model and service floors put to the user. They cannot
// show a box themselves: the GUI and the test harness install ETRequesterController, which
// shows each as a box (or takes its answer from the queue of scripted answers). Without an
// installed one every question is logged and answered with its first button, as a batch
// run answers it, and every file dialog is answered as cancelled.
class ETUserQuestions
{
public:
    enum Button { NoButton = 0, Ok = 1, Cancel = 2, Yes = 3, No = 4, Retry = 6, Default = 0x100 };
    enum Icon { Information = 1, Warning = 2, Critical = 3, Question = 4 };

    virtual ~ETUserQuestions() = default;

    // The installed questions, else the logging default; never null.
    static ETUserQuestions *instance();
    // Installed once by the GUI start and the test harness; null goes back to logging only.
    static void setInstance(ETUserQuestions *questions);

    virtual QString titleAttention() const;
    virtual QString titleWriteError() const;

    // Generic box; returns the code of the pressed button (without the default flag).
    virtual int showMessageBox(const QString &title, const QString &text, int icon, int button0,
                               int button1 = NoButton, int button2 = NoButton, QWidget *parent = nullptr);
    // Yes (default), No and Cancel with their captions replaced; returns 3, 4 or 2.
    virtual int askYesNoCancel(const QString &title, const QString &text, int icon, const QString &yesText,
                               const QString &noText, const QString &cancelText, QWidget *parent = nullptr);
    // A question whose one answer does what cannot be taken back (sending an order again,
    // giving it up): true only when the customer chose that one in so many words. The other
    // is the default; a closed box, a batch run and no GUI choose it. A scripted answer Yes
    // stands for the risky choice.
    virtual bool confirmRisky(const QString &title, const QString &text, const QString &riskyCaption,
                              const QString &safeCaption);
    // The same with a third answer that settles what the text tells of (a kept order the
    // customer knows arrived), which cannot be taken back either. Yes for the risky answer,
    // Ok for the one that settles, No for the safe one, which is the default as above. A
    // scripted answer Ok stands for the one that settles.
    virtual int confirmRiskyOrSettle(const QString &title, const QString &text, const QString &riskyCaption,
                                     const QString &safeCaption, const QString &settleCaption);

    // Documents and pictures.
    virtual void warnImagesNotInserted(int count);
    virtual void askLoadFotoBookFile(const QString &text);
    virtual bool askDeletePagesWithContent();
    // Answers whether the user declined another try; the reason, when known, stands before
    // the question.
    virtual bool askRetrySave(const QString &reason = QString());
    virtual bool askAddPagesForImages();
    virtual void warnImagesSkipped(int count);
    virtual bool askOverwriteFollowingPages(int pages);
    virtual void warnImageUnreadable(const QString &file);
    // Several unreadable files named in one warning; one file gets warnImageUnreadable, none
    // nothing.
    virtual void warnImagesUnreadable(const QStringList &files);
    virtual bool askPageCountChange(bool innerPages, bool bookletNote);
    virtual void warnThemeBookExpired(const QString &themeName);

    // Order CD and files.
    virtual void warnDirectoryNotWritable(const QString &path);
    virtual void warnDiskWriteFailed();
    // A file could not be written; a full disk, a write-protected file and a folder the
    // user may not write into are named as such, other errors in the system's words.
    virtual void warnWriteFailed(const ETWriteFailure &failure);
    // The text of that warning, for callers that put it into a box of their own.
    virtual QString writeFailureText(const ETWriteFailure &failure) const;
    // Shows the network page of the preferences, modal; nothing without an installed GUI.
    virtual void showNetworkSettings(QWidget *parent = nullptr);
    // Why a name chosen to save under cannot be taken, in the customer's words; empty when
    // it can.
    using SaveNameRefusal = std::function<QString(const QString &file)>;
    // An empty answer when the customer cancels (always without an installed GUI). A name
    // that `refusal` refuses is not answered: the customer hears why and chooses again.
    virtual QString getSaveFileName(const QString &filter, const QString &caption, const QString &suggestedFile,
                                    bool isoKind, const SaveNameRefusal &refusal = {});

protected:
    // The answer of the logging default: the question is logged, the first button taken.
    static int logAndTakeFirst(const QString &question, int button0);
};
