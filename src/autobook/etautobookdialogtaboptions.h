#pragma once

#include <QList>
#include <QWidget>

class QCheckBox;
class QPushButton;

// The "Einstellungen" tab of the automatic photo book: which pictures go first when there
// are more than the book takes, which page backgrounds and which kinds of layouts may be
// used. The three choices are bit masks; they can be saved as the customer's defaults,
// loaded back and reset to the factory's.
class ETAutoBookDialogTabOptions : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FactoryEvaluatorMask = 7;
    static constexpr int FactoryBackgroundMask = 1;
    static constexpr int FactoryLayoutMask = 7;

    explicit ETAutoBookDialogTabOptions(QWidget *parent = nullptr);

    // The masks as the boxes stand, enabled or not.
    int evaluatorMask() const;
    int backgroundMask() const;
    int layoutMask() const;
    void setFilters(int evaluatorMask, int backgroundMask, int layoutMask);

    const QList<QCheckBox *> &evaluatorBoxes() const { return m_evaluatorBoxes; }
    const QList<QCheckBox *> &backgroundBoxes() const { return m_backgroundBoxes; }
    const QList<QCheckBox *> &layoutBoxes() const { return m_layoutBoxes; }
    QCheckBox *automaticBackgroundBox() const { return m_automaticBackground; }

public slots:
    // The stored defaults.
    void setFiltersToDefault();
    void setFiltersToFactoryDefault();
    void saveFilters();
    void enableBackgroundChoice(bool on);

private:
    static int maskOf(const QList<QCheckBox *> &boxes);
    static void setMask(const QList<QCheckBox *> &boxes, int mask);
    // Whether the editor's theme lets the book use the normal backgrounds.
    static bool themeAllowsNormalBackgrounds();

    QList<QCheckBox *> m_evaluatorBoxes;
    QList<QCheckBox *> m_backgroundBoxes;
    QList<QCheckBox *> m_layoutBoxes;
    QCheckBox *m_automaticBackground = nullptr;
};
