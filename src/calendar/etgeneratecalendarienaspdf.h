#pragma once

#include "calendar/etcalendariumparameters.h"

#include <QDate>
#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>

// One calendar area of a template to draw: its edges in tenths of a millimetre (right and
// bottom inclusive) and its parameters.
struct ETCalendarAreaJob {
    QRect rect;
    ETCalendariumParameters parameters;
};

// One template to draw: its total size in tenths of a millimetre, whether a PNG is wanted
// besides the PDF (any non-zero PNG size), and its calendar areas in document order.
struct ETCalendarTemplateJob {
    QSize totalSize{0, 0};
    QSize pngSize{0, 0};
    QList<ETCalendarAreaJob> areas;
};

// The batch mode -G: draws the calendar areas of the templates that an XML description
// lists, for one month, each template centred on an A1 page of a PDF at 200 dots per inch,
// and optionally as a PNG of the template's size.
//
//   lumo -G MM.yyyy locale description.xml output.pdf [output folder]
//
// The output folder (default "GenerateCalendarienToPDF") and file resolve against the
// working directory. Every template gets files of its own: the first keeps the given
// name, the later ones get "_2", "_3", ... before the suffix.
class ETGenerateCalendarienAsPDF : public QObject
{
    Q_OBJECT

public:
    static ETGenerateCalendarienAsPDF *instance();

    // Set when the command line asks for the mode.
    bool enabled = false;

    // Runs the mode for the words of the command line (the program name first, -G among
    // the options). The exit code: 0 when every template was written; otherwise 1, with a
    // log line saying what failed. A full disk ends the run at the file that did not fit.
    int run(const QStringList &arguments);

    // Writes the PDF (and PNG) of one template into the folder; false, writing nothing,
    // when the template has no areas, and false when a file cannot be written.
    bool renderTemplate(const QString &outputDirectory, const QDate &month, const QString &fileName,
                        const ETCalendarTemplateJob &job);

    // The file name of the n-th template (1 the first) of a description.
    static QString numberedFileName(const QString &fileName, int number);
    // The PNG beside a PDF: its name up to the first point, with ".png".
    static QString pngFileName(const QString &fileName);

private:
    ETGenerateCalendarienAsPDF() = default;
    bool renderTemplate(const QString &outputDirectory, const QDate &month, const QString &fileName,
                        const QString &pngName, const ETCalendarTemplateJob &job);
    // A transparent picture of the size for the PNG: the one kept from the last template
    // when it has that size.
    QImage takePngCanvas(const QSize &size);

    QImage m_pngCanvas;
    // The last template's file did not fit on the disk.
    bool m_diskFull = false;
};
