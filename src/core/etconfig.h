#pragma once

#include <QMutexLocker>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QVariant>

#include <memory>

class ETSettingsFile;

// Base of the per-user settings classes. All of them share one store, the INI file
// "Lumo Color/Tovalin.conf" in the user's configuration folder (mode 0600), with flat
// key names. Integers are stored as decimal text and booleans as "1"/"0".
//
// The store is opened for each load or save and closed at its end, so nothing stays open
// between operations. Opening reads the file again; closing writes it when something
// changed (ETSettingsFile), and a file that could not be written is told to the user once.
// A value operation on a closed store opens and closes it itself, so that no change is left
// unwritten.
class ETConfig : public QObject
{
    Q_OBJECT

public:
    ETConfig();
    ~ETConfig() override;

    // Opens the store when it is not open; otherwise nothing.
    void openSettings();
    // Writes pending changes and closes the store.
    void closeSettings();
    bool isOpen() const { return m_file != nullptr; }

    // A missing key gives the default. Integers are read as decimal text (no number
    // gives 0); booleans are false for an empty text, "0" and "false", true otherwise.
    QString stringValue(const QString &key, const QString &defaultValue = QString());
    int intValue(const QString &key, int defaultValue);
    bool boolValue(const QString &key, bool defaultValue);
    bool contains(const QString &key);

    void setStringValue(const QString &key, const QString &text);
    void setIntValue(const QString &key, int number);
    void setBoolValue(const QString &key, bool flag);
    // Removes the key, so that its default applies again.
    void removeValue(const QString &key);

    // Opens the store, writes the number and closes the store.
    void storeIntValue(const QString &key, int number);

    // Called for the option -Z. Which keys it should remove is not settled, so it keeps
    // every setting.
    void clear();

    // Absolute path of the store's file.
    static QString storeFileName();

    // Test-only: forgets what the store held, also the changes it could not write.
    static void resetStoreForTests();

protected:
    // Values of other forms than text (a window's size and position), as QSettings keeps them.
    QVariant value(const QString &key, const QVariant &defaultValue = QVariant());
    void setValue(const QString &key, const QVariant &value);

    // The settings singleton held in the slot, created and loaded on first use. The
    // subclass declares ETConfig its friend so that its constructor stays private.
    //
    // The upload and loader threads read the settings too: creation and loading happen under
    // the type's lock, so that no thread sees a second object or one still loading. The lock
    // is recursive because the object is in its slot before it loads, as a call from within
    // the loading on the same thread expects.
    template<typename T>
    static T *loadedInstance(std::unique_ptr<T> &slot)
    {
        QMutexLocker lock(&instanceMutex<T>());
        if (!slot) {
            slot.reset(new T);
            slot->load();
        }
        return slot.get();
    }

    // Test-only: drops the singleton of the slot under the same lock.
    template<typename T>
    static void resetInstance(std::unique_ptr<T> &slot)
    {
        QMutexLocker lock(&instanceMutex<T>());
        slot.reset();
    }

private:
    // Keeps the store open for one value operation when the caller had not opened it.
    class Access;

    template<typename T>
    static QRecursiveMutex &instanceMutex()
    {
        static QRecursiveMutex mutex;
        return mutex;
    }

    std::shared_ptr<ETSettingsFile> m_file;
};
