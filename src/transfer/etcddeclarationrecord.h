#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ETWriteFailure;

// What the program knows of a CD order declaration that went out, until the CD of that order
// is made or the customer settles it: the declaration may have reached the server (its answer
// never came back: lost, or the wait cancelled after it went out), or the server registered
// the order and its CD was not made (the image failed, the file dialog was cancelled, the
// server's order text could not be used). One record per declaration, "cdorder/<key
// account>-<n>.xml" in the per-user data directory beside the other records of the orders
// (owner only), so that a program that ends before the customer settled it still knows at its
// next start; the CD folder of a registered order (its prepared files and the server's order
// text) is kept beside it in "cdorder/<key account>-<n>/", so that its CD can be made later
// without registering the order again. Records of the earlier version ("cdorder/<key
// account>.xml") hold no declaration: which order they tell of is not known.
//
// A record is data: what it holds is shown as text, its declaration is read within the
// bounds of every document, and of its folder only the files it names are taken, as plain
// files.
class ETCDDeclarationRecord
{
public:
    // Far above a real declaration of some thousand prints.
    static constexpr qint64 maxRecordBytes = 64 * 1024 * 1024;
    // More kept files than this make a record damaged.
    static constexpr int maxFiles = 100000;

    enum class State {
        // The declaration went out unanswered: the order may have arrived.
        Sent,
        // The server registered the order; its CD was not made.
        Registered,
    };
    // Whether a declaration is the order a record tells of: the same products, counts and
    // pictures as that declaration carried.
    enum class Match { Same, Other, Unknown };

    struct Record
    {
        // "<key account>-<n>", or "<key account>" for a record of the earlier version.
        QString name;
        int keyAccount = 0;
        State state = State::Sent;
        // When the declaration went out; invalid when the record cannot be read.
        QDateTime sent;
        // What the declaration carried, as rich-text table rows (products, value, address), to
        // be shown only through ETOrderRichTextBuilder::table; empty when the record cannot be
        // read.
        QString orderRows;
        // The declaration without the customer's secrets; empty in records of the earlier
        // version and in damaged ones.
        QString declaration;
        // Registered: the server's order number, where its answer gave one.
        QString orderNumber;
        // Registered: the name the server gave the order's CD folder; empty when its answer
        // could not be used.
        QString folderName;
        // Registered: the files of the order's CD folder kept beside the record, relative.
        QStringList files;
        // Their sizes as they were kept, by the place of their names; -1 where the record
        // notes none (records of earlier versions).
        QList<qint64> fileSizes;
        // Their SHA-256 as they were kept, by the place of their names; empty where the record
        // notes none (records of earlier versions): such a file is checked by its size alone.
        QList<QByteArray> fileDigests;
        // The record could not be read whole (cut short, a link, too large, not ours).
        bool damaged = false;
        // Which order it was, as match() compares it (read from the declaration once); empty
        // when that is not known.
        QString identity;
    };

    // "cdorder" in the per-user data directory.
    static QString directory();
    static QString path(const QString &name);
    // Where a registered order's CD folder is kept.
    static QString keptFolder(const QString &name);

    // The records of the key account, of this run and of earlier ones, oldest first. A record
    // on the disk is read once and kept until its file changes.
    static QList<Record> records(int keyAccount);
    // Every record there is, by key account, oldest first.
    static QList<Record> all();
    static std::optional<Record> record(const QString &name);

    // Just before a declaration of the key account's order goes out: a new record, on the disk
    // where it takes it (logged otherwise, kept for the run). Answers its name.
    static QString noteGoingOut(int keyAccount, const QString &declaration, const QString &orderRows);
    // The server answered the declaration and registered the order under the number. With a
    // folder name, the files of the CD folder (the server's order text among them) are kept
    // beside the record; without one, or when they cannot be kept, the CD of the order cannot
    // be made from the record.
    static void noteRegistered(const QString &name, const QString &orderNumber, const QString &folderName,
                               const QString &cdFolder);
    // The record goes with its kept files (a link as a link): the declaration was refused or
    // never sent, the CD was made, or the customer settled it. The kept files go on the
    // window's thread away from it, under a waiting box whose cancel leaves their removal to
    // itself; no later record of the run takes the name.
    static void remove(const QString &name);
    // Those records, their kept files under one box.
    static void remove(const QStringList &names);

    // Whether the declaration is the record's order.
    static Match match(const Record &record, const QString &declaration);
    // What the record keeps to make the CD of its registered order: nothing (another state,
    // an answer that could not be used); its files, whole; files of which one is missing, a
    // link, no plain file, unreadable or not of the size and bytes it was kept with; or files
    // whose check the customer cancelled.
    enum class KeptCd { None, Whole, Damaged, Unchecked };
    // That of each record, by its place. The kept files are looked at and read in one check,
    // on the window's thread away from it under one waiting box, whose cancel leaves every
    // record it checks Unchecked; their bytes are read once until one of them changes. Without
    // `look` nothing is looked at, as after a cancel.
    static QList<KeptCd> keptCds(const QList<Record> &records, bool look = true);
    static KeptCd keptCd(const Record &record);
    // Puts the kept files of a registered order into the folder when they are whole: one check
    // of them (keptCd), and the files put in the same work behind its box. False when they are
    // not whole (`found` gets what the check found) or one cannot be put there (`found` is
    // Whole; why a copy could not be written goes to `failure`, logged).
    static bool putKeptFiles(const Record &record, const QString &folder, KeptCd *found = nullptr,
                             ETWriteFailure *failure = nullptr);

    // Test-only: what the run holds goes, as at the program's end; the disk stays.
    static void forgetForTests();
};
