#pragma once

#include "core/etplatformindependent.h"
#include "lumotestutil.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

// A fresh resource directory for configuration tests: resource files are resolved in it
// while the object lives, and the program's own resource directory again afterwards.
class ConfigResourceDir
{
public:
    ConfigResourceDir() { ETPlatformIndependent::setResourceDirectory(m_dir.path()); }
    ~ConfigResourceDir() { ETPlatformIndependent::resetForTests(); }

    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    bool write(const QString &name, const QByteArray &content) const
    {
        return LumoTest::writeFile(filePath(name), content);
    }
    // Copies a fixture of tests/data/app into the directory under the given name.
    bool copyFixture(const QString &fixture, const QString &name) const
    {
        return QFile::copy(LumoTest::dataPath(QStringLiteral("core/") + fixture), filePath(name));
    }

private:
    QTemporaryDir m_dir;
};

// Collects the warnings logged while it lives instead of printing them.
class CapturedWarnings
{
public:
    CapturedWarnings()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&CapturedWarnings::handle);
    }
    ~CapturedWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }

    QStringList messages() const { return m_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg && s_current)
            s_current->m_messages.append(message);
    }

    static inline CapturedWarnings *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_messages;
};
