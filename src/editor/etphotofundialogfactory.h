#pragma once

#include "document/etdocumentdialogs.h"
#include "ui/etfactory.h"

#include <QColor>
#include <QFont>

#include <functional>
#include <optional>

class ETPhotoFunText;
class QDialog;
class QWidget;

// The small modal dialogs of the photo-product editor; they return the user's choices to
// the caller: leaving a product, the warning about an area near the paper's edge, the
// border of an area, the text editor of a text area, and the font and colour choosers.
//
// Tests and batch runs never block on them: a dialog hook set with setDialogHookForTests()
// gets every built dialog instead of the user and answers its result; border answers
// queued with queueBorderAnswer() are taken without showing anything; the font and colour
// choosers have hooks of their own. Where no widget may be shown, a dialog counts as
// cancelled.
class ETPhotoFunDialogFactory : public ETFactory, public ETDocumentDialogs
{
    Q_OBJECT

public:
    static ETPhotoFunDialogFactory *instance();

    // Opens the text editor of the area over the main window and runs it; the editor
    // itself writes the text into the area. Always true.
    bool editText(ETPhotoFunText *area) override;

    // "Bearbeitung beenden": whether to put the product into the cart and whether to save
    // it, from four facts about it. True when the user confirmed with OK; the two results
    // are true only for ticked check boxes that were offered.
    bool finishEditing(bool *addToCart, bool *save, bool inCart, bool modified, bool saved, bool complete);

    // The warning about an area of the type (2 image, 4 text, 8 calendar grid, others)
    // too close to the paper's edge. Answers whether "Diesen Dialog nicht wieder
    // anzeigen." was ticked, however the dialog was closed.
    bool marginWarning(int areaType);

    // The border dialog: width in tenths of a millimetre (0 to 1000), colour and scope of
    // the change (0 this frame, 1 the frames of the page, 2 the frames of all pages). True
    // with the edited values when confirmed; the values stay untouched otherwise.
    bool borderSettings(int *width, QColor *color, int *scope) override;
    // The easy correction window over the main window.
    bool correctPhoto(ETImage *photo, bool *labCorrection, ETImage **changed) override;

    // The font offered and chosen by createFontDialog().
    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    // Largest point size taken from the font dialog; 0 or less: no limit.
    int maxPointSize() const { return m_maxPointSize; }
    void setMaxPointSize(int size) { m_maxPointSize = size; }
    QWidget *dialogParent() const { return m_dialogParent; }
    void setDialogParent(QWidget *parent) { m_dialogParent = parent; }
    // The colour createColorDialog() edits; not owned.
    void setColorTarget(QColor *color) { m_colorTarget = color; }

    // The standard choosers, through the hooks when set. An invalid colour (or a false
    // `ok`) means the user cancelled.
    static QColor chooseColor(const QColor &initial, QWidget *parent);
    static QFont chooseFont(bool *ok, const QFont &initial, QWidget *parent);

    // A scripted answer of the border dialog: accept or cancel, after putting the given
    // values into the dialog.
    struct BorderAnswer
    {
        bool accept = true;
        std::optional<int> width;
        std::optional<QColor> color;
        int scope = 0;
    };
    static void queueBorderAnswer(const BorderAnswer &answer);
    // Drops the queued answers and the three hooks below.
    static void clearAnswers();

    // Test-only hooks; an empty function restores the real dialogs.
    using DialogHook = std::function<int(QDialog *dialog)>;
    using ColorHook = std::function<QColor(const QColor &initial)>;
    using FontHook = std::function<QFont(bool *ok, const QFont &initial)>;
    static void setDialogHookForTests(DialogHook hook);
    static void setColorHookForTests(ColorHook hook);
    static void setFontHookForTests(FontHook hook);

    // Runs a built dialog modally, or hands it to the dialog hook; Rejected (with a log
    // line naming the caller) where no widget may be shown.
    static int runDialog(QDialog *dialog, const char *caller);
    // Whether a dialog can be built and answered here: a widget application, and a hook or
    // a user who can see it. Logs the refusal for the caller.
    static bool canRunDialogs(const char *caller, bool scripted = false);

public slots:
    // The font dialog from font(); a confirmed choice above a positive maxPointSize() is
    // lowered to it and becomes font().
    void createFontDialog();
    // The colour dialog for the colour target, which takes a valid choice; nothing without
    // a target.
    void createColorDialog();

private:
    ETPhotoFunDialogFactory();

    QFont m_font;
    int m_maxPointSize = -1;
    QWidget *m_dialogParent = nullptr;
    QColor *m_colorTarget = nullptr;
};
