// libFuzzer target: the text of the settings file. Besides crashes it reports every text whose
// values, written and read again, do not settle: after one round the text must stay as it is.

#include "core/etsettingsini.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ETSettingsIni::Values values;
    ETSettingsIni::read(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), &values);
    const QByteArray once = ETSettingsIni::write(values);
    ETSettingsIni::Values again;
    if (!ETSettingsIni::read(once, &again) || ETSettingsIni::write(again) != once)
        std::abort();
    return 0;
}
