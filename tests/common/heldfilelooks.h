#pragma once

#include <QString>

// Holds the looks at the file system (stat, statx, access, opendir) that other threads make at
// paths below a folder while it lives, as a share that does not answer holds them, until the
// test lets them go (release()) or it goes. The thread that makes it (the window's) is never
// held: WindowFileLooks notes its looks, so that a failing test fails instead of hanging.
// One at a time.
class HeldFileLooks
{
public:
    explicit HeldFileLooks(const QString &folder);
    ~HeldFileLooks();
    HeldFileLooks(const HeldFileLooks &) = delete;
    HeldFileLooks &operator=(const HeldFileLooks &) = delete;

    // How many looks wait now.
    int held() const;
    // Lets every waiting look go, and holds none from now on.
    void release();
};
