#pragma once

#include <QDir>
#include <QFile>
#include <QString>

// Points the home, the per-user folders and the temporary folder of this process into `base`,
// so that what a test run writes (settings, per-user data, temporary files) never meets
// another run's or the developer's own, and goes with `base`.
inline void isolateEnvironment(const QString &base)
{
    const struct {
        const char *var;
        const char *sub;
    } dirs[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"TMPDIR", "tmp"},
    };
    for (const auto &d : dirs) {
        const QString path = base + QLatin1Char('/') + QLatin1String(d.sub);
        QDir().mkpath(path);
        qputenv(d.var, QFile::encodeName(path));
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + QStringLiteral("/home")));
    QFile::setPermissions(base + QStringLiteral("/home"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}
