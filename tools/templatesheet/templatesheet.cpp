// Writes a contact sheet of the template packages of a resource directory: the previews
// the template lists show, grouped by what the templates are for, with the 36 colour
// variants of every multicolor background and the pages of the theme contents.
//   templatesheet <resources> <sheet.png>
// Only the shipped packages are read: the per-user data directory is a fresh one.
#include "core/etplatformindependent.h"
#include "core/etuserreport.h"
#include "templates/etphotofuntemplate.h"
#include "templates/etphotofuntemplateregistry.h"
#include "templates/etthemelist.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// With these sizes the sheet is 2 * 16 + 8 * 190 = 1552 pixels wide. A cell must stay taller than
// pictureHeight, since the label gets what is left below the picture: 23 pixels at present.
constexpr int sheetColumns = 8;
constexpr int cellWidth = 190;
constexpr int cellHeight = 170;
constexpr int pictureHeight = 135;
constexpr int headingHeight = 36;
constexpr int sheetMargin = 16;

// One group of the sheet. Each section tests the templates on its own, so a template that
// satisfies several tests is shown several times.
struct SheetSection
{
    // An empty title leaves out the heading band, so the cells continue directly below the
    // previous group.
    QString title;
    std::function<bool(const ETPhotoFunTemplate *)> belongs;
    // The picture of a cell: the list preview, or the background for content pages.
    std::function<QImage(const ETPhotoFunTemplate *)> picture;
};

// Templates with a config get hue and fading added, so a hue of 3 and a fading of 2 give the name
// followed by "3/2".
QString cellLabel(const ETPhotoFunTemplate *t)
{
    if (t->config())
        return QStringLiteral("%1 %2/%3").arg(t->name()).arg(t->backgroundHue()).arg(t->backgroundFading());
    return t->name();
}

// The order of this list is the order on the sheet. Theme contents appear twice: first the
// previews of those without a previous template, then the backgrounds of all of them under no
// heading. The untitled entry therefore has to stay right behind its titled partner.
QList<SheetSection> sheetSections()
{
    const auto preview = [](const ETPhotoFunTemplate *t) { return t->previewImage(); };
    const auto background = [](const ETPhotoFunTemplate *t) { return t->backgroundImage(); };
    const auto isProduct = [](const ETPhotoFunTemplate *t) { return !t->productTypeName().isEmpty(); };
    return {
        {QStringLiteral("Produkte"), isProduct, preview},
        {QStringLiteral("Layouts"),
         [](const ETPhotoFunTemplate *t) { return t->category() == QLatin1String("Layouts"); }, preview},
        {QStringLiteral("Kalendarium"),
         [](const ETPhotoFunTemplate *t) { return t->category() == QLatin1String("Calendarium"); }, preview},
        {QStringLiteral("Hintergründe"),
         [](const ETPhotoFunTemplate *t) { return t->category() == QLatin1String("Hintergrund") && !t->config(); },
         preview},
        {QStringLiteral("Farbvarianten"), [](const ETPhotoFunTemplate *t) { return t->config() != nullptr; }, preview},
        {QStringLiteral("Einbände und leere Seiten"),
         [](const ETPhotoFunTemplate *t) { return t->type() == ETPhotoFunTemplate::InvisibleKind; }, preview},
        {QStringLiteral("Themeninhalte (Vorschau, dann Seiten)"),
         [](const ETPhotoFunTemplate *t) { return t->category() == QLatin1String("Themeninhalt") && !t->previousTemplate(); },
         preview},
        {QString(), [](const ETPhotoFunTemplate *t) { return t->category() == QLatin1String("Themeninhalt"); },
         background},
    };
}

void drawSheetCell(QPainter &painter, const QRect &cell, const QImage &picture, const QString &label)
{
    painter.fillRect(cell.adjusted(4, 4, -4, -4), QColor(0xf3, 0xf6, 0xf8));
    const QRect frame(cell.left() + 8, cell.top() + 8, cell.width() - 16, pictureHeight);
    // A missing picture still takes up its cell and is marked in red, so it shows up on the sheet
    // instead of shifting the grid.
    if (picture.isNull()) {
        painter.setPen(Qt::red);
        painter.drawText(frame, Qt::AlignCenter, QStringLiteral("kein Bild"));
    } else {
        // The picture is fitted into the 174 by 135 frame and centred, and small ones are
        // enlarged. One of 400 by 200 becomes 174 by 87 and starts 24 pixels below the top of the
        // frame.
        const QSize fitted = picture.size().scaled(frame.size(), Qt::KeepAspectRatio);
        const QRect target(frame.left() + (frame.width() - fitted.width()) / 2,
                           frame.top() + (frame.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter.drawImage(target, picture);
    }
    painter.setPen(QColor(0x1f, 0x29, 0x33));
    painter.drawText(QRect(cell.left() + 6, frame.bottom() + 2, cell.width() - 12, cell.bottom() - frame.bottom() - 4),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, label);
}

// Works in two passes, because the image needs its height before anything can be painted: the
// first collects the rows and adds up their heights, the second paints them with the same
// arithmetic.
QImage contactSheet(const ETPhotoFunTemplateRegistry &registry)
{
    // The template pointers are borrowed from the registry, which must outlive the rows. The
    // picture function is a copy, as the section list is gone after the first loop.
    struct Row
    {
        QString heading;
        QList<const ETPhotoFunTemplate *> templates;
        std::function<QImage(const ETPhotoFunTemplate *)> picture;
    };
    QList<Row> rows;
    int height = sheetMargin;
    for (const SheetSection &section : sheetSections()) {
        Row row{section.title, {}, section.picture};
        for (const ETPhotoFunTemplate *t : registry) {
            if (section.belongs(t))
                row.templates.append(t);
        }
        // A section without templates gets neither a heading nor any height.
        if (row.templates.isEmpty())
            continue;
        // Rounds up to whole lines: 9 templates give (9 + 7) / 8 = 2 lines, or 340 pixels. The
        // steps of y in the painting loop must match this sum, or rows would run off the sheet or
        // leave a gap.
        height += (row.heading.isEmpty() ? 0 : headingHeight)
            + int((row.templates.size() + sheetColumns - 1) / sheetColumns) * cellHeight;
        rows.append(row);
    }

    // The height already includes the top margin; the bottom one is added here.
    QImage sheet(2 * sheetMargin + sheetColumns * cellWidth, height + sheetMargin, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    QFont labelFont(QStringLiteral("Liberation Sans"));
    labelFont.setPixelSize(12);
    QFont headingFont = labelFont;
    headingFont.setPixelSize(20);
    headingFont.setBold(true);
    int y = sheetMargin;
    for (const Row &row : rows) {
        if (!row.heading.isEmpty()) {
            painter.setFont(headingFont);
            painter.setPen(QColor(0x1c, 0x6e, 0xa4));
            painter.drawText(QRect(sheetMargin, y, sheet.width(), headingHeight), Qt::AlignVCenter, row.heading);
            y += headingHeight;
        }
        // Set again for each row, because a heading leaves its own font in the painter.
        painter.setFont(labelFont);
        for (qsizetype i = 0; i < row.templates.size(); ++i) {
            // Fills line by line from the left: index 10 lands in column 2 of the second line, at
            // x = 16 + 2 * 190 = 396.
            const QRect cell(sheetMargin + int(i % sheetColumns) * cellWidth, y + int(i / sheetColumns) * cellHeight,
                             cellWidth, cellHeight);
            drawSheetCell(painter, cell, row.picture(row.templates.at(i)), cellLabel(row.templates.at(i)));
        }
        y += int((row.templates.size() + sheetColumns - 1) / sheetColumns) * cellHeight;
    }
    return sheet;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: templatesheet <resources> <sheet.png>\n");
        return 2;
    }
    // A fresh per-user data directory, so that only the shipped packages are shown.
    QTemporaryDir home;
    // Set before the application object and the registry exist, so that path lookups already see
    // the temporary directory. That directory is removed when main returns.
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    QGuiApplication application(argc, argv);
    ETUserReport::setBatchMode(true);
    const QString resources = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    ETPlatformIndependent::setResourceDirectory(resources);
    ETPlatformIndependent::setResourceDirectoryCopy(resources);

    // Called for its effect alone, after the resource directory is set and before the registry is
    // read.
    ETThemeList::instance();
    const QImage sheet = contactSheet(*ETPhotoFunTemplateRegistry::instance());
    // The image format follows from the suffix of the file name. A failed save ends with 1, wrong
    // usage with 2.
    if (!sheet.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
