/*
 * Filters what is pasted or dropped: HTML loses its image tags before the base class inserts it,
 * other data passes unchanged.
 */
#include "ui/ettextedit.h"

#include <QMimeData>
#include <QRegularExpression>

ETTextEdit::ETTextEdit(QWidget *parent)
    : QTextEdit(parent)
{
}

void ETTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasHtml()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    static const QRegularExpression image(QStringLiteral("<img[^>]*>"), QRegularExpression::CaseInsensitiveOption);
    QString html = source->html();
    html.replace(image, QStringLiteral("&nbsp;"));
    // Carries the HTML alone, so the base class cannot fall back on another format of the source.
    QMimeData withoutImages;
    withoutImages.setHtml(html);
    QTextEdit::insertFromMimeData(&withoutImages);
}
