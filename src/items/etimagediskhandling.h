#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>

// The temporary pool's interface: numbered copies of the pictures that are in the basket
// or in designed products, the working folder of order preparation, the basket folder of
// saved product projects, and the id counter of all items.
class ETImageDiskHandling
{
public:
    virtual ~ETImageDiskHandling();

    // The pool file of an item: idName(id) + "." + suffix in imageDir().
    virtual QFileInfo poolFileInfo(int id, const QString &suffix) = 0;
    // idName(id) + ".jpg", a name without folder.
    virtual QString jpgName(int id) = 0;
    // The next item id of this run: 1, 2, 3, ...
    virtual int nextId();
    // The id with eight digits and leading zeros.
    virtual QString idName(int id);
    // "<number>.<suffix>".
    virtual QString numberedName(int number, const QString &suffix) = 0;
    // A free file name for the name in the work folder.
    virtual QFileInfo uniqueFileInfo(const QString &name) = 0;
    virtual QFileInfo uniqueFileInfo(const QFileInfo &file) = 0;
    // The work folder, created when missing.
    virtual QDir workDir() = 0;
    virtual void clearWorkDir() = 0;
    virtual void setWorkDir(const QDir &folder) = 0;
    // The folder of the pool copies ("image"), created when missing.
    virtual QDir imageDir();
    // The folder of the basket's product projects ("shopcart"), created when missing.
    virtual QDir basketDir();

protected:
    // The folder of that name in the private run directory, created when missing.
    static QDir runSubDirectory(const QString &name);
    static void resetIdCounter();
};
