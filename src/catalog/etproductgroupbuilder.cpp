/*
 * Keeps one table of group records for the program, created on first use like the records in it.
 * Key accounts are entered with setGroupKeyAccount, and the queries read them back. A query for a
 * group without an account first calls up the key account manager, so the answer does not depend
 * on who asked first.
 */
#include "catalog/etproductgroupbuilder.h"

#include "catalog/etkeyaccountmanager.h"

#include <algorithm>

namespace {

ETProductGroupBuilder *s_productGroupBuilder = nullptr;

int initialDisplayIndex(int typeBit)
{
    switch (typeBit) {
    case 1: case 32: return 20;
    case 2: case 64: return 40;
    case 8: return 30;
    case 128: return 50;
    default: return 10;
    }
}

int displayRank(int typeBit)
{
    static const QList<int> order = {1, 128, 32, 64, 2, 4, 8};
    // A bit outside the list gets -1 and so sorts before rank 0.
    return int(order.indexOf(typeBit));
}

} // namespace

ETProductGroupBuilder *ETProductGroupBuilder::instance()
{
    if (!s_productGroupBuilder)
        s_productGroupBuilder = new ETProductGroupBuilder;
    return s_productGroupBuilder;
}

void ETProductGroupBuilder::resetForTests()
{
    delete s_productGroupBuilder;
    s_productGroupBuilder = nullptr;
}

const QMap<int, ETProductGroup> &ETProductGroupBuilder::groups()
{
    return instance()->m_groups;
}

ETProductGroup &ETProductGroupBuilder::groupRecord(int typeBit)
{
    QMap<int, ETProductGroup> &table = instance()->m_groups;
    auto found = table.find(typeBit);
    if (found == table.end())
        found = table.insert(typeBit, ETProductGroup{typeBit, 0, initialDisplayIndex(typeBit)});
    return found.value();
}

const ETProductGroup &ETProductGroupBuilder::group(int typeBit)
{
    return groupRecord(typeBit);
}

int ETProductGroupBuilder::groupKeyAccount(int typeBit)
{
    // The manager is called only for its effect. The record is looked up again afterwards, since
    // that call can have entered the account.
    if (groupRecord(typeBit).keyAccountId == 0)
        ETKeyAccountManager::instance();
    return groupRecord(typeBit).keyAccountId;
}

void ETProductGroupBuilder::setGroupKeyAccount(int typeBit, int keyAccountId)
{
    groupRecord(typeBit).keyAccountId = keyAccountId;
}

bool ETProductGroupBuilder::hasGroup(int typeBit)
{
    return groupKeyAccount(typeBit) > 0;
}

int ETProductGroupBuilder::displayIndex(int typeBit)
{
    return groupRecord(typeBit).displayIndex;
}

QList<int> ETProductGroupBuilder::groupTypes()
{
    QList<int> types;
    for (int shift = 0; shift < 32; ++shift) {
        // The shift is done unsigned because bit 31 does not fit a positive int. Asking hasGroup
        // also creates a record for each of the 32 bits.
        const int bit = int(quint32(1) << shift);
        if (hasGroup(bit))
            types.append(bit);
    }
    return types;
}

QList<int> ETProductGroupBuilder::sortedGroups()
{
    QList<int> types = groupTypes();
    // The types 1, 2, 4, 128 become 1, 128, 2, 4. Unlisted bits share rank -1, and the stable sort
    // keeps them in groupTypes() order.
    std::stable_sort(types.begin(), types.end(),
                     [](int a, int b) { return displayRank(a) < displayRank(b); });
    return types;
}
