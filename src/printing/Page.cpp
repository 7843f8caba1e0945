#include "printing/Page.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QRegularExpression>

namespace {

constexpr double CentimetresPerInch = 2.54;
constexpr double TwipsPerInch = 1440;
// Metrics are taken at a printer's resolution, so that every back-end moves alike.
constexpr int MetricsDpi = 1200;

// A one-pixel image, built once, that serves only for its resolution: 1200 / 0.0254 rounds to
// 47244 dots per metre.
const QImage &metricsDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMetre = qRound(MetricsDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

} // namespace

QFont Page::font(const Style &style)
{
    QFont font(style.family);
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSizeF(style.points);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setUnderline(style.underline);
    // Without kerning a letter's advance does not depend on its neighbour, so text printed in
    // pieces stays in step with text printed whole.
    font.setKerning(false);
    return font;
}

namespace {

double pixelsToCentimetres(double pixels)
{
    return pixels / MetricsDpi * CentimetresPerInch;
}

} // namespace

Page::~Page() = default;

double Page::lineHeight(const Style &style)
{
    return pixelsToCentimetres(QFontMetricsF(font(style), &metricsDevice()).height());
}

double Page::textWidth(const QString &text, const Style &style)
{
    return pixelsToCentimetres(
        QFontMetricsF(font(style), &metricsDevice()).horizontalAdvance(text));
}

double Page::toCentimetres(double value) const
{
    // For example, 720 twips are half an inch, 1.27 cm.
    return m_unit == Unit::Twips ? value / TwipsPerInch * CentimetresPerInch : value;
}

void Page::setUnit(Unit unit)
{
    // The position is already stored in centimetres, so a change of unit does not move it; only
    // coordinates passed later are read differently.
    m_unit = unit;
}

void Page::setFontName(const QString &family)
{
    m_style.family = family;
}

void Page::setFontSize(double points)
{
    m_style.points = points;
}

void Page::setBold(bool on)
{
    m_style.bold = on;
}

void Page::setItalic(bool on)
{
    m_style.italic = on;
}

void Page::setUnderline(bool on)
{
    m_style.underline = on;
}

void Page::setPaperA4()
{
    choosePaperA4();
}

void Page::setLineWidth(int printerPixels)
{
    m_lineWidth = printerPixels;
}

void Page::moveTo(double x, double y)
{
    m_x = toCentimetres(x);
    m_y = toCentimetres(y);
}

void Page::print(const QString &text, bool stay)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList pieces = text.split(lineBreak);
    const double height = lineHeight(m_style);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Later pieces start at x = 0, not at the column of the first. An empty piece draws
        // nothing but still takes its line.
        if (i > 0) {
            m_x = 0;
            m_y += height;
        }
        if (!pieces[i].isEmpty()) {
            drawText(m_x, m_y, pieces[i], m_style);
            m_x += textWidth(pieces[i], m_style);
        }
    }
    if (!stay)
        emptyLine();
}

void Page::printLine(const QString &text)
{
    print(text, false);
}

void Page::printAndStay(const QString &text)
{
    print(text, true);
}

void Page::emptyLine()
{
    m_x = 0;
    // The height is that of the style set now, so a size changed before this call changes the
    // step.
    m_y += lineHeight(m_style);
}

void Page::drawLine(double x1, double y1, double x2, double y2)
{
    drawSegment(toCentimetres(x1), toCentimetres(y1), toCentimetres(x2), toCentimetres(y2),
                m_lineWidth);
}

bool Page::nextPage()
{
    if (m_ended)
        return false;
    startNextPage();
    m_x = 0;
    m_y = 0;
    return true;
}

bool Page::endDocument()
{
    // finish() runs at most once; a repeated call returns false without reporting anything.
    if (m_ended)
        return false;
    m_ended = true;
    return finish();
}
