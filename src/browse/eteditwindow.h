#pragma once

#include <QColor>
#include <QDialog>
#include <QImage>

class ETImageLabel;
class QGridLayout;

// The frame of the correction dialogs: the picture before ("Original") and after
// ("Verändert") side by side, and the buttons to accept or drop the changes. A window
// supplies the change itself; the preview works on a copy fitted into 360 by 360, the
// caller runs the same change once on the full picture after acceptance.
class ETEditWindow : public QDialog
{
    Q_OBJECT

public:
    ETEditWindow(QWidget *parent, const QImage &preview);

    // The picture with the window's changes; here every pixel through transformColor.
    virtual QImage applyChanges(const QImage &image);
    virtual QColor transformColor(const QColor &colour) = 0;
    // Whether accepting would change the picture.
    virtual bool hasChanges();

    QImage originalPreview() const;
    QImage changedPreview() const;
    // Both previews show the picture fitted into 360 by 360, unchanged.
    void setPreview(const QImage &preview);

public slots:
    virtual void updatePreview();

protected:
    QGridLayout *grid() const { return m_grid; }

private:
    QGridLayout *m_grid;
    ETImageLabel *m_original;
    ETImageLabel *m_changed;
};
