#pragma once

class ETPhotoFunTemplate;
class ETTheme;

// What the template tabs need of an editor controller: the shape of its product and the
// operations a chosen template goes to. The photo-product editor controllers implement it
// beside their ETController base; the tabs find the one that is current through
// ETCurrentEditor and do nothing while no editor is current.
class ETPhotoFunEditorTarget
{
public:
    virtual ~ETPhotoFunEditorTarget();

    // One page only (posters, one-page calendars): no page groups to fill.
    virtual bool isOnePage() const = 0;
    // Pages printed on one side: no left and right pages.
    virtual bool isSimplex() const = 0;
    // Pages lie side by side (left and right) rather than stacked (top and bottom).
    virtual bool isHorizontal() const = 0;
    bool hasSpreads() const { return !isSimplex() && !isOnePage(); }
    // Applies the template to the inner pages the insertion strategy selects, as one undo
    // step.
    virtual void setTemplateOnAllPages(ETPhotoFunTemplate *photoFunTemplate, bool flag, int strategy) = 0;
    // A template double-clicked in a template list of the left side.
    virtual void changeTemplateByDoubleClick(ETPhotoFunTemplate *) {}
    virtual void downloadMoreBackgrounds() {}
    virtual void downloadMoreContent() {}

    // The editor of the current program mode; null when the current controller is none or
    // not a photo-product editor.
    static ETPhotoFunEditorTarget *current();
    // The editor of a template kind (4 photo book, 1 and 8 card and gift, 256 calendar);
    // each editor registers itself when it is made. Null for any other kind.
    static ETPhotoFunEditorTarget *forKind(int templateKind);
    static void setForKind(int templateKind, ETPhotoFunEditorTarget *editor);
};
