/*
 * Ties the process-wide hold of FileLookHook to an object's life.
 */
#include "heldfilelooks.h"

#include "filelookhook.h"

#include <QDir>
#include <QFile>

HeldFileLooks::HeldFileLooks(const QString &folder)
{
    // cleanPath() drops a trailing slash, with which the hook's comparison would miss paths below.
    FileLookHook::hold(QFile::encodeName(QDir::cleanPath(folder)).toStdString());
}

HeldFileLooks::~HeldFileLooks()
{
    release();
}

int HeldFileLooks::held() const
{
    return FileLookHook::held();
}

void HeldFileLooks::release()
{
    FileLookHook::hold(std::string());
}
