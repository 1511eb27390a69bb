// Calendar pages as PDF: one template with nine calendar areas (every layout, the week
// sheet twice) drawn for the twelve months of 2024, each as an A1 PDF, then again with the
// PNG besides. Prints the time per template and its ratio to writing an empty A1 page with
// the same PDF writer, the floor that any page of this program pays; then the PNG pass
// alone (the difference of the two) and its ratio to the PDF pass. Each pass is the best of
// five rounds over the twelve months.
//
//   cmake --build build --target calendarpdf_bench && build/bench/calendarpdf_bench

#include "calendar/etgeneratecalendarienaspdf.h"
#include "core/etplatformindependent.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

ETCalendarTemplateJob benchTemplate(bool png)
{
    struct Area {
        QRect rect;
        const char *layout;
    };
    const Area areas[] = {
        {QRect(QPoint(100, 100), QPoint(2099, 1499)), "Monatsblatt"},
        {QRect(QPoint(2200, 100), QPoint(4099, 1499)), "Wochenspalten"},
        {QRect(QPoint(100, 1600), QPoint(4099, 2899)), "Jahresplaner"},
        {QRect(QPoint(100, 3000), QPoint(4099, 3599)), "Monatsleiste"},
        {QRect(QPoint(100, 3700), QPoint(1400, 5799)), "Tagesliste"},
        {QRect(QPoint(1500, 3700), QPoint(4099, 4299)), "Zwei Wochen"},
        {QRect(QPoint(1500, 4400), QPoint(4099, 4899)), "Nur Monat"},
        {QRect(QPoint(1500, 5000), QPoint(4099, 5399)), "Jahreszahl"},
        {QRect(QPoint(1500, 5400), QPoint(4099, 5799)), "Monatsblatt"},
    };
    ETCalendarTemplateJob job;
    job.totalSize = QSize(4200, 5900);
    job.pngSize = png ? QSize(1, 1) : QSize(0, 0);
    for (const Area &area : areas) {
        ETCalendarAreaJob areaJob;
        areaJob.rect = area.rect;
        areaJob.parameters.setColorSchema(QStringLiteral("Blau"));
        areaJob.parameters.setLayoutSchema(QString::fromLatin1(area.layout));
        job.areas.append(areaJob);
    }
    return job;
}

double msPerTemplate(const QString &directory, bool png)
{
    const ETCalendarTemplateJob job = benchTemplate(png);
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int month = 1; month <= 12; ++month)
            ETGenerateCalendarienAsPDF::instance()->renderTemplate(directory, QDate(2024, month, 1),
                                                                   QStringLiteral("m%1.pdf").arg(month), job);
        best = std::min(best, timer.nsecsElapsed() / 1e6 / 12);
    }
    return best;
}

double msPerEmptyPage(const QString &directory)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 12; ++i) {
        QPdfWriter pdf(QDir(directory).filePath(QStringLiteral("empty%1.pdf").arg(i)));
        pdf.setPageSize(QPageSize(QPageSize::A1));
        pdf.setResolution(200);
        QPainter painter(&pdf);
        painter.drawText(QPointF(100, 100), QStringLiteral("Januar 2024"));
    }
    return timer.nsecsElapsed() / 1e6 / 12;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ETPlatformIndependent::setResourceDirectory(QStringLiteral(LUMO_SOURCE_RESOURCES_DIR));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    QTemporaryDir dir;
    msPerTemplate(dir.path(), false);
    const double empty = msPerEmptyPage(dir.path());
    const double pdf = msPerTemplate(dir.path(), false);
    const double png = msPerTemplate(dir.path(), true);
    std::printf("empty A1 page with one text:   %8.1f ms\n", empty);
    std::printf("template, PDF only:            %8.1f ms  (%.1fx the empty page)\n", pdf, pdf / empty);
    std::printf("template, PDF and PNG:         %8.1f ms  (%.1fx the empty page)\n", png, png / empty);
    std::printf("PNG pass alone:                %8.1f ms  (ratio PNG/PDF %.2f)\n", png - pdf, (png - pdf) / pdf);
    return 0;
}
