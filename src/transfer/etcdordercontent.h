#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the order CD needs of the basket's order preparation, one call per step of the CD
// content. The preparation runner answers it for both CD roads, and for a CD that is mailed in
// the CD order declaration registers each order with the server.
class ETCDOrderContent
{
public:
    struct Order
    {
        int keyAccountId = 0;
        // The key account's type name, for the progress texts.
        QString typeName;
    };

    // Which orders go on the CD: a CD mailed in carries those the customer selected, a CD
    // for a store the whole basket.
    enum Selection { SelectedOrders, AllOrders };

    virtual ~ETCDOrderContent() = default;

    // The orders that hold items, in the order of the key accounts.
    virtual QList<Order> orders(Selection selection) const = 0;
    // Queues the preparation jobs of one order; answers the number of steps they take.
    virtual int addOrder(int keyAccountId) = 0;
    // Runs the queued jobs; false when one failed.
    virtual bool run() = 0;
    // Whether the run was cancelled (it stops before its next job).
    virtual bool isCancelled() const = 0;
    // Whether the failed run told the customer why (the file it could not write).
    virtual bool failureReported() const = 0;
    // The files and folders the queued jobs wrote, to be put on the CD.
    virtual QStringList preparedFiles() const = 0;
    // The order text of the queued jobs (the store CD's "00000000.txt" and "order.txt").
    virtual QString orderText() const = 0;
    // The numbered overview of the basket's lines for the store CD's "order.html", one HTML
    // table per page; each print links the file the run wrote for it.
    virtual QStringList summaryPages() const = 0;
    // The lines of the key account's order that an order text names but whose files the run
    // did not write (their descriptions); empty when every line was prepared.
    virtual QStringList unpreparedItems(int keyAccountId) const = 0;
    // The CD order declaration of the key account's queued order, as it would go to the
    // server (its files as the run wrote them).
    virtual QString declaration(int keyAccountId) const = 0;
    // What becomes of an order of a CD that is mailed in: registered with the server; made
    // from what an earlier registration of the same order kept (the record named), which the
    // server holds already; or not made at all, as the customer said.
    struct Plan
    {
        enum Kind { Register, UseKept, Stop };
        Kind kind = Register;
        QString keptRecord;
    };
    // Asked once the order is prepared, before any order of the CD is registered: where an
    // earlier declaration of the key account may have arrived or was registered without its
    // CD, the customer is told what that one was and what this one is, and decides.
    virtual Plan plan(int keyAccountId, const QString &declaration) = 0;
    // How a registration ended: the order is registered; it is not, and the customer knows why
    // (the server's error was shown, or he said not to send it), or will be told with the CD
    // (the server registered it, but its answer cannot be used); it is not, and nothing was
    // said.
    enum class Registration { Registered, Told, Failed };
    // Registers one order with the server for a CD that is mailed in: writes the server's order
    // text as "order.txt" into the folder and answers the name the folder must bear.
    virtual Registration registerOrder(int keyAccountId, const QString &folder, const QString &declaration,
                                       QString *folderName) = 0;
    // Puts the files kept with an earlier registration of the order (its prepared files and the
    // server's order text) into the folder and answers the name the folder must bear
    // (Registered). Told when the kept files are no longer whole (the customer heard which
    // registered order they belonged to) or a copy of one could not be written (he heard
    // which and why), Failed when they cannot be put there otherwise.
    virtual Registration putKeptOrder(const QString &record, const QString &folder, QString *folderName) = 0;
    // After the image or the burn: the CD of the orders registered for it was made (their
    // records go), or not (they are kept, and the customer is told that the server holds
    // them).
    virtual void cdMade(bool made) = 0;
    // Clears the prepared flag of every queued job, so that the next preparation writes its
    // files again.
    virtual void resetJobs() = 0;
    // Empties the job queue.
    virtual void clearJobs() = 0;
};
