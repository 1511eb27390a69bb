#pragma once

#include "document/etphotofunareageometry.h"

#include <QString>

class ETImage;
class ETPhotoFunArea;
class ETPhotoFunPage;

// One user command of the photo-product editor on an area, a page or a page bundle, made
// into one undoable step: a snapshot before, the change, a snapshot after, and the
// matching command pushed through the undo manager, all inside one macro named by the
// action's description. The editor builds an action on its stack, executes it once and
// drops it; the action owns none of the elements it names. A change that the snapshots do
// not see leaves nothing in the history.
class ETEditorAction
{
public:
    virtual ~ETEditorAction();

    // Does nothing when the action is not valid; otherwise perform() between the macro's
    // begin and end brackets.
    void execute();
    QString description() const { return m_description; }

    virtual void perform() = 0;
    virtual bool isValid() const;

protected:
    explicit ETEditorAction(const QString &description);

private:
    QString m_description;
};

// An operation on one area, by kind: 0 turn clockwise, 1 counter-clockwise (frame and
// picture), 2 and 3 the picture alone, 4 clear, 5 zoom in, 6 zoom out, 7 centre, 8 fill the
// frame, 9 edit the content, 10 edit the border. Other kinds change nothing.
class ETEditorActionModifyArea : public ETEditorAction
{
public:
    enum Kind {
        RotateClockwise = 0,
        RotateCounterClockwise = 1,
        RotateContentClockwise = 2,
        RotateContentCounterClockwise = 3,
        ClearContent = 4,
        ZoomIn = 5,
        ZoomOut = 6,
        CenterContent = 7,
        OptiFillContent = 8,
        EditContent = 9,
        EditBorder = 10,
    };

    ETEditorActionModifyArea(ETPhotoFunArea *area, int kind);

    void perform() override;

private:
    ETPhotoFunArea *m_area;
    int m_kind;
};

// An operation on one page, by kind: 0 a new picture frame, 1 a new text box, both with the
// geometry set by the caller, 2 empty every area of the page. Valid with a page.
class ETEditorActionModifyPage : public ETEditorAction
{
public:
    enum Kind {
        AddImageArea = 0,
        AddTextArea = 1,
        ClearPageContent = 2,
    };

    ETEditorActionModifyPage(ETPhotoFunPage *page, int kind);

    void perform() override;
    bool isValid() const override;

    // The frame or box made by kinds 0 and 1; null before and otherwise.
    ETPhotoFunArea *createdArea() const { return m_createdArea; }
    void setGeometry(const ETPhotoFunAreaGeometry &geometry) { m_geometry = geometry; }
    ETPhotoFunAreaGeometry geometry() const { return m_geometry; }

private:
    ETPhotoFunPage *m_page;
    int m_kind;
    ETPhotoFunArea *m_createdArea = nullptr;
    ETPhotoFunAreaGeometry m_geometry;
};

// An operation that may touch every page of the page's bundle, by kind: 0 pull the moved
// area one step up, 1 push it one step down, 2 make the image the page's image background,
// 3 make the target image area's picture the image background, 4 take the target area off
// its page (kept for undo). Valid with a page and what the kind needs (a deletable target
// for 4); other kinds are never valid.
class ETEditorActionModifyPageBundle : public ETEditorAction
{
public:
    enum Kind {
        PullUp = 0,
        PushDown = 1,
        SetImageBackground = 2,
        SetImageBackgroundFromArea = 3,
        RemoveArea = 4,
    };

    explicit ETEditorActionModifyPageBundle(int kind);

    void perform() override;
    bool isValid() const override;

    void setPage(ETPhotoFunPage *page) { m_page = page; }
    void setImage(ETImage *image) { m_image = image; }
    // The image background covers the whole bundle (kinds 2 and 3).
    void setWholeBundle(bool wholeBundle) { m_wholeBundle = wholeBundle; }
    void setAutoCorrection(bool autoCorrection) { m_autoCorrection = autoCorrection; }
    void setTargetArea(ETPhotoFunArea *area) { m_targetArea = area; }
    void setMovedArea(ETPhotoFunArea *area) { m_movedArea = area; }

private:
    int m_kind;
    ETPhotoFunPage *m_page = nullptr;
    ETImage *m_image = nullptr;
    bool m_wholeBundle = false;
    bool m_autoCorrection = false;
    ETPhotoFunArea *m_targetArea = nullptr;
    ETPhotoFunArea *m_movedArea = nullptr;
};
