#pragma once

#include <QString>

// The two-character price class that templates and contents carry. The second
// character '0' marks a content that costs nothing extra. Anything that is not
// exactly two characters long leaves the class empty (or, on assign, unchanged).
class ETPriceClass
{
public:
    ETPriceClass() = default;
    explicit ETPriceClass(const QString &text);

    // Replaces the value only when the text has exactly two characters.
    void assign(const QString &text);

    QString toString() const { return m_value; }
    bool isEmpty() const { return m_value.isEmpty(); }

    // True when the second character is '0'; false for an empty class.
    bool endsWithZero() const;

    bool operator==(const ETPriceClass &other) const { return m_value == other.m_value; }
    bool operator!=(const ETPriceClass &other) const { return m_value != other.m_value; }

private:
    static bool isValidText(const QString &text) { return text.size() == 2; }

    QString m_value;
};
