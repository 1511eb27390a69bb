/*
 * Turns an XML description into one PDF per template, with a PNG beside it where one is wanted.
 * run checks the command line, collects sizes and areas template by template and calls
 * renderTemplate, which draws each area through paintCalendarArea, once for the PDF and once more
 * for the picture. m_diskFull carries the reason of a failure back to run, and m_pngCanvas carries
 * the picture's memory from one template to the next.
 */
#include "calendar/etgeneratecalendarienaspdf.h"

#include "calendar/etcalendariumrenderer.h"
#include "core/etapplicationconfig.h"
#include "core/etsafefile.h"
#include "core/etversionconfig.h"
#include "core/etxmlconfig.h"
#include "core/etxmlhelpers.h"
#include "document/etphotofunareageometry.h"
#include "document/etphotofuncalendarium.h"
#include "platform/imaging/etpngwriter.h"
#include "platform/picturebasics/etlargeimage.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <utility>

namespace {

constexpr double kCalendarPdfResolution = 200.0;
// Pixels at 200 dots per inch per tenth of a millimetre.
constexpr double kCalendarPngPixelsPerTenth = kCalendarPdfResolution / 0.0254 / 10000;

void calendarPdfLog(const QString &line)
{
    qWarning().noquote() << line;
}

// The calendar area lives for this one call, and its own renderer does the drawing. PDF and
// picture share this path and differ just in painter and rectangle.
void paintCalendarArea(QPainter *painter, const QRect &rect, const ETCalendarAreaJob &job, const QDate &month)
{
    ETPhotoFunAreaGeometry geometry;
    geometry.setRectangle(rect);
    ETPhotoFunCalendarium area(geometry, job.parameters);
    area.renderer()->paint(painter, rect, 1, 0, month);
}

} // namespace

// Created on first use and not deleted, so the kept picture lasts until the process ends.
ETGenerateCalendarienAsPDF *ETGenerateCalendarienAsPDF::instance()
{
    static ETGenerateCalendarienAsPDF *const generator = new ETGenerateCalendarienAsPDF;
    return generator;
}

QString ETGenerateCalendarienAsPDF::numberedFileName(const QString &fileName, int number)
{
    // The first template keeps the plain name; number 3 turns "test.pdf" into "test_3.pdf".
    if (number <= 1)
        return fileName;
    const QString suffix = QStringLiteral("_%1").arg(number);
    const qsizetype point = fileName.lastIndexOf(QLatin1Char('.'));
    // With no point, or one at the very start, there is no suffix to keep: ".pdf" becomes
    // ".pdf_2".
    if (point <= 0)
        return fileName + suffix;
    return fileName.left(point) + suffix + fileName.mid(point);
}

QString ETGenerateCalendarienAsPDF::pngFileName(const QString &fileName)
{
    // Cuts at the first point, unlike numberedFileName, which looks for the last: "a.b.pdf" gives
    // "a.png".
    return fileName.section(QLatin1Char('.'), 0, 0) + QStringLiteral(".png");
}

int ETGenerateCalendarienAsPDF::run(const QStringList &arguments)
{
    // The words after -G: month, locale, description, PDF name, optional folder.
    const qsizetype option = arguments.indexOf(QStringLiteral("-G"));
    // Without -G the list is empty and ends in the usage text, just like a list that is too short.
    const QStringList words = option < 0 ? QStringList() : arguments.mid(option + 1);
    if (words.size() < 4) {
        calendarPdfLog(QStringLiteral("Usage: lumo -G MM.yyyy en_US XML-File outputfile [outputfolder]"));
        calendarPdfLog(QStringLiteral("Eg.:   lumo -G 01.2007 en_US generateCalendarienToPDF.xml test.pdf out"));
        return 1;
    }
    const QFileInfo description(words.at(2));
    if (!description.isFile()) {
        calendarPdfLog(QStringLiteral("File does not exist: ") + description.absoluteFilePath());
        return 1;
    }
    // The format has no day, so Qt sets it to the first: "01.2007" becomes 1 January 2007.
    const QDate month = QDate::fromString(words.at(0), QStringLiteral("MM.yyyy"));
    if (!month.isValid()) {
        calendarPdfLog(QStringLiteral("Not a month in the form MM.yyyy: ") + words.at(0));
        return 1;
    }
    // Both the Qt default and the application's setting change before anything is drawn, and
    // neither is set back after the run.
    QLocale::setDefault(QLocale(words.at(1)));
    ETApplicationConfig::instance()->setLocale(QLocale(words.at(1)));
    const QString fileName = words.at(3);
    // An absolute folder is taken as it stands; a relative one is resolved against the working
    // directory.
    const QString directory
        = QDir::current().absoluteFilePath(words.size() > 4 ? words.at(4) : QStringLiteral("GenerateCalendarienToPDF"));

    // A description that cannot be read is named, with the reason, by the reader.
    const QDomElement root = readXmlFile(description);
    if (root.isNull())
        return 1;

    // One working area and one template job serve the whole file: sizes and parameters
    // carry over from one template or area to the next, as the description expects.
    ETCalendarAreaJob area;
    ETCalendarTemplateJob job;
    bool allWritten = true;
    int number = 0;
    for (QDomElement element = root.firstChildElement(QStringLiteral("template")); !element.isNull();
         element = element.nextSiblingElement(QStringLiteral("template"))) {
        // Templates without areas are counted too, so the number in a file name is the template's
        // position: if the second is empty, the third still gets "_3".
        ++number;
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
            const QString tag = child.tagName();
            if (tag == QLatin1String("total")) {
                job.totalSize = readSizeAttributes(child);
            } else if (tag == QLatin1String("total_png")) {
                // This size stays in force for later templates that have no total_png of their
                // own, so they get a PNG as well.
                job.pngSize = readSizeAttributes(child);
            } else if (tag == QLatin1String("calendararea")) {
                // A missing or unreadable attribute reads as 0, so an edge is not inherited from
                // the area before.
                const auto edge = [&child](const char *name) {
                    return child.attribute(QString::fromLatin1(name)).toInt();
                };
                // With inclusive edges, left 0 and right 99 make a width of 100.
                area.rect.setCoords(edge("left"), edge("top"), edge("right"), edge("bottom"));
                area.parameters.setColorSchema(child.attribute(QStringLiteral("colorschema")));
                area.parameters.setLayoutSchema(child.attribute(QStringLiteral("layoutschema")));
                area.parameters.setMonthOffset(edge("offsetmonth"));
                // The list takes a copy, so reading the next area into the same variable leaves
                // this one unchanged.
                job.areas.append(area);
            }
        }
        // mkpath also succeeds when the folder exists. A failure ends the run, since no later
        // template could be written either.
        if (!QDir().mkpath(directory)) {
            calendarPdfLog(QStringLiteral("Cannot create the folder ") + directory);
            return 1;
        }
        // The PNG name is numbered separately below. Deriving it from the numbered PDF name would
        // cut the number off when the name has several points: "a.b_2.pdf" would give "a.png"
        // again.
        const QString name = numberedFileName(fileName, number);
        if (job.areas.isEmpty()) {
            calendarPdfLog(QStringLiteral("Template %1 of %2 has no calendar area; nothing written for it")
                               .arg(number)
                               .arg(description.absoluteFilePath()));
            // The run goes on with the next template; the failure shows in the exit code.
            allWritten = false;
        } else if (!renderTemplate(directory, month, name, numberedFileName(pngFileName(fileName), number), job)) {
            allWritten = false;
            // The next template would not fit either: the full disk is told once.
            if (m_diskFull)
                break;
        }
        // The areas must not carry over, or the next template would draw them again.
        job.areas.clear();
    }
    if (number == 0) {
        calendarPdfLog(QStringLiteral("No template in ") + description.absoluteFilePath());
        return 1;
    }
    return allWritten ? 0 : 1;
}

QImage ETGenerateCalendarienAsPDF::takePngCanvas(const QSize &size)
{
    // At 200 dots per inch a template is some 60 MB of pixels. Fresh memory of that size
    // costs a page fault every 4 KB, which took longer than drawing and writing the PDF:
    // the picture is made in large pages and kept for the templates that follow.
    QImage canvas = std::exchange(m_pngCanvas, QImage());
    // The member was emptied above, so this image is the sole holder of its pixels and filling it
    // makes no copy. The fill wipes the drawing of the previous template.
    if (canvas.size() == size) {
        canvas.fill(Qt::transparent);
        return canvas;
    }
    // Releases the old picture before the new one is allocated, so that memory need not hold both.
    canvas = QImage();
    return ETLargeImage::create(size, QImage::Format_ARGB32_Premultiplied);
}

bool ETGenerateCalendarienAsPDF::renderTemplate(const QString &outputDirectory, const QDate &month,
                                                const QString &fileName, const ETCalendarTemplateJob &job)
{
    return renderTemplate(outputDirectory, month, fileName, pngFileName(fileName), job);
}

bool ETGenerateCalendarienAsPDF::renderTemplate(const QString &outputDirectory, const QDate &month,
                                                const QString &fileName, const QString &pngName,
                                                const ETCalendarTemplateJob &job)
{
    // Cleared for each template, because run reads it right after a failed call.
    m_diskFull = false;
    if (job.areas.isEmpty())
        return false;
    const QString pdfPath = QDir(outputDirectory).filePath(fileName);
    ETSafeFile pdfFile(pdfPath);
    pdfFile.expectPdf();
    if (!pdfFile.open()) {
        calendarPdfLog(QStringLiteral("Cannot write %1: %2").arg(pdfPath, pdfFile.failure().describe()));
        m_diskFull = pdfFile.failure().diskFull;
        return false;
    }
    // The writer borrows the file and does not own it. The file is therefore declared first, the
    // painter last, and destruction runs the other way round.
    QPdfWriter pdf(&pdfFile);
    pdf.setPageSize(QPageSize(QPageSize::A1));
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setResolution(int(kCalendarPdfResolution));
    pdf.setCreator(ETApplicationConfig::instance()->clientId() + QLatin1Char('.')
                   + ETVersionConfig::instance()->version() + QLatin1Char('-')
                   + ETVersionConfig::instance()->buildDateString());

    // Pixels per millimetre; the template is centred on the page.
    const double perMmX = double(pdf.width()) / pdf.widthMM();
    const double perMmY = double(pdf.height()) / pdf.heightMM();
    const QSize templateMm(qRound(job.totalSize.width() / 10.0), qRound(job.totalSize.height() / 10.0));
    // On the 594 mm wide A1 page a template of 2100 tenths, or 210 mm, starts 192 mm from the
    // left.
    const QPointF origin((pdf.width() - templateMm.width() * perMmX) / 2,
                         (pdf.height() - templateMm.height() * perMmY) / 2);

    QPainter painter;
    if (!painter.begin(&pdf)) {
        calendarPdfLog(QStringLiteral("Cannot write ") + pdfPath);
        return false;
    }
    const bool wantsPng = job.pngSize.width() != 0 || job.pngSize.height() != 0;
    QImage image;
    QPainter imagePainter;
    if (wantsPng) {
        // The picture is measured from the total size, and the PNG size merely switches it on:
        // 2970 x 2100 tenths become 2339 x 1654 pixels.
        image = takePngCanvas(QSize(qRound(job.totalSize.width() * kCalendarPngPixelsPerTenth),
                                    qRound(job.totalSize.height() * kCalendarPngPixelsPerTenth)));
        if (image.isNull()) {
            calendarPdfLog(QStringLiteral("Cannot make a picture of %1 x %2 tenths of a millimetre")
                               .arg(job.totalSize.width())
                               .arg(job.totalSize.height()));
            // Ending the painter makes the writer put out the rest of the document, so this has to
            // happen before the file is cancelled.
            painter.end();
            pdfFile.cancel(QStringLiteral("no picture"));
            return false;
        }
        // Set before the painter begins, so that a font given in points is scaled for 200 dots per
        // inch, as in the PDF.
        const int dotsPerMeter = qRound(kCalendarPdfResolution / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        imagePainter.begin(&image);
    }

    // Areas are drawn in document order, so where two overlap the later one lies on top.
    for (const ETCalendarAreaJob &area : job.areas) {
        const QRect pdfRect(int(area.rect.left() * perMmX / 10 + origin.x()), int(area.rect.top() * perMmX / 10 + origin.y()),
                            int(area.rect.width() * perMmX / 10), int(area.rect.height() * perMmX / 10));
        paintCalendarArea(&painter, pdfRect, area, month);
        if (wantsPng) {
            // The picture holds the template alone, so the centring offset of the PDF is left out:
            // 100 tenths from the left are 79 pixels.
            const QRect pngRect(qRound(area.rect.left() * kCalendarPngPixelsPerTenth),
                                qRound(area.rect.top() * kCalendarPngPixelsPerTenth),
                                qRound(area.rect.width() * kCalendarPngPixelsPerTenth),
                                qRound(area.rect.height() * kCalendarPngPixelsPerTenth));
            paintCalendarArea(&imagePainter, pngRect, area, month);
        }
    }

    // The painter answers true for an empty or cut file: the file's own checks decide.
    if (!painter.end())
        pdfFile.cancel(QStringLiteral("the PDF could not be finished"));
    // Comes after painter.end, which completes the document; committed earlier, the file would
    // lack its end.
    bool written = pdfFile.commit();
    if (!written) {
        calendarPdfLog(QStringLiteral("Cannot write %1: %2").arg(pdfPath, pdfFile.failure().describe()));
        m_diskFull = pdfFile.failure().diskFull;
    }
    // A PDF that failed for a reason other than a full disk does not stop the PNG from being
    // tried.
    if (wantsPng) {
        // The painter has to let go of the image before it is written and moved away.
        imagePainter.end();
        // A writer for flat pictures: libpng's thorough compression took a second a page.
        const QString pngPath = QDir(outputDirectory).filePath(pngName);
        ETWriteFailure failure;
        // The picture is larger than the page that did not fit.
        if (!m_diskFull && !ETPngWriter::write(image, pngPath, &failure)) {
            calendarPdfLog(QStringLiteral("Cannot write %1: %2").arg(pngPath, failure.describe()));
            // A missing PNG makes the whole template count as failed, even when its PDF was
            // written.
            written = false;
            m_diskFull = failure.diskFull;
        }
        // Kept after a failed write too, since only the memory is reused and not the content.
        m_pngCanvas = std::move(image);
    }
    return written;
}
