// The places of a hostile mount table: lines whose mount points are made of escaped blanks
// ("\040"), as the folder tree reads the kernel's table when it is built. Prints the best of
// several runs beside the time it takes to copy the table once. The escapes are decoded in one
// pass, so the time grows in step with the table: sixteen times the escapes take about sixteen
// times as long (a decoding that replaced them one by one took seconds for 64 lines of 4096).
//
//   cmake --build build --target mounttable_bench && build/bench/mounttable_bench [lines] [escapes]

#include "benchsetup.h"
#include "browse/etfolderview.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int lines = arguments.size() > 1 ? arguments.at(1).toInt() : 64;
    const int escapes = arguments.size() > 2 ? arguments.at(2).toInt() : 4096;

    QByteArray table = "/dev/sda2 / ext4 rw,relatime 0 0\n";
    for (int line = 0; line < lines; ++line) {
        QByteArray mountPoint = "/data/" + QByteArray::number(line) + '/';
        for (int i = 0; i < escapes; ++i)
            mountPoint += "\\040";
        table += "/dev/sdb" + QByteArray::number(line) + ' ' + mountPoint + " ext4 rw 0 0\n";
    }

    qsizetype found = 0;
    const double decodeMs = benchBestMilliseconds(5, [&] { found = ETFolderView::picturePlaces(table).size(); });
    QByteArray copy;
    const double copyMs = benchBestMilliseconds(5, [&] { copy = QByteArray(table.constData(), table.size()); });
    std::printf("mount table: %d lines of %d escapes, %lld bytes, %lld places\n", lines, escapes,
                static_cast<long long>(table.size()), static_cast<long long>(found));
    std::printf("places of the table: %.2f ms (copying the table once: %.3f ms)\n", decodeMs, copyMs);
    return found == lines ? 0 : 1;
}
