#pragma once

#include "order/etoptimizejob.h"

class ETItemPrintFun;
class ETOptimizeJobImageArea;
class ETOptimizeJobImageBackgroundArea;
class ETPhotoFunModel;
class ETPhotoFunPage;
class ETPhotoFunTemplate;

// A job made of child jobs, one per part of a designed product to prepare: the page
// background pictures, the picture frames, the text pages and the project copy. It runs
// them in order, relays their progress and collects their order records; it owns them.
// The product item whose document is prepared is named, not owned.
class ETOptimizeJobCompositum : public ETOptimizeJob
{
    Q_OBJECT

public:
    explicit ETOptimizeJobCompositum(ETItemPrintFun *item);
    ~ETOptimizeJobCompositum() override;

    ETItemPrintFun *item() const { return m_item; }
    const QList<ETOptimizeJob *> &children() const { return m_children; }

    // Runs the children in order; the first failure stops and is returned.
    bool run(bool useOriginalFiles) override;
    void setSkip(bool skip) override;
    int steps() const override;
    int needsWork() const override;
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;
    // False also resets every child.
    void setPrepared(bool prepared) override;
    // False while any child is not prepared.
    bool isPrepared() const override;

    // The parts of the product under its order position.
    virtual void buildPartsElement(QDomDocument &document, QDomElement orderPosition);

    // Appends the child and relays its signals.
    void addJob(ETOptimizeJob *child);

    // Whether a background is printed page by page ("1"/"3", "_left"/"_right") rather than
    // centred across the spread: every page of the bundle carries it, or it is never centred.
    static bool keepsSides(const ETPhotoFunTemplate *photoFunTemplate, const ETPhotoFunPage *page);
    // The side digit ("1" left, "3" other, "2" centred) followed by the colour variant.
    static QString backgroundId(const ETPhotoFunTemplate *photoFunTemplate, const ETPhotoFunPage *page);
    // The background PDF for the page's side: "_left.pdf", "_right.pdf" or "_center.pdf".
    static QString sidePdf(const ETPhotoFunTemplate *photoFunTemplate, const ETPhotoFunPage *page);
    // A "bg" part for a colour background, a "mask" part for a PDF background.
    void backgroundPartElement(QDomDocument &document, QDomElement parent, const ETPhotoFunPage *page,
                               const ETPhotoFunTemplate *background, int pagePosition, int *partCounter) const;
    // ALPDF/ALPDFPAGE/ALPDFLAYER for a PDF background, ALREARID (ALREARHUE, ALREARFADING) else.
    static QStringList backgroundOrderLines(const ETPhotoFunPage *page, const ETPhotoFunTemplate *background,
                                            int pagePosition, int *pdfCounter);
    // The printfun element's page attributes: "max_page" (the normal pages), "show_page_no"
    // and "positioning" 2.
    static void setPrintFunPages(QDomElement &printfun, const ETPhotoFunModel *document);
    // ALPDF/ALPDFPAGE of a content template's PDF, then ALPDFLAYER when the layer is not
    // negative; nothing, with a warning, for a content without a PDF.
    static QStringList contentPdfLines(const ETPhotoFunTemplate *photoFunTemplate, int pagePosition, int layer,
                                       int *pdfCounter);
    // The article id of the content product of the template's price class; 0 without one.
    int contentArticleId(const ETPhotoFunTemplate *photoFunTemplate) const;
    // The page's background template (content type 1); null without one.
    static ETPhotoFunTemplate *backgroundTemplate(const ETPhotoFunPage *page);
    // The document's theme counts unless it is empty or "normal" in any letter case.
    bool hasTheme() const;
    // The order-text block: lines joined, runs of white space ending in line breaks made one,
    // the title position told once.
    static QString collapseLines(const QStringList &lines);

protected:
    ETPhotoFunModel *model() const;
    // Builds the children from the document.
    void createChildJobs();

private:
    ETItemPrintFun *m_item;
    QList<ETOptimizeJob *> m_children;
    bool m_ownPrepared = false;
};
