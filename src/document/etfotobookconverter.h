#pragma once

#include "catalog/etproducttype.h"

#include <QList>

class ETPhotoFunModel;
class ETPhotoFunPage;

// Turns the photo book of a document into another book type (size or binding) while
// keeping its content: the page count is brought into the new type's limits, every area is
// scaled to the new page size, the covers become those a new book of the type has (what
// the editor shows, the project file keeps and the lab receives) and the image backgrounds
// are fitted again. Made for one conversion.
class ETFotoBookConverter
{
public:
    // Bindings of book types.
    enum Binding {
        Clamp = 1,
        Hardcover = 2,
        Softcover = 4,
        Booklet = 256,
        Cromolinen = 512,
        Leather = 1024,
    };

    ETFotoBookConverter(ETPhotoFunModel *model, const ETProductType &target);

    // The user asked for the conversion: a change of binding is asked about first.
    void setInteractive(bool interactive) { m_interactive = interactive; }
    bool isInteractive() const { return m_interactive; }

    // False, with the book unchanged, for another orientation, the same type, a refused
    // question or a refused page-count change.
    bool convert();
    // The cover pages of the book in page-list order.
    QList<ETPhotoFunPage *> coverPages() const;

    // Whether the binding question counts the inner pages as affected, and whether it is asked
    // at all.
    static bool bindingQuestion(int from, int to, bool *innerPagesAffected);
    // Whether the covers of the one binding take the other's design (a clamp's binder, a
    // material); between hard, soft and booklet covers they keep their own.
    static bool coversRedesigned(int from, int to);

private:
    bool askBindingChange(int from, int to) const;
    // Sets the count of normal pages; false when the book does not end up with it.
    bool changePageCount(int count);
    // Gives the book the covers a new book of the target type has, in kind, number and
    // place: the ones it lacks dressed as that book's, the ones it keeps with the customer's
    // content, or in the new design where the binding brings one; a book that has them keeps
    // its own.
    void rebuildCovers();

    ETPhotoFunModel *m_model;
    ETProductType m_source;
    ETProductType m_target;
    bool m_interactive = false;
};
