#pragma once

#include <QString>
#include <QStringList>

#include <string>

// The looks at the file system (stat, statx, access, opendir) that the window's thread makes
// at paths below a folder while an object lives: those of the program and those of Qt's own
// QFileInfo alike, as the test executable stands between them and the C library
// (filelookhook.cpp). A share that does not answer would hold the window at every such look.
// Made on the window's thread; one at a time.
class WindowFileLooks
{
public:
    explicit WindowFileLooks(const QString &folder);
    ~WindowFileLooks();
    WindowFileLooks(const WindowFileLooks &) = delete;
    WindowFileLooks &operator=(const WindowFileLooks &) = delete;

    // The paths looked at so far, in order, a path once for each look.
    QStringList paths() const;
    // Forgets what was noted so far.
    void clear();

private:
    std::string m_folder;
};
