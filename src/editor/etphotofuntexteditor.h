#pragma once

#include <QDialog>
#include <QString>
#include <QTextCharFormat>

class ETPhotoFunText;
class ETStringListModel;
class ETTextEdit;
class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QPushButton;
class QWidget;

// The dialog in which the user writes and formats the text of a text area: font family
// and size, bold, italic, underline, colour and paragraph alignment. With the live preview
// on, every change goes to the page at once; cancelling brings the area's text back as it
// was when the dialog opened. It warns while the text does not fit its box and remembers
// the font, colour and alignment of an accepted text as the defaults of new texts.
//
// The caller runs it modally and deletes it; the dialog writes the text into the area.
class ETPhotoFunTextEditor : public QDialog
{
    Q_OBJECT

public:
    ETPhotoFunTextEditor(QWidget *parent, ETPhotoFunText *area);
    ~ETPhotoFunTextEditor() override;

    ETTextEdit *textEdit() const { return m_textEdit; }
    // Whether "Text paßt nicht in das Textfeld." is shown.
    bool showsFitWarning() const;

public slots:
    // Live preview: the area takes the edit's text; then the fit warning follows the text
    // the area holds.
    void textChanged();
    // Every way of cancelling (the button, Escape, the window's close button) restores
    // the area's text.
    void reject() override;

private slots:
    void acceptText();
    void rejectText();
    void textBold();
    void textUnderline();
    void textItalic();
    void textFamily(const QString &family);
    void textSize(const QString &size);
    void textStyle(int styleIndex);
    void textColor();
    void textAlign(QAbstractButton *button);
    void currentCharFormatChanged(const QTextCharFormat &format);

private:
    QWidget *createFontBox();
    QWidget *createStyleBox();
    QWidget *createAlignmentBox();
    QWidget *createFitWarning();
    QPushButton *createFormatButton(const QString &text, const QString &icon, const QString &toolTip);
    void drawColorSwatch(const QColor &color);
    void showAlignment(Qt::Alignment alignment);
    void updateFitWarning();
    // Restores the text the area had when the dialog opened.
    void restoreInitialText();

    ETPhotoFunText *m_area;
    QString m_initialText;
    ETTextEdit *m_textEdit = nullptr;
    QGridLayout *m_grid = nullptr;
    QPushButton *m_bold = nullptr;
    QPushButton *m_italic = nullptr;
    QPushButton *m_underline = nullptr;
    QPushButton *m_color = nullptr;
    QPushButton *m_alignLeft = nullptr;
    QPushButton *m_alignCenter = nullptr;
    QPushButton *m_alignRight = nullptr;
    QPushButton *m_alignJustify = nullptr;
    QButtonGroup *m_alignment = nullptr;
    QComboBox *m_family = nullptr;
    QComboBox *m_size = nullptr;
    ETStringListModel *m_families = nullptr;
    QCheckBox *m_live = nullptr;
    QWidget *m_fitWarning = nullptr;
    bool m_restored = false;
};
