#pragma once

#include <QMap>

// The program-wide cache of decoded pictures in the size classes 1 (thumbnails), 2
// (previews) and 4 (full resolution). For now it holds the memory budget of each class,
// which the memory settings decide; the pictures themselves come with the loader thread.
class ETImageCache
{
public:
    // Created on first use with the budget of the memory settings.
    static ETImageCache *instance();
    // Test-only: the next instance() starts afresh from the memory settings.
    static void resetForTests();

    // The maximum of one class in KB; 0 for a value that is no class.
    void setMaxCost(int sizeClass, int kilobytes);
    int maxCost(int sizeClass) const;
    // Every class gets a third of the budget (KB).
    void setBudget(int kilobytes);

private:
    ETImageCache();

    QMap<int, int> m_maxCost;
};
