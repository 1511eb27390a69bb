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
    // How a registration ended: the order is registered; it is not, and the customer knows why
    // (the server's error was shown, or he said not to send it); it is not, and nothing was
    // said.
    enum class Registration { Registered, Told, Failed };
    // Whether the order may be registered for a CD that is mailed in. Where an earlier
    // registration of it may have reached the server unanswered, the customer is asked first,
    // with what that one carried; false when he does not want it sent again.
    virtual bool mayRegister(int keyAccountId) = 0;
    // Registers one order with the server for a CD that is mailed in: writes the server's order
    // text as "order.txt" into the folder and answers the name the folder must bear.
    virtual Registration registerOrder(int keyAccountId, const QString &folder, QString *folderName) = 0;
    // Clears the prepared flag of every queued job, so that the next preparation writes its
    // files again.
    virtual void resetJobs() = 0;
    // Empties the job queue.
    virtual void clearJobs() = 0;
};
