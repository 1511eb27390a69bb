#pragma once

#include "document/etmemento.h"
#include "document/etmementosubject.h"
#include "document/etphotofunareageometry.h"
#include "items/etimagefxs.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QString>

class ETImage;
class ETPhotoFunArea;

// A handle of an area under the pointer: its kind, its rectangle in area-local coordinates
// and its area. Kind 0 with an empty rectangle and no area means no handle.
class ETPhotoFunAreaHandle
{
public:
    enum Kind {
        NoHandle = 0,
        TopLeft = 1,
        Top = 2,
        TopRight = 3,
        Left = 4,
        Right = 5,
        BottomLeft = 6,
        Bottom = 7,
        BottomRight = 8,
        MoveStrip = 9,
        Rotation = 10,
    };

    ETPhotoFunAreaHandle() = default;
    ETPhotoFunAreaHandle(int kind, const QRect &rect, ETPhotoFunArea *area);

    int kind() const { return m_kind; }
    QRect rect() const { return m_rect; }
    ETPhotoFunArea *area() const { return m_area; }
    bool isValid() const { return m_kind != NoHandle; }

    bool operator==(const ETPhotoFunAreaHandle &other) const = default;

private:
    int m_kind = NoHandle;
    QRect m_rect;
    ETPhotoFunArea *m_area = nullptr;
};

// The base of everything placed on a page: picture frames, texts, calendar grids,
// placeholders, image backgrounds and the page background. It holds the placement, the
// border, the edit permission, the picture effects and the change notification that makes
// the pages showing the area renumber z positions and redraw; it answers the editor's
// questions (handles, hit tests, permissions, print quality) and restores itself from a
// memento for undo.
//
// An area on a page belongs to the page. An area taken off its page without being deleted
// is detached (no page) and belongs to the undo mementos that refer to it: the last of them
// frees it.
class ETPhotoFunArea : public QObject, public ETMementoSubject
{
    Q_OBJECT

public:
    // Area kinds; they are bits so that masks ask for several kinds at once.
    enum Type {
        BackgroundType = 1,
        ImageType = 2,
        TextType = 4,
        CalendariumType = 8,
        DummyType = 16,
        ImageBackgroundType = 32,
        AllTypes = 63,
    };

    ETPhotoFunArea(ETPhotoFunPage *page, const QRect &rect, int rotation, bool editable);
    ETPhotoFunArea(const ETPhotoFunAreaGeometry &geometry, bool editable);
    ~ETPhotoFunArea() override;

    // Takes the area off its page for undo: a fresh geometry without page.
    virtual void detachFromPage();
    // Runs after the content, font or rectangle was replaced; empty in every kind here.
    virtual void contentChanged();
    // Replaces the rectangle (page, rotation and z stay) and notifies.
    virtual void setPosition(const QRect &rect);
    virtual ETPhotoFunPage *parentPage() const;
    // Opens the content editor of text-like kinds; false when there is none.
    virtual bool startEditing();
    virtual void moveContent(const QPoint &offset);
    // Moves the rectangle when the area may be moved.
    virtual void moveBy(const QPoint &offset);
    virtual void zoomIn();
    virtual void zoomOut();
    virtual bool canZoomIn() const;
    virtual bool canZoomOut() const;
    virtual bool canRotateContent() const;
    virtual bool canEditContent() const;
    virtual void centerContent();
    virtual void optiFillContent();
    virtual void clearContent();
    virtual void editContent();
    // The print resolution of the content as placed; -0.1 where that does not apply.
    virtual double effectiveResolution() const;
    // Levels 2 to 4 and -1 (not applicable) are good, 0 and 1 are not.
    virtual bool isQualityOk() const;
    // The handle hit by a 1 x 1 probe given in page coordinates.
    virtual ETPhotoFunAreaHandle handleAt(double scale, const ETPhotoFunAreaGeometry &probe) const;
    // The first handle whose rectangle holds the area-local point, edges included.
    virtual ETPhotoFunAreaHandle handleAtLocal(double scale, const QPoint &localPoint) const;
    // Handles for a view scale (screen pixels per page unit), in the order they are searched:
    // the eight resize handles, the rotation handle, the four move strips. None when the
    // area may not be resized.
    virtual QList<ETPhotoFunAreaHandle> handles(double scale) const;
    virtual bool isEmpty() const = 0;
    virtual bool isEmptyImageFrame() const;
    virtual bool isEmptyImageBackground() const;
    virtual bool hidesDecoration() const;
    virtual bool isText() const;
    virtual bool isCalendarium() const;
    virtual bool isImage() const;
    virtual bool isImageBackground() const;
    virtual bool isOfType(int mask) const;
    virtual ETMementoPtr createMemento() = 0;
    // Restores the snapshot; the z position goes 0.1 below the saved one, so that the
    // renumbering that follows puts the area directly below the one now holding that value.
    virtual void applyMemento(const ETMemento *memento);
    virtual void rotateContentCounterClockwise();
    virtual void rotateContentClockwise();
    virtual ETImage *image() const;
    virtual int areaType() const;
    // Shows the photo of another file of the same pixels in place of its picture, with the
    // same placement: the picture's copy a save made, or after a failed save the photo the
    // copy stood for. Nothing for an area without a picture.
    virtual void showSamePicture(ETImage *picture);
    // Left, top, width and height times the factors, each truncated.
    virtual void scaleBy(const QPointF &factors);
    virtual ETPhotoFunAreaGeometry position() const;
    virtual bool canPullUp() const;
    virtual bool canPushDown() const;
    virtual void setEditable(bool editable);
    // False on a locked page, else the editable flag; the same for the next three.
    virtual bool isResizable() const;
    virtual bool isMovable() const;
    virtual bool isRotatable() const;
    virtual bool isDeletable() const;
    virtual QSize defaultSize() const;
    virtual void assureContentFills();
    virtual ETImageFXs effects() const;
    virtual void setEffects(ETImageFXs effects);

    // Tells the pages of the area's bundle to renumber their z positions and redraw; while
    // updates are off the change stays pending.
    void notifyChange();
    // Switching updates on with a change pending notifies at once.
    void setUpdatesEnabled(bool enabled);
    bool updatesEnabled() const { return m_updatesEnabled; }
    double zPosition() const { return m_geometry.zPosition(); }
    void setZPosition(double z, bool notify);
    void setGeometry(const ETPhotoFunAreaGeometry &geometry);
    void rotateBy(int degrees);
    void rotateClockwise();
    void rotateCounterClockwise();
    // -1 (not applicable) or 0 (worst) to 4, from the resolution and the page background's
    // quality factors.
    int qualityLevel() const;

    int borderWidth() const { return m_borderWidth; }
    // Negative widths are ignored.
    void setBorderWidth(int width);
    QColor borderColor() const { return m_borderColor; }
    // Invalid colours are ignored.
    void setBorderColor(const QColor &color);
    void resetBorder();
    // The editor's default border when the area may be moved and rotated, else none.
    void applyDefaultBorder();
    // The border dialog; the chosen border goes to this area, its page or the whole
    // document as one undo step.
    void editBorder();

    QString label() const { return m_label; }
    void setLabel(const QString &label) { m_label = label; }
    bool showsLabel() const { return m_showLabel; }
    void setShowLabel(bool show) { m_showLabel = show; }

    // The size or angle shown at the area while the pointer edits it; not part of the saved
    // or undone state.
    QString infoText() const { return m_infoText; }
    void setInfoText(const QString &text) { m_infoText = text; }
    bool isInfoTextVisible() const { return m_infoTextVisible; }
    void setInfoTextVisible(bool visible) { m_infoTextVisible = visible; }

    bool isEditable() const { return m_editable; }
    bool hasUnitSize() const;
    bool hasValidSize() const;
    // The unrotated rectangle holds the page point, edges included.
    bool contains(const QPoint &point) const;
    QRect positionRect() const { return position().rect(); }
    int rotation() const { return position().rotation(); }
    QSize size() const { return positionRect().size(); }
    QPoint topLeft() const { return positionRect().topLeft(); }
    bool isPositionRect(const QRect &rect) const { return positionRect() == rect; }
    QRegion region() const;
    // The pages of the bundle holding the area's page; empty while detached.
    QList<ETPhotoFunPage *> bundlePages() const;

protected:
    bool isDetachedFromDocument() const override;

private:
    // A page that takes the area into its list ends its detached state.
    friend class ETPhotoFunPage;

    ETPhotoFunAreaGeometry m_geometry;
    int m_handleGap = 8;
    int m_handleSize = 8;
    int m_moveStripWidth = 8;
    bool m_editable;
    QString m_label;
    bool m_showLabel = false;
    bool m_updatesEnabled = true;
    bool m_changePending = false;
    int m_borderWidth = 0;
    QColor m_borderColor;
    ETImageFXs m_effects = 0;
    bool m_detached = false;
    QString m_infoText;
    bool m_infoTextVisible = false;
};
