#pragma once

#include <QList>
#include <QString>

#include <functional>

class ETAbstractItem;
class ETPhotoFunController;
class ETPhotoFunModel;
class ETPhotoFunPage;
class ETPhotoFunTemplate;
class ETPhotoFunTemplateList;
class ETProductType;
class ETTheme;
class QAction;
class QMenu;

// What the editors of the product kinds share beyond their base: the template lists they
// offer, a template chosen by double click, the grid entry of the options menu and model
// changes recorded as one undo step. Each kind's controller picks the rules it follows.
class ETPhotoFunKindRules
{
public:
    // Which pages a double-clicked template goes to.
    enum TemplateTargets {
        // Photo books and calendars: no empty pages, no back cover for a layout, only pages
        // that take the template.
        BookTargets,
        // Cards: every target page as it is.
        EveryTarget,
        // Gifts: as books, but only the lower of stacked pages.
        LowerTargets,
    };

    // Keeps the templates laid out for the product type's orientation (at most four
    // pictures on the small type 9); pure background pictures always stay.
    static ETPhotoFunTemplateList fittingTemplates(const ETPhotoFunTemplateList &templates,
                                                   const ETProductType &productType);
    // The editor's list of the category for its template kinds and the theme, filtered as
    // fittingTemplates does for the document's product type.
    static ETPhotoFunTemplateList templatesFor(const ETPhotoFunController *editor, const QString &category,
                                               const ETTheme &theme);

    // A template double-clicked in the left side goes onto the active area's page (the whole
    // cover when that is the front cover), else onto the visible pages. Theme content that
    // runs over several pages asks before it covers pages that hold something; a declined
    // question changes nothing. One undo step; the target page's first picture, text or
    // calendar grid becomes active.
    static void changeTemplateByDoubleClick(ETPhotoFunController *editor, ETPhotoFunTemplate *photoFunTemplate,
                                            TemplateTargets targets);

    // Reopens a product item of the class from the basket: the selection starts afresh, the
    // item's document becomes the edited one and the first spread is shown. False, with
    // nothing changed, for an item of another class.
    static bool openItemOfKind(ETPhotoFunController *editor, ETAbstractItem *item, const char *itemClass);

    // The checkable "Hilfsraster" entry, appended to the menu and ticked as asked.
    static QAction *addGridEntry(QMenu *menu, bool ticked);

    // Runs the change between snapshots of the document, recorded under the text as one
    // undo step (also when the change did nothing); the change's answer.
    static bool recordModelChange(ETPhotoFunModel *document, const QString &text, const std::function<bool()> &change);
};
