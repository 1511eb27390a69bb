#pragma once

#include <QList>
#include <QMap>
#include <QObject>

// One product group per key-account type bit (foto 1, fun 2, printfun 4, book 8, poster 32,
// card 64, budgetfoto 128) and the key account that serves it. Program modes and headline
// entries exist only for groups that have a key account.
struct ETProductGroup {
    int typeBit = 0;
    // 0 until a key account of this type is registered.
    int keyAccountId = 0;
    // Orders the basket's per-key-account orders.
    int displayIndex = 10;
};

// The program-wide group table; records are created on first request and never removed.
class ETProductGroupBuilder : public QObject
{
    Q_OBJECT

public:
    static ETProductGroupBuilder *instance();
    // Test-only: an empty group table.
    static void resetForTests();

    static const QMap<int, ETProductGroup> &groups();
    static const ETProductGroup &group(int typeBit);
    // Reads the key accounts first when no key account is registered for the bit yet.
    static int groupKeyAccount(int typeBit);
    // A later key account of the same type replaces an earlier one.
    static void setGroupKeyAccount(int typeBit, int keyAccountId);
    static bool hasGroup(int typeBit);
    static int displayIndex(int typeBit);
    // The bits with a key account, ascending.
    static QList<int> groupTypes();
    // groupTypes() in display order: 1, 128, 32, 64, 2, 4, 8; other bits first.
    static QList<int> sortedGroups();

private:
    ETProductGroupBuilder() = default;

    static ETProductGroup &groupRecord(int typeBit);

    QMap<int, ETProductGroup> m_groups;
};
