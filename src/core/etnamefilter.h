#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Wildcards for file names ("*.jpg"), matched as QDir::match matches them (in any case),
// but compiled once: a folder of many thousand names asks them for every name. Wildcards of
// the form "*.suffix" are compared as endings, on the file system's bytes too, so that the
// names that match none of them need not be decoded; any other wildcard is a regular
// expression made once.
class ETNameFilter
{
public:
    // Matches no name.
    ETNameFilter() = default;
    explicit ETNameFilter(const QStringList &wildcards);

    bool isEmpty() const { return m_endings.isEmpty() && m_expressions.isEmpty(); }
    bool matches(const QString &name) const;
    // A name as the file system holds it, decoded as every local name (QFile::decodeName)
    // only where a wildcard needs it.
    bool matches(const QByteArray &name) const;

private:
    // Lower case, with their dot (".jpg"); ASCII only.
    QList<QByteArray> m_endings;
    QList<QRegularExpression> m_expressions;
};
