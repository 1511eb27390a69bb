// Draws the pictures of the dialog header and the step list into a resource directory:
//   genwidgeticons <resources>
// The pictures are ours, painted here; run generate.sh after changing them.
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

const QColor accent(0x1c, 0x6e, 0xa4);

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

bool save(const QImage &image, const QString &root, const QString &name)
{
    const QString path = root + QLatin1Char('/') + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path, "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

// A light band fading into the dialog's background, closed by a thin accent line.
QImage topbarGradient()
{
    QImage image = transparentImage(1, 70);
    QPainter painter(&image);
    QLinearGradient band(0, 0, 0, 67);
    band.setColorAt(0, QColor(0xdc, 0xe9, 0xf4));
    band.setColorAt(1, QColor(0xdc, 0xe9, 0xf4, 0));
    painter.fillRect(0, 0, 1, 67, band);
    painter.fillRect(0, 67, 1, 3, accent);
    return image;
}

// A lens of three overlapping circles beside the word "lumo".
QImage logo()
{
    QImage image = transparentImage(150, 60);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor lens[3] = {accent, QColor(0x3f, 0x9c, 0xc9), QColor(0xf2, 0xa5, 0x3a)};
    const QPointF centres[3] = {{22, 24}, {36, 24}, {29, 37}};
    for (int i = 0; i < 3; ++i) {
        QColor color = lens[i];
        color.setAlpha(190);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(centres[i], 13, 13);
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(0x1f, 0x29, 0x33));
    painter.drawText(QRectF(56, 0, 94, 60), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("lumo"));
    return image;
}

QImage helpButton(const QColor &fill)
{
    QImage image = transparentImage(32, 32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(2, 2, 28, 28));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(20);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(2, 2, 28, 28), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

// Three quarters of a circle with an arrow head: the step is running.
QImage working()
{
    QImage image = transparentImage(24, 24);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(accent, 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(QRectF(4, 4, 16, 16), 90 * 16, -270 * 16);
    QPainterPath head;
    head.moveTo(12, 0.5);
    head.lineTo(17.5, 4);
    head.lineTo(12, 7.5);
    head.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawPath(head);
    return image;
}

// A green tick: the step is done.
QImage tick()
{
    QImage image = transparentImage(24, 24);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x2e, 0x85, 0x40), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(4, 13);
    path.lineTo(10, 19);
    path.lineTo(20, 5);
    painter.drawPath(path);
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: genwidgeticons <resources>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    bool ok = save(topbarGradient(), root, QStringLiteral("icons/head/topbar_gradient.png"));
    ok = save(logo(), root, QStringLiteral("icons/head/ille_72hoch.png")) && ok;
    ok = save(helpButton(accent), root, QStringLiteral("icons/head/buttons/help_normal.png")) && ok;
    ok = save(helpButton(accent.darker(130)), root, QStringLiteral("icons/head/buttons/help_down.png")) && ok;
    ok = save(helpButton(accent.lighter(125)), root, QStringLiteral("icons/head/buttons/help_over.png")) && ok;
    ok = save(working(), root, QStringLiteral("icons/shared/working.png")) && ok;
    ok = save(tick(), root, QStringLiteral("icons/shared/haekchen.png")) && ok;
    return ok ? 0 : 1;
}
