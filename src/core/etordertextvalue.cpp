/*
 * Copies a text character by character, so "a\nb" comes out as "ab".
 */
#include "core/etordertextvalue.h"

QString orderTextValue(const QString &text)
{
    QString value;
    value.reserve(text.size());
    for (const QChar c : text) {
        if (c.category() != QChar::Other_Control)
            value.append(c);
    }
    return value;
}
