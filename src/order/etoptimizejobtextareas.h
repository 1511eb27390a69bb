#pragma once

#include "order/etoptimizejobarea.h"

#include <optional>

class ETPhotoFunAbstractTextArea;

// The texts and calendar grids of one output page: a page PDF in the pool, rendered through
// the page renderer's text pass, and order records for every text that lies on the page.
class ETOptimizeJobTextAreas : public ETOptimizeJobArea
{
    Q_OBJECT

public:
    ETOptimizeJobTextAreas(ETOrderableItem *item, const QList<ETPhotoFunAbstractTextArea *> &textAreas,
                           ETPhotoFunPage *page, int mode);

    // Renders the page PDF; a PDF that cannot be written fails the job.
    bool prepareHeavyStuff(bool useOriginalFiles) override;
    QList<QFileInfo> files() const override;
    QString toOrderTxt(int *fileCounter, int *textCounter, int *pdfCounter) override;
    void buildZARO(QDomDocument &document, QDomElement parent, int *partCounter) override;
    virtual QString textAreaLines(ETPhotoFunAbstractTextArea *area, int *textCounter);
    virtual QString pdfLines(int *pdfCounter);
    virtual void addTextParts(ETPhotoFunAbstractTextArea *area, QDomDocument &document, QDomElement parent,
                              int *partCounter);
    virtual void addPdfPart(QDomDocument &document, QDomElement parent, int *partCounter);

    // The page PDF, "page.pdf" made unique in the pool and created empty on first call.
    QFileInfo pdfFileInfo();
    ETPhotoFunPage *page() const { return m_page; }
    const QList<ETPhotoFunAbstractTextArea *> &textAreas() const { return m_textAreas; }

    // Backslashes doubled, line feeds as "\n", carriage returns dropped.
    static QString escapeText(const QString &text);
    // The text the customer wrote, as the lab gets it: plain, without its formatting. A text
    // of only white space or only a placeholder ("Ihr Text") says nothing and is empty, as
    // is a calendar grid, which the page PDF alone carries.
    static QString labText(const ETPhotoFunAbstractTextArea *area);
    // Whether the page PDF has something to show: a calendar grid or a text that says something.
    bool hasPrint() const;
    // Texts are sent in parts of at most this many characters.
    static constexpr int TextPartLength = 2000;

private:
    bool counts(const ETPhotoFunAbstractTextArea *area) const;
    QRect rectOnPage(const ETPhotoFunAbstractTextArea *area) const;

    ETOrderableItem *m_item;
    QList<ETPhotoFunAbstractTextArea *> m_textAreas;
    ETPhotoFunPage *m_page;
    std::optional<QFileInfo> m_pdfFile;
};
