#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The options of the image DVD ordered with the prints: its title, the slide-show style,
// the seconds each picture is shown and the order of the pictures. The basket owns one.
class ETDVDOptions : public QObject
{
    Q_OBJECT

public:
    // How the pictures follow each other on the DVD.
    enum SortOrder { BasketOrder = 0, ByFileName = 1, ByCaptureDate = 2 };

    ETDVDOptions();

    QString title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    QString style() const { return m_style; }
    void setStyle(const QString &style) { m_style = style; }
    int secondsPerImage() const { return m_secondsPerImage; }
    void setSecondsPerImage(int seconds) { m_secondsPerImage = seconds; }
    int sortOrder() const { return m_sortOrder; }
    void setSortOrder(int order) { m_sortOrder = order; }

    // The number the lab knows the style by; always that of the style's name, so that name
    // and number can never disagree.
    int styleNumber() const { return styleNumberOf(m_style); }
    // The number of a style name (exact spelling), 0 for a name the table does not hold.
    static int styleNumberOf(const QString &name);
    // The names of the style table, sorted.
    static QStringList styleNames();

private:
    QString m_title;
    QString m_style = QStringLiteral("Chillout");
    int m_secondsPerImage = 5;
    int m_sortOrder = ByCaptureDate;
};
