#include "core/etjob.h"

bool ETJob::run()
{
    return true;
}
